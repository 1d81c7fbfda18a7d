/*
 * Stores a number, an owned record and an image index under separate item-data roles of column 0,
 * so changing or freeing one leaves the others as they were. A record travels as a shared,
 * type-erased holder inside a QVariant, and replacing that variant drops the node's share. The
 * free helpers walk a subtree children first, then the node itself.
 */
#include "widgets/ItemData.h"

#include <QTreeWidget>

namespace vek {

void SetNodeValue(QTreeWidgetItem* node, int value) { node->setData(0, kNodeValueRole, value); }

int NodeValue(const QTreeWidgetItem* node) { return node->data(0, kNodeValueRole).toInt(); }

void SetNodeRecordHolder(QTreeWidgetItem* node, ItemRecordHolder holder)
{
    node->setData(0, kNodeRecordRole, QVariant::fromValue(std::move(holder)));
}

ItemRecordHolder NodeRecordHolder(const QTreeWidgetItem* node)
{
    // A node without a record yields a default holder with both pointers null, so record must be
    // tested before type is dereferenced.
    return node->data(0, kNodeRecordRole).value<ItemRecordHolder>();
}

bool HasNodeRecord(const QTreeWidgetItem* node) { return NodeRecordHolder(node).record != nullptr; }

void FreeNodeRecord(QTreeWidgetItem* node)
{
    // Writing an empty variant to a node that never had a record would still make its tree report
    // a change.
    if (node->data(0, kNodeRecordRole).isValid())
        node->setData(0, kNodeRecordRole, QVariant());
}

void FreeChildrenData(QTreeWidgetItem* node)
{
    for (int i = 0; i < node->childCount(); ++i)
        FreeTreeNodeData(node->child(i));
}

void FreeTreeNodeData(QTreeWidgetItem* node)
{
    FreeChildrenData(node);
    FreeNodeRecord(node);
}

void ClearTreeNode(QTreeWidgetItem* node)
{
    FreeChildrenData(node);
    qDeleteAll(node->takeChildren());
}

void DeleteListItem(QTreeWidgetItem* item) { delete item; }

void FreeListItemsData(QTreeWidget* list)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        FreeNodeRecord(list->topLevelItem(i));
}

void ClearListItems(QTreeWidget* list) { list->clear(); }

}  // namespace vek

namespace vek {

void SetNodeImage(QTreeWidgetItem* node, int image)
{
    if (node)
        node->setData(0, kNodeImageRole, image);
}

int NodeImage(const QTreeWidgetItem* node)
{
    if (!node)
        return -1;
    const QVariant v = node->data(0, kNodeImageRole);
    // toInt() on an unset role would give 0, which is a real image index.
    return v.isValid() ? v.toInt() : -1;
}

void ShowNodeIcons(QTreeWidgetItem* node, const QList<QIcon>* images)
{
    if (!images || !node)
        return;
    const int image = NodeImage(node);
    // With 5 images, index 5 or -1 sets an empty icon, which also removes one shown earlier.
    node->setIcon(0, image >= 0 && image < images->size() ? images->at(image) : QIcon());
    for (int i = 0; i < node->childCount(); ++i)
        ShowNodeIcons(node->child(i), images);
}

}  // namespace vek
