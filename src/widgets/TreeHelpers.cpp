/*
 * Derives a node's place in a channel/program tree from its depth and sibling position, and finds
 * nodes by such places. The upward queries rest on NodeLevel and SiblingIndex, so nothing is
 * cached and the answers follow the tree as it changes. The lookups by channel start at the first
 * top-level node and return null when a step is out of range. TTreePath and the absolute index
 * keep positions instead of node pointers, because a refill may delete the items.
 */
#include "widgets/TreeHelpers.h"

#include "widgets/ItemData.h"

#include <algorithm>

namespace vek {

int NodeLevel(const QTreeWidgetItem* node)
{
    // Each step up adds one, so a program (itself, its channel, the root) takes three steps and
    // gives 2.
    int level = -1;
    for (; node; node = node->parent())
        ++level;
    return level;
}

int SiblingIndex(const QTreeWidgetItem* node)
{
    if (QTreeWidgetItem* parent = node->parent())
        return parent->indexOfChild(const_cast<QTreeWidgetItem*>(node));
    if (QTreeWidget* tree = node->treeWidget())
        return tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node));
    return 0;
}

bool IsChannelNode(const QTreeWidgetItem* node) { return NodeLevel(node) == 1; }
bool IsProgramNode(const QTreeWidgetItem* node) { return NodeLevel(node) == 2; }

int ChannelNumberOf(const QTreeWidgetItem* node)
{
    return IsChannelNode(node) ? SiblingIndex(node) + 1 : -1;
}

QTreeWidgetItem* ChannelNodeOf(QTreeWidgetItem* node)
{
    // Null has level -1 and the root 0, so both leave before the climb.
    int level = NodeLevel(node);
    if (level < 1)
        return nullptr;
    for (; level > 1; --level)
        node = node->parent();
    return node;
}

int ChannelOfNode(const QTreeWidgetItem* node)
{
    const QTreeWidgetItem* channel = ChannelNodeOf(const_cast<QTreeWidgetItem*>(node));
    return channel ? SiblingIndex(channel) + 1 : 0;
}

int ProgramDataOf(const QTreeWidgetItem* node)
{
    return IsProgramNode(node) ? NodeValue(node) : -1;
}

QTreeWidgetItem* GetChannelNode(const QTreeWidget* tree, int n)
{
    const QTreeWidgetItem* root = tree->topLevelItem(0);
    // n counts from 1 but child() from 0: with four channels, n = 4 gives child(3) and n = 5 gives
    // null.
    if (!root || n < 1 || n > root->childCount())
        return nullptr;
    return root->child(n - 1);
}

QTreeWidgetItem* GetProgramNode(const QTreeWidget* tree, int n, int index)
{
    QTreeWidgetItem* channel = GetChannelNode(tree, n);
    if (!channel || index < 0 || index >= channel->childCount())
        return nullptr;
    return channel->child(index);
}

QTreeWidgetItem* GetPrgNode(const QTreeWidget* tree, int n, int data)
{
    QTreeWidgetItem* channel = GetChannelNode(tree, n);
    for (int i = 0; channel && i < channel->childCount(); ++i)
        if (NodeValue(channel->child(i)) == data)
            return channel->child(i);
    return nullptr;
}

int GetNodeChecked(const QTreeWidgetItem* node)
{
    const QVariant state = node->data(0, Qt::CheckStateRole);
    if (!state.isValid())
        return -1;
    // A partly checked box counts as 0.
    return state.value<Qt::CheckState>() == Qt::Checked ? 1 : 0;
}

void SetNodeChecked(QTreeWidgetItem* node, bool checked)
{
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
    node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void TTreePath::Save(QTreeWidget* tree)
{
    tree_ = tree;
    QTreeWidgetItem* node = tree ? tree->currentItem() : nullptr;
    if (!node)
        return;
    // A node at level 70 climbs seven parents to level 63, so depth_ becomes 64 and the last index
    // stays inside positions_.
    int level = NodeLevel(node);
    for (; level >= kMaxDepth; --level)
        node = node->parent();
    depth_ = level + 1;
    // Filled from the node upward; node and level run out together at the root, which is index 0.
    for (; node; node = node->parent(), --level)
        positions_[level] = SiblingIndex(node);
}

void TTreePath::Restore()
{
    if (!tree_ || depth_ == 0)
        return;
    QTreeWidgetItem* deepest = nullptr;
    for (int level = 0; level < depth_; ++level) {
        const int count = deepest ? deepest->childCount() : tree_->topLevelItemCount();
        const int position = positions_[level];
        // A saved path 0, 4, 2 with only two programs left under channel 5 stops here, and channel
        // 5 is selected.
        if (position >= count)
            break;
        deepest = deepest ? deepest->child(position) : tree_->topLevelItem(position);
    }
    // One selection change for the whole walk: the page's handler runs once.
    if (deepest) {
        tree_->setCurrentItem(deepest);
        tree_->scrollToItem(deepest);  // opens the parents
    }
}

namespace {

void Flatten(QTreeWidgetItem* node, std::vector<QTreeWidgetItem*>& out)
{
    out.push_back(node);
    for (int i = 0; i < node->childCount(); ++i)
        Flatten(node->child(i), out);
}

}  // namespace

std::vector<QTreeWidgetItem*> AllNodes(const QTreeWidget* tree)
{
    std::vector<QTreeWidgetItem*> nodes;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        Flatten(tree->topLevelItem(i), nodes);
    return nodes;
}

int AbsoluteIndexOf(const QTreeWidget* tree, const QTreeWidgetItem* node)
{
    const auto nodes = AllNodes(tree);
    const auto it = std::find(nodes.begin(), nodes.end(), node);
    // The first node has index 0 too, so the result alone cannot tell it from an absent node.
    return it == nodes.end() ? 0 : static_cast<int>(it - nodes.begin());
}

void SelectAbsolute(QTreeWidget* tree, int index)
{
    const auto nodes = AllNodes(tree);
    // An index past the end of a tree that shrank leaves the current selection alone.
    if (index >= 0 && index < static_cast<int>(nodes.size()))
        tree->setCurrentItem(nodes[static_cast<std::size_t>(index)]);
}

}  // namespace vek
