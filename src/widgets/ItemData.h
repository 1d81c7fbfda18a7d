#pragma once
// Data kept in tree nodes and list rows (QTreeWidgetItem; list views are
// QTreeWidgets without root decoration). A node holds a small number, a record
// it owns, or both:
//
//   SetNodeValue(programNode, programNumber);         int NodeValue(node)  (0 when unset)
//   auto* entry = SetNodeRecord(row, TTransparentTransmitEntry{...});
//   if (auto* e = NodeRecord<TTransparentTransmitEntry>(row)) ...   // nullptr: none or another type
//
// A record is freed with its node (deleting the node, clearing the tree) or by
// the helpers below; numbers are never freed. Record types must be copyable
// or movable into the node.
#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QTreeWidgetItem>

#include <memory>
#include <typeinfo>

class QTreeWidget;

namespace vek {

struct ItemRecordHolder {
    std::shared_ptr<void> record;
    const std::type_info* type = nullptr;
};

}  // namespace vek

Q_DECLARE_METATYPE(vek::ItemRecordHolder)

namespace vek {

inline constexpr int kNodeValueRole = Qt::UserRole;
inline constexpr int kNodeRecordRole = Qt::UserRole + 1;

void SetNodeValue(QTreeWidgetItem* node, int value);
int NodeValue(const QTreeWidgetItem* node);

void SetNodeRecordHolder(QTreeWidgetItem* node, ItemRecordHolder holder);
ItemRecordHolder NodeRecordHolder(const QTreeWidgetItem* node);

template <class T>
T* SetNodeRecord(QTreeWidgetItem* node, T record)
{
    auto owned = std::make_shared<T>(std::move(record));
    T* raw = owned.get();
    SetNodeRecordHolder(node, {std::move(owned), &typeid(T)});
    return raw;
}

template <class T>
T* NodeRecord(const QTreeWidgetItem* node)
{
    const ItemRecordHolder holder = NodeRecordHolder(node);
    if (!holder.record || *holder.type != typeid(T))
        return nullptr;
    return static_cast<T*>(holder.record.get());
}

bool HasNodeRecord(const QTreeWidgetItem* node);
// Frees the node's record (its number stays).
void FreeNodeRecord(QTreeWidgetItem* node);

// Frees the records of the node's whole subtree, the node included.
void FreeTreeNodeData(QTreeWidgetItem* node);
// Frees the records of every child subtree, not the node's own.
void FreeChildrenData(QTreeWidgetItem* node);
// FreeChildrenData, then deletes all children of the node.
void ClearTreeNode(QTreeWidgetItem* node);

// List rows: a row owns its record.
void DeleteListItem(QTreeWidgetItem* item);
void FreeListItemsData(QTreeWidget* list);
void ClearListItems(QTreeWidget* list);

}  // namespace vek

namespace vek {

// The image index of a tree node in its tree's image list (image and selected
// image are always the same); -1 when unset.
inline constexpr int kNodeImageRole = Qt::UserRole + 2;
void SetNodeImage(QTreeWidgetItem* node, int image);
int NodeImage(const QTreeWidgetItem* node);
// Shows the images of the node and every node below it as icons from the
// list; nothing without a list, no icon for an image the list lacks.
void ShowNodeIcons(QTreeWidgetItem* node, const QList<QIcon>* images);

}  // namespace vek
