#pragma once
// "PID" of the single-output multiplexer page: the unit's PID pass table, the
// rows of all eight input channels in one list (CH, Old PID, New PID).
// Refresh reads the eight channel lists; Send writes every channel back, a
// channel without rows as an empty list. Rows come from the "PID Pass" dialog.
// Send goes only to the unit whose eight lists were all read whole (or which
// the operator cleared) into this list: it would replace lists never seen.
//
//   pidPass_ = new MuxPidPassSheet([this] { return Host().SelectedUnit(); }, PageControl8);
//   PageControl8->addTab(pidPass_, "PID");                      // TabSheet35
#include "core/MuxPidPassList.h"
#include "core/Selection.h"
#include "pages/PidPassChannelReads.h"

#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;

namespace vek {

class MuxPidPassSheet : public QWidget {
public:
    static constexpr int kMaxRows = 65;
    static constexpr int kReadMs = 500;

    explicit MuxPidPassSheet(std::function<SelectedNode()> unit, QWidget* parent = nullptr);

    void SetReadTimeout(int ms) { readMs_ = ms; }

    void BitBtn16Click();  // Refresh
    void BitBtn14Click();  // Send
    void BitBtn12Click();  // Add
    void BitBtn15Click();  // Edit
    void BitBtn13Click();  // Delete
    void BitBtn17Click();  // Clear
    void ListView4ColumnClick();
    // Another unit: no rows, nothing to delete, nothing Send may go with.
    void ForgetRows();

    // The rows of each channel in list order; a PID text that is no number
    // stops with the conversion message.
    std::array<std::vector<MuxPidPassPair>, 8> ChannelPairs() const;

    QTreeWidget* ListView4;
    QPushButton* BitBtn16;
    QPushButton* BitBtn14;
    QPushButton* BitBtn12;
    QPushButton* BitBtn15;
    QPushButton* BitBtn13;
    QPushButton* BitBtn17;

private:
    void AddRow(int channel, const QString& oldPid, const QString& newPid);
    static std::string UnitKey(const SelectedNode& unit);

    std::function<SelectedNode()> unit_;
    int readMs_ = kReadMs;
    PidPassChannelReads reads_;
};

}  // namespace vek
