#pragma once
// A tree view whose nodes carry an integer tag (and a copy of their caption).
// Nodes are made through the view's node collection so that every node is a
// TTagTreeNode; records go into nodes with SetNodeRecord (widgets/ItemData.h).
//
//   auto* tree = new TTagTreeView(Panel6);
//   TTagTreeNode* section = tree->Items().AddChild(root, "section");
//   section->tag = 100003;
//   connect(tree, &TTagTreeView::changed, this, Guarded([this](TTagTreeView*, TTagTreeNode* node) {...}));
//
// Derived views override Change(node); it runs after the changed signal,
// guarded. A right-button press does not move the selection (the page's popup
// menu acts on the selected node); mouseDown reports every press.
#include <QTreeWidget>

namespace vek {

class TTagTreeView;

class TTagTreeNode : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;
    TTagTreeNode() : QTreeWidgetItem(kType) {}

    int tag = -1;

    QString GetText() const { return text(0); }
    // Sets the caption and keeps its copy.
    void SetText(const QString& caption);
    const QString& CaptionCopy() const { return captionCopy_; }

    TTagTreeNode* GetParent() const;
    TTagTreeNode* GetItem(int index) const;      // child, nullptr when out of range
    // Copies text, tag and data of source into the child at index.
    void SetItem(int index, const TTagTreeNode* source);
    TTagTreeNode* getFirstChild() const;
    TTagTreeNode* GetLastChild() const;
    TTagTreeNode* getNextSibling() const;
    TTagTreeNode* getPrevSibling() const;
    TTagTreeNode* GetNextChild(const TTagTreeNode* child) const;  // sibling after child
    TTagTreeNode* GetPrevChild(const TTagTreeNode* child) const;
    TTagTreeNode* GetNext() const;         // next node in tree order (depth first)
    TTagTreeNode* GetPrev() const;
    TTagTreeNode* GetNextVisible() const;  // next node shown (its parents open)
    TTagTreeNode* GetPrevVisible() const;

private:
    QString captionCopy_;
};

// Same as TTagTreeNode; kept for trees that tell two node kinds apart by class.
class TTagTreeNode2 : public TTagTreeNode {};

// The node collection of a TTagTreeView. A null sibling or parent means the
// top level.
class TTagTreeNodes {
public:
    explicit TTagTreeNodes(TTagTreeView* view) : view_(view) {}

    TTagTreeNode* Add(TTagTreeNode* sibling, const QString& text);          // last sibling
    TTagTreeNode* AddFirst(TTagTreeNode* sibling, const QString& text);     // first sibling
    TTagTreeNode* AddChild(TTagTreeNode* parent, const QString& text);      // last child
    TTagTreeNode* AddChildFirst(TTagTreeNode* parent, const QString& text);
    TTagTreeNode* Insert(TTagTreeNode* sibling, const QString& text);       // before sibling
    // Puts a node made by the caller (a TTagTreeNode2, say) under parent.
    TTagTreeNode* AddNode(TTagTreeNode* node, TTagTreeNode* parent, const QString& text);
    // Puts a node made by the caller before sibling (last at the top level without one).
    TTagTreeNode* InsertNode(TTagTreeNode* node, TTagTreeNode* sibling, const QString& text);

    // The same, with a small number in the new node's data (NodeValue); a
    // record goes in afterwards with SetNodeRecord.
    TTagTreeNode* AddObject(TTagTreeNode* sibling, const QString& text, int value);
    TTagTreeNode* AddObjectFirst(TTagTreeNode* sibling, const QString& text, int value);
    TTagTreeNode* AddChildObject(TTagTreeNode* parent, const QString& text, int value);
    TTagTreeNode* AddChildObjectFirst(TTagTreeNode* parent, const QString& text, int value);
    TTagTreeNode* InsertObject(TTagTreeNode* sibling, const QString& text, int value);

    TTagTreeNode* GetFirstNode() const;
    // The node at a model index of the view (indexAt, say); nullptr for none.
    TTagTreeNode* GetNode(const QModelIndex& index) const;
    TTagTreeNode* GetNodeFromIndex(int index) const;  // in tree order, from 0
    int Count() const;
    void Clear();
    void Delete(TTagTreeNode* node);

private:
    TTagTreeNode* place(TTagTreeNode* node, QTreeWidgetItem* parent, int index, const QString& text);
    TTagTreeView* view_;
};

class TTagTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TTagTreeView(QWidget* parent = nullptr);

    TTagTreeNodes& Items() { return nodes_; }
    TTagTreeNodes& GetTreeNodes() { return nodes_; }
    // Replaces every node by a copy of source's nodes (text, tag, data).
    void SetTreeNodes(const TTagTreeView& source);

    TTagTreeNode* GetSelected() const;
    void SetSelected(TTagTreeNode* node);

signals:
    void changed(TTagTreeView* sender, TTagTreeNode* node);
    void mouseDown(Qt::MouseButton button, const QPoint& position);

protected:
    // For derived views; runs after the changed signal.
    virtual void Change(TTagTreeNode* node);
    void mousePressEvent(QMouseEvent* event) override;

private:
    TTagTreeNodes nodes_{this};
};

// The node as a TTagTreeNode, nullptr for other items.
TTagTreeNode* AsTagNode(QTreeWidgetItem* item);

}  // namespace vek
