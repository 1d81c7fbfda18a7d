#pragma once
// The list binding: a count + fixed-stride item list of a unit (PID pass
// items, PID maps, program on/off rows) as a table model for a list view.
// Each column is a number field of the item, shown in decimal or as
// hexadecimal digits, and editable in place.
//
//   ItemListModel pids({.count = {.offset = 0, .width = 1}, .firstItem = 1, .stride = 4, .maxItems = 64},
//                      {{"Old PID", {.offset = 0, .width = 2, .order = ByteOrder::BigEndian}, ItemColumn::Hex},
//                       {"New PID", {.offset = 2, .width = 2, .order = ByteOrder::BigEndian}, ItemColumn::Hex}});
//   view->setModel(&pids);
//   if (!pids.Load(replyPayload)) ...   // refused: a count beyond the list or the reply
//   if (const auto bytes = pids.Encode()) ...   // nullopt: the items do not make a list
//
// A unit's lists read and written by channel, behind a read gate, are
// frames/ItemListBinding.h.
#include "core/BlockLayout.h"

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vek {

// Throws std::invalid_argument for a list without a stride, whose count is
// no unsigned number, or whose count field cannot express maxItems.
void CheckItemListLayout(const ItemListLayout& layout);
// The count and the items in ItemListSize bytes; nullopt when they do not
// make a list of this layout (too many, or an item not one stride long).
std::optional<std::vector<std::uint8_t>> EncodeItems(const ItemListLayout& layout,
                                                     const std::vector<std::vector<std::uint8_t>>& items);

struct ItemColumn {
    enum Show : std::uint8_t { Decimal, Hex };
    QString title;
    FieldLayout at;  // offset within the item
    Show show = Decimal;
};

class ItemListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Throws std::invalid_argument for a column that does not fit the stride
    // and for a layout CheckItemListLayout refuses.
    ItemListModel(ItemListLayout layout, std::vector<ItemColumn> columns, QObject* parent = nullptr);

    // Replaces the items by those the bytes carry; false (and the model
    // unchanged) when the list is refused.
    bool Load(std::span<const std::uint8_t> bytes);
    // The count and the items, ItemListSize bytes; nullopt when they do not
    // make a list of this layout.
    std::optional<std::vector<std::uint8_t>> Encode() const;
    // False when the list is full or the item is not one stride long.
    bool Append(std::vector<std::uint8_t> item);
    void Remove(int row);
    void Clear();

    const std::vector<std::vector<std::uint8_t>>& Items() const { return items_; }
    const ItemListLayout& Layout() const { return layout_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A text that is no number of the column, or does not fit it, is refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    ItemListLayout layout_;
    std::vector<ItemColumn> columns_;
    std::vector<std::vector<std::uint8_t>> items_;
};

}  // namespace vek
