#pragma once
// "PID Pass" of the teletext multiplexer page: for each of the eight input
// channels the pairs {old PID, new PID} the unit passes under a new PID, the
// rows of all channels in one list (CH, Old PID, New PID). Refresh reads the
// eight channel lists (47 43 13 ch); Send writes every channel back
// (47 43 12 ch n pairs, 1500 bytes), a channel without rows with n = 0.
// Send goes only to the unit whose eight lists were all read whole (or which
// the operator cleared) into this list, and only once every row converted.
//
//   pidPass_ = new TeleMuxPidPassSheet([this] { return Unit(); }, TabSheet51);
#include "core/Selection.h"
#include "pages/PidPassChannelReads.h"

#include <QWidget>

#include <functional>
#include <string>

class QPushButton;
class QTreeWidget;

namespace vek {

class TeleMuxPidPassSheet : public QWidget {
public:
    using UnitSource = std::function<SelectedNode()>;
    static constexpr int kMaxRows = 65;
    static constexpr int kReadMs = 300;

    TeleMuxPidPassSheet(UnitSource unit, QWidget* parent);

    void SetReadTimeout(int ms) { readMs_ = ms; }
    // Emptied by a page reset; the list then stands for no unit.
    void Reset();

    void BitBtn75Click();  // Add
    void BitBtn76Click();  // Delete
    void BitBtn78Click();  // Edit
    void BitBtn80Click();  // Clear
    void BitBtn79Click();  // Refresh
    void BitBtn77Click();  // Send

    QTreeWidget* ListView9;
    QPushButton* BitBtn75;
    QPushButton* BitBtn76;
    QPushButton* BitBtn78;
    QPushButton* BitBtn80;
    QPushButton* BitBtn79;
    QPushButton* BitBtn77;

private:
    void AddRow(const QString& channel, const QString& oldPid, const QString& newPid);
    std::string UnitKey() const;

    UnitSource unit_;
    int readMs_ = kReadMs;
    PidPassChannelReads reads_;
};

}  // namespace vek
