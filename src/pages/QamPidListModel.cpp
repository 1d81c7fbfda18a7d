/*
 * Holds the PID rows in one vector and serves them to a Qt view as a two-column table. ShowPids,
 * ShowAllPids and Clear hand a new vector to Replace, which resets the model; Toggle and UnmarkAll
 * change marks in place and announce the cells through dataChanged. MarkedPids reads the marks
 * back in row order.
 */
#include "pages/QamPidListModel.h"

#include "core/QamModulatorCodecs.h"

#include <algorithm>

namespace vek {

QString QamPidHexText(std::uint16_t pid)
{
    // toUpper applies to the digits only, so the prefix keeps its small x.
    return QStringLiteral("0x") + QStringLiteral("%1").arg(pid, 2, 16, QLatin1Char('0')).toUpper();
}

void QamPidListModel::Replace(std::vector<PidRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void QamPidListModel::ShowPids(std::span<const std::uint16_t> pids, bool marked)
{
    std::vector<PidRow> rows;
    rows.reserve(pids.size());
    for (const std::uint16_t pid : pids)
        rows.push_back({pid, marked});
    Replace(std::move(rows));
}

void QamPidListModel::ShowAllPids(std::span<const std::uint16_t> marked)
{
    std::vector<PidRow> rows(kQamPidCount);
    for (int pid = 0; pid < kQamPidCount; ++pid)
        rows[static_cast<std::size_t>(pid)].pid = static_cast<std::uint16_t>(pid);
    // Row number equals PID here, so the PID serves as the index. Larger values are skipped: {16,
    // 9000} marks row 16 and, below, the last row.
    for (const std::uint16_t pid : marked)
        if (pid < kQamPidCount)
            rows[pid].marked = true;
    rows.back().marked = true;
    Replace(std::move(rows));
}

void QamPidListModel::Clear() { Replace({}); }

void QamPidListModel::Toggle(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    rows_[static_cast<std::size_t>(row)].marked = !rows_[static_cast<std::size_t>(row)].marked;
    // Both columns, since the image role follows the mark in each.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void QamPidListModel::UnmarkAll()
{
    for (PidRow& row : rows_)
        row.marked = false;
    // With no rows the last index would be row -1, which is invalid.
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

std::vector<std::uint16_t> QamPidListModel::MarkedPids() const
{
    std::vector<std::uint16_t> pids;
    for (const PidRow& row : rows_)
        if (row.marked)
            pids.push_back(row.pid);
    return pids;
}

int QamPidListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int QamPidListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant QamPidListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const PidRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? QString::number(row.pid) : QamPidHexText(row.pid);
    case Qt::CheckStateRole:
        // Only the decimal column carries a check state.
        if (index.column() == 0)
            return row.marked ? Qt::Checked : Qt::Unchecked;
        return {};
    case kImageRole:
        return row.marked ? kMarkedImage : kUnmarkedImage;
    default:
        return {};
    }
}

QVariant QamPidListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("PID(Dec)") : QStringLiteral("PID(Hex)");
}

}  // namespace vek
