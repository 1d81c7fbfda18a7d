/*
 * Builds a tree control on QTreeWidget whose nodes can be walked, added and copied one by one.
 * AsTagNode turns the widget's items into nodes, and moves between siblings rest on Sibling, which
 * computes positions within the parent or the top level. The adding methods differ in the parent
 * and index they pass to place, with nullptr as parent meaning the top level. A new current item
 * raises changed and then calls Change; a mouse press is reported by mouseDown first.
 */
#include "widgets/TTagTreeView.h"

#include "platform/Guard.h"
#include "widgets/ItemData.h"

#include <QMouseEvent>

namespace vek {

TTagTreeNode* AsTagNode(QTreeWidgetItem* item)
{
    return item && item->type() == TTagTreeNode::kType ? static_cast<TTagTreeNode*>(item) : nullptr;
}

namespace {

int IndexInParent(const QTreeWidgetItem* node)
{
    auto* item = const_cast<QTreeWidgetItem*>(node);
    if (QTreeWidgetItem* parent = item->parent())
        return parent->indexOfChild(item);
    return item->treeWidget() ? item->treeWidget()->indexOfTopLevelItem(item) : -1;
}

// The sibling delta positions away, nullptr when there is none.
TTagTreeNode* Sibling(const QTreeWidgetItem* node, int delta)
{
    // A node in no tree has index -1, so a delta of 1 gives 0 and passes the test below; the
    // treeWidget check at the end catches it. Past the last sibling, Qt returns nullptr.
    const int index = IndexInParent(node) + delta;
    if (index < 0)
        return nullptr;
    if (QTreeWidgetItem* parent = node->parent())
        return AsTagNode(parent->child(index));
    return node->treeWidget() ? AsTagNode(node->treeWidget()->topLevelItem(index)) : nullptr;
}

// Takes over caption, tag and the three data roles listed, not the children; CopyChildren descends
// into those.
void CopyNode(const TTagTreeNode* from, TTagTreeNode* to)
{
    to->SetText(from->GetText());
    to->tag = from->tag;
    for (int role : {int(Qt::UserRole), int(Qt::UserRole) + 1, int(Qt::CheckStateRole)})
        to->setData(0, role, from->data(0, role));
}

// A source item that is not a tag node still gets an empty copy, so its children keep their depth
// and order.
void CopyChildren(const QTreeWidgetItem* from, QTreeWidgetItem* to)
{
    for (int i = 0; i < from->childCount(); ++i) {
        auto* copy = new TTagTreeNode;
        to->addChild(copy);
        if (const TTagTreeNode* source = AsTagNode(from->child(i)))
            CopyNode(source, copy);
        CopyChildren(from->child(i), copy);
    }
}

}  // namespace

void TTagTreeNode::SetText(const QString& caption)
{
    setText(0, caption);
    captionCopy_ = text(0);
}

TTagTreeNode* TTagTreeNode::GetParent() const { return AsTagNode(parent()); }

TTagTreeNode* TTagTreeNode::GetItem(int index) const
{
    return index >= 0 && index < childCount() ? AsTagNode(child(index)) : nullptr;
}

void TTagTreeNode::SetItem(int index, const TTagTreeNode* source)
{
    if (TTagTreeNode* target = GetItem(index); target && source)
        CopyNode(source, target);
}

TTagTreeNode* TTagTreeNode::getFirstChild() const { return GetItem(0); }
TTagTreeNode* TTagTreeNode::GetLastChild() const { return GetItem(childCount() - 1); }
TTagTreeNode* TTagTreeNode::getNextSibling() const { return Sibling(this, 1); }
TTagTreeNode* TTagTreeNode::getPrevSibling() const { return Sibling(this, -1); }

TTagTreeNode* TTagTreeNode::GetNextChild(const TTagTreeNode* child) const
{
    return child && child->parent() == this ? child->getNextSibling() : nullptr;
}

TTagTreeNode* TTagTreeNode::GetPrevChild(const TTagTreeNode* child) const
{
    return child && child->parent() == this ? child->getPrevSibling() : nullptr;
}

// Walks depth first, parents before children. For A with children B and C, D under C, and E beside
// A, the order is A, B, C, D, E; from D it climbs over C to A and returns A's sibling E.
TTagTreeNode* TTagTreeNode::GetNext() const
{
    if (childCount() > 0)
        return AsTagNode(child(0));
    for (const TTagTreeNode* node = this; node; node = node->GetParent())
        if (TTagTreeNode* next = node->getNextSibling())
            return next;
    return nullptr;
}

// The reverse of GetNext: from E in the example there it goes to A, then down the last children C
// and D, and returns D.
TTagTreeNode* TTagTreeNode::GetPrev() const
{
    TTagTreeNode* node = getPrevSibling();
    if (!node)
        return GetParent();
    while (node->childCount() > 0)
        node = node->GetLastChild();
    return node;
}

TTagTreeNode* TTagTreeNode::GetNextVisible() const
{
    return treeWidget() ? AsTagNode(treeWidget()->itemBelow(this)) : nullptr;
}

TTagTreeNode* TTagTreeNode::GetPrevVisible() const
{
    return treeWidget() ? AsTagNode(treeWidget()->itemAbove(this)) : nullptr;
}

// The tree owns the node from here on. Qt does not insert an item that already has a place, so a
// node given to AddNode or InsertNode must first be taken out of its old one.
TTagTreeNode* TTagTreeNodes::place(TTagTreeNode* node, QTreeWidgetItem* parent, int index,
                                   const QString& text)
{
    if (parent)
        parent->insertChild(index, node);
    else
        view_->insertTopLevelItem(index, node);
    node->SetText(text);
    return node;
}

namespace {

int ChildCount(QTreeWidgetItem* parent, const QTreeWidget* view)
{
    return parent ? parent->childCount() : view->topLevelItemCount();
}

}  // namespace

// The sibling only picks the level: the new node goes to the end of it, not next to the sibling.
TTagTreeNode* TTagTreeNodes::Add(TTagTreeNode* sibling, const QString& text)
{
    QTreeWidgetItem* parent = sibling ? sibling->parent() : nullptr;
    return place(new TTagTreeNode, parent, ChildCount(parent, view_), text);
}

TTagTreeNode* TTagTreeNodes::AddFirst(TTagTreeNode* sibling, const QString& text)
{
    return place(new TTagTreeNode, sibling ? sibling->parent() : nullptr, 0, text);
}

TTagTreeNode* TTagTreeNodes::AddChild(TTagTreeNode* parent, const QString& text)
{
    return place(new TTagTreeNode, parent, ChildCount(parent, view_), text);
}

TTagTreeNode* TTagTreeNodes::AddChildFirst(TTagTreeNode* parent, const QString& text)
{
    return place(new TTagTreeNode, parent, 0, text);
}

// Takes the sibling's own index: before a sibling at 2, the new node becomes 2 and the sibling 3.
TTagTreeNode* TTagTreeNodes::Insert(TTagTreeNode* sibling, const QString& text)
{
    if (!sibling)
        return Add(nullptr, text);
    return place(new TTagTreeNode, sibling->parent(), IndexInParent(sibling), text);
}

TTagTreeNode* TTagTreeNodes::AddNode(TTagTreeNode* node, TTagTreeNode* parent, const QString& text)
{
    return place(node, parent, ChildCount(parent, view_), text);
}

TTagTreeNode* TTagTreeNodes::InsertNode(TTagTreeNode* node, TTagTreeNode* sibling, const QString& text)
{
    if (!sibling)
        return AddNode(node, nullptr, text);
    return place(node, sibling->parent(), IndexInParent(sibling), text);
}

namespace {

TTagTreeNode* WithValue(TTagTreeNode* node, int value)
{
    SetNodeValue(node, value);
    return node;
}

}  // namespace

TTagTreeNode* TTagTreeNodes::AddObject(TTagTreeNode* sibling, const QString& text, int value)
{
    return WithValue(Add(sibling, text), value);
}

TTagTreeNode* TTagTreeNodes::AddObjectFirst(TTagTreeNode* sibling, const QString& text, int value)
{
    return WithValue(AddFirst(sibling, text), value);
}

TTagTreeNode* TTagTreeNodes::AddChildObject(TTagTreeNode* parent, const QString& text, int value)
{
    return WithValue(AddChild(parent, text), value);
}

TTagTreeNode* TTagTreeNodes::AddChildObjectFirst(TTagTreeNode* parent, const QString& text, int value)
{
    return WithValue(AddChildFirst(parent, text), value);
}

TTagTreeNode* TTagTreeNodes::InsertObject(TTagTreeNode* sibling, const QString& text, int value)
{
    return WithValue(Insert(sibling, text), value);
}

TTagTreeNode* TTagTreeNodes::GetNode(const QModelIndex& index) const
{
    return index.isValid() ? AsTagNode(view_->itemFromIndex(index)) : nullptr;
}

TTagTreeNode* TTagTreeNodes::GetFirstNode() const { return AsTagNode(view_->topLevelItem(0)); }

// Counts in GetNext order through all levels, collapsed or not. A negative index skips the loop
// and fails the last test. Each call walks from the first node, so a loop over the whole tree is
// cheaper with GetNext.
TTagTreeNode* TTagTreeNodes::GetNodeFromIndex(int index) const
{
    TTagTreeNode* node = GetFirstNode();
    for (; node && index > 0; --index)
        node = node->GetNext();
    return index == 0 ? node : nullptr;
}

int TTagTreeNodes::Count() const
{
    int count = 0;
    for (TTagTreeNode* node = GetFirstNode(); node; node = node->GetNext())
        ++count;
    return count;
}

void TTagTreeNodes::Clear() { view_->clear(); }

// Qt takes a deleted item out of its tree and deletes its children with it, so pointers to those
// end here too.
void TTagTreeNodes::Delete(TTagTreeNode* node) { delete node; }

TTagTreeView::TTagTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        TTagTreeNode* node = AsTagNode(current);
        RunGuarded([&] { emit changed(this, node); });
        RunGuarded([&] { Change(node); });
    });
}

void TTagTreeView::SetTreeNodes(const TTagTreeView& source)
{
    clear();
    CopyChildren(source.invisibleRootItem(), invisibleRootItem());
}

TTagTreeNode* TTagTreeView::GetSelected() const { return AsTagNode(currentItem()); }

void TTagTreeView::SetSelected(TTagTreeNode* node) { setCurrentItem(node); }

void TTagTreeView::Change(TTagTreeNode*) {}

void TTagTreeView::mousePressEvent(QMouseEvent* event)
{
    // Sent before the base class acts, so GetSelected still gives the old node in a directly
    // connected slot. A right press ends here and leaves the current item unchanged.
    emit mouseDown(event->button(), event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

}  // namespace vek
