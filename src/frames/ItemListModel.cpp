/*
 * Holds a unit's items as byte vectors of one stride and presents them to a view as a table of
 * number fields. The constructor checks the layout and the columns once, so data and setData can
 * rely on each column lying within an item. Load takes the items from received bytes, and Encode
 * turns them back into a list. Changes to the rows are made between the begin and end calls
 * through which Qt keeps its views in step.
 */
#include "frames/ItemListModel.h"

#include <stdexcept>
#include <string>

namespace vek {

void CheckItemListLayout(const ItemListLayout& layout)
{
    if (layout.stride == 0)
        throw std::invalid_argument("an item list needs a stride");
    if (!IsNumberLayout(layout.count) || layout.count.isSigned)
        throw std::invalid_argument("the count of an item list is an unsigned number of 1 to 4 bytes");
    // A one-byte count reaches 255, so a maxItems of 64 passes and 256 throws.
    if (layout.maxItems > static_cast<std::uint64_t>(FieldMax(layout.count)))
        throw std::invalid_argument("a list of " + std::to_string(layout.maxItems) +
                                    " items does not fit its count field");
}

ItemListModel::ItemListModel(ItemListLayout layout, std::vector<ItemColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), layout_(layout), columns_(std::move(columns))
{
    CheckItemListLayout(layout_);
    for (const ItemColumn& c : columns_) {
        // In an item of 4 bytes, a two-byte column fits at offset 2 but not at offset 3.
        if (!IsNumberLayout(c.at) || !FitsBlock(c.at.offset, c.at.width, layout_.stride))
            throw std::invalid_argument("column \"" + c.title.toStdString() + "\" does not fit an item of " +
                                        std::to_string(layout_.stride) + " bytes");
    }
}

bool ItemListModel::Load(std::span<const std::uint8_t> bytes)
{
    // Decoding comes before the reset, so refused bytes disturb neither the items nor the views.
    auto items = DecodeItemList(bytes, layout_);
    if (!items)
        return false;
    beginResetModel();
    items_ = std::move(*items);
    endResetModel();
    return true;
}

std::optional<std::vector<std::uint8_t>> EncodeItems(const ItemListLayout& layout,
                                                     const std::vector<std::vector<std::uint8_t>>& items)
{
    // Testing the number of items first avoids sizing a buffer for a list that would be refused
    // anyway.
    if (items.size() > layout.maxItems)
        return std::nullopt;
    std::vector<std::uint8_t> out(ItemListSize(layout, items.size()), 0);
    if (!EncodeItemList(out, layout, items))
        return std::nullopt;
    return out;
}

std::optional<std::vector<std::uint8_t>> ItemListModel::Encode() const { return EncodeItems(layout_, items_); }

bool ItemListModel::Append(std::vector<std::uint8_t> item)
{
    if (items_.size() >= layout_.maxItems || item.size() != layout_.stride)
        return false;
    // The new row takes the old size as its number: with three items, row 3 is announced before
    // the item is stored.
    const int row = static_cast<int>(items_.size());
    beginInsertRows({}, row, row);
    items_.push_back(std::move(item));
    endInsertRows();
    return true;
}

void ItemListModel::Remove(int row)
{
    // This also covers row -1, which an invalid model index reports when a view has no current
    // item.
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    items_.erase(items_.begin() + row);
    endRemoveRows();
}

void ItemListModel::Clear()
{
    beginResetModel();
    items_.clear();
    endResetModel();
}

int ItemListModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has rows; a valid parent is a cell, and cells of a table have no
    // children.
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

int ItemListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const
{
    // Display and edit roles get the same text, so an editor opens with what the cell showed.
    // Other roles get an empty value and leave the view to its defaults.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const ItemColumn& c = columns_[static_cast<std::size_t>(index.column())];
    const std::optional<std::int64_t> value = ReadField(items_[static_cast<std::size_t>(index.row())], c.at);
    if (!value)
        return {};
    // Two digits per byte, padded with zeros: 511 in a two-byte column reads 01FF.
    if (c.show == ItemColumn::Hex)
        return QStringLiteral("%1").arg(static_cast<qulonglong>(*value), static_cast<int>(2 * c.at.width), 16, QChar('0')).toUpper();
    return QString::number(*value);
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    return columns_[static_cast<std::size_t>(section)].title;
}

bool ItemListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount() || index.column() >= columnCount())
        return false;
    const ItemColumn& c = columns_[static_cast<std::size_t>(index.column())];
    QString text = value.toString().trimmed();
    bool ok = false;
    std::int64_t number = 0;
    if (c.show == ItemColumn::Hex) {
        // The prefix is optional, so 0x1FF and 1FF both give 511.
        if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            text = text.mid(2);
        number = static_cast<std::int64_t>(text.toULongLong(&ok, 16));
    } else {
        number = text.toLongLong(&ok, 10);
    }
    // The item is touched only once the text has parsed; empty text fails the parse. WriteField
    // has the last word on whether the number goes into the field.
    if (!ok || !WriteField(items_[static_cast<std::size_t>(index.row())], c.at, number))
        return false;
    // Both roles are named because data gives the same text for each.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags ItemListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

}  // namespace vek
