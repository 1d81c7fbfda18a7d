#include "shell/mainwindow/TForm1.h"

#include "platform/ReplyWait.h"

#include <QMenu>
#include <QPointer>
#include <QThread>
#include <QTreeWidget>

#include <unordered_map>

namespace vek {

namespace {

// An item of the device tree knows its node. Kept in the item itself rather
// than as item data: a thousand units then cost a thousand values less.
class DevTreeItem : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;
    explicit DevTreeItem(DevNodeId id) : QTreeWidgetItem(kType), id_(id) {}
    DevNodeId id() const { return id_; }

private:
    DevNodeId id_;
};

}  // namespace

DevNodeId TForm1::NodeOfItem(const QTreeWidgetItem* item) const
{
    if (!item || item->type() != DevTreeItem::kType)
        return kNoDevNode;
    return static_cast<const DevTreeItem*>(item)->id();
}

QTreeWidgetItem* TForm1::ItemOfNode(DevNodeId id) const
{
    const auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

void TForm1::SelectNode(DevNodeId id)
{
    // The model is set here; the widget's change must not start a selection
    // of its own (the caller selects when it means to).
    const QSignalBlocker quiet(TreeView1);
    if (id == kNoDevNode || !tree_.select(id)) {
        tree_.clearSelection();
        TreeView1->setCurrentItem(nullptr);
        return;
    }
    TreeView1->setCurrentItem(ItemOfNode(id));
}

void TForm1::OnTreeChange(const TreeChange& change)
{
    // The monitor changes node images on its own thread; widgets change only
    // on the UI thread. Every change re-reads the model, so a late one is
    // harmless. Like the monitor's other effects it waits for the end of a
    // reply wait: rebuilding the items may move the selection.
    if (QThread::currentThread() == thread())
        ApplyTreeChange(change);
    else
        // Held back, the change may outlive a window closed meanwhile.
        QMetaObject::invokeMethod(
            this,
            [window = QPointer<TForm1>(this), change] {
                RunWhenNothingHolds([window, change] {
                    if (window)
                        window->ApplyTreeChange(change);
                });
            },
            Qt::QueuedConnection);
}

void TForm1::ApplyTreeChange(const TreeChange& change)
{
    switch (change.type) {
    case TreeChange::Type::Reset:
        RebuildTreeItems();
        return;
    case TreeChange::Type::Added:
        if (!ItemOfNode(change.id) && tree_.contains(change.id) && !AddTreeItem(change.id))
            RebuildTreeItems();
        return;
    case TreeChange::Type::Removed:
        if (QTreeWidgetItem* item = ItemOfNode(change.id)) {
            // The model has chosen the node selected next; the widget follows
            // it instead of choosing its own.
            const QSignalBlocker quiet(TreeView1);
            TreeView1Deletion(item);
            delete item;
            TreeView1->setCurrentItem(ItemOfNode(tree_.selected()));
        }
        return;
    case TreeChange::Type::Changed:
        if (QTreeWidgetItem* item = ItemOfNode(change.id)) {
            if (const auto node = tree_.node(change.id))
                UpdateTreeItem(item, *node);
        }
        return;
    }
}

void TForm1::RebuildTreeItems()
{
    const DevNodeId selected = tree_.selected();
    {
        const QSignalBlocker quiet(TreeView1);
        TreeView1->clear();
        items_.clear();
        // Each subtree is built before it joins the widget, which then takes
        // all of them at once: a thousand units load without a thousand
        // model updates.
        QList<QTreeWidgetItem*> topLevel;
        std::unordered_map<DevNodeId, QTreeWidgetItem*> built;
        for (DevNodeId id : tree_.preorder()) {
            const auto node = tree_.node(id);
            if (!node)
                continue;
            QTreeWidgetItem* parent = nullptr;
            if (node->parent != kNoDevNode) {
                const auto it = built.find(node->parent);
                if (it == built.end())
                    continue;
                parent = it->second;
            }
            QTreeWidgetItem* item = NewTreeItem(id, *node);
            built[id] = item;
            if (parent)
                parent->addChild(item);
            else
                topLevel.append(item);
        }
        TreeView1->addTopLevelItems(topLevel);
        items_ = std::move(built);
        TreeView1->expandAll();
    }
    if (QTreeWidgetItem* item = ItemOfNode(selected)) {
        const QSignalBlocker quiet(TreeView1);
        TreeView1->setCurrentItem(item);
    }
}

QTreeWidgetItem* TForm1::NewTreeItem(DevNodeId id, const DevNodeView& node)
{
    auto* item = new DevTreeItem(id);
    UpdateTreeItem(item, node);
    return item;
}

QTreeWidgetItem* TForm1::AddTreeItem(DevNodeId id)
{
    const auto node = tree_.node(id);
    if (!node)
        return nullptr;
    QTreeWidgetItem* parent = nullptr;
    std::vector<DevNodeId> siblings;
    if (node->parent != kNoDevNode) {
        parent = ItemOfNode(node->parent);
        if (!parent)
            return nullptr;
        siblings = tree_.children(node->parent);
    } else {
        siblings = tree_.topLevel();
    }
    // Its place among the siblings that already have an item.
    int position = 0;
    for (DevNodeId sibling : siblings) {
        if (sibling == id)
            break;
        if (ItemOfNode(sibling))
            ++position;
    }
    QTreeWidgetItem* item = NewTreeItem(id, *node);
    if (parent)
        parent->insertChild(position, item);
    else
        TreeView1->insertTopLevelItem(position, item);
    items_[id] = item;
    return item;
}

void TForm1::UpdateTreeItem(QTreeWidgetItem* item, const DevNodeView& node)
{
    item->setText(0, QString::fromStdString(node.record.name));
    item->setIcon(0, ImageList2.value(node.image));
}

void TForm1::TreeView1Deletion(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        TreeView1Deletion(item->child(i));
    items_.erase(NodeOfItem(item));
}

void TForm1::TreeView1ContextMenu(const QPoint& pos)
{
    pmTree->popup(TreeView1->viewport()->mapToGlobal(pos));
}

}  // namespace vek
