#pragma once
// The QAM page's PID list (ListView6): up to 8192 rows of a PID in decimal
// and hexadecimal, each marked (image 4, shown checked) or not (image 6).
// A model, so that all 8192 PIDs cost no widgets.
//
//   pids.ShowPids(present, true);            // Get PID: the PIDs found, all marked
//   pids.ShowAllPids(remembered);            // Select PID: every PID, the remembered ones marked
//   pids.Toggle(row);                        // a click on a row
//   const auto wanted = pids.MarkedPids();   // in list order
#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace vek {

// "0x0F" for 15, "0x1FFF" for 8191: two digits at least.
QString QamPidHexText(std::uint16_t pid);

class QamPidListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kMarkedImage = 4;
    static constexpr int kUnmarkedImage = 6;
    static constexpr int kImageRole = Qt::UserRole + 1;

    explicit QamPidListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void ShowPids(std::span<const std::uint16_t> pids, bool marked);
    // Every PID 0..8191; the given ones and 8191 (null packets) marked.
    void ShowAllPids(std::span<const std::uint16_t> marked);
    void Clear();
    void Toggle(int row);
    void UnmarkAll();
    std::vector<std::uint16_t> MarkedPids() const;
    bool IsMarked(int row) const { return rows_.at(static_cast<std::size_t>(row)).marked; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct PidRow {
        std::uint16_t pid = 0;
        bool marked = false;
    };
    void Replace(std::vector<PidRow> rows);

    std::vector<PidRow> rows_;
};

}  // namespace vek
