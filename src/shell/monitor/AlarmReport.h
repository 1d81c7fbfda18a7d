#pragma once
// The parts of a report that need no widget: the alarm-list row, the log
// line, the time text, which row "Delete Report" removes, and the alarm
// sound switch of the status bar.
//
// The main window's AddReport(image, ip, type, text):
//     const AlarmRow row = BuildAlarmRow(image, ip, type, text, FormatReportTime(Now()));
//     ...append row to ListView2 (caption, then ip, typeName, text, time)...
//     AppendReportLine(OperationLog(), row);
#include "shell/monitor/TLogFile.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

namespace vek {

using ReportClock = std::chrono::system_clock;

struct AlarmRow {
    int imageIndex = 0;
    std::string caption;   // column 0: the type name
    std::string ip;        // column 1
    std::string typeName;  // column 2
    std::string text;      // column 3
    std::string time;      // column 4

    bool operator==(const AlarmRow&) const = default;
};

// Local date and time "YYYY-MM-DD hh:mm:ss"; the date alone at exactly midnight.
std::string FormatReportTime(ReportClock::time_point when);
// The type name is the device-type name, "D%2.2X" for a code without one.
AlarmRow BuildAlarmRow(int imageIndex, const std::string& ip, int devType, const std::string& text,
                       const std::string& timeText);
// "ip TAB type name TAB text TAB time CR LF".
std::string LogLineOf(const AlarmRow& row);
bool AppendReportLine(TLogFile& log, const AlarmRow& row);

// "Delete Report": the selected row, else the last one; none on an empty list.
std::optional<int> RowToDelete(std::optional<int> selectedRow, int rowCount);

// The alarm sound: on at every start, switched by a click on its icon in the
// status bar. The monitor's reports beep while it is on.
class AlarmSoundSwitch {
public:
    bool IsOn() const { return on_.load(); }
    void Toggle() { on_.store(!on_.load()); }
    // Where the icon is drawn in its panel; remembers the x for the click.
    struct Point {
        int x;
        int y;
    };
    Point PlaceIcon(int panelLeft, int panelTop);
    // A click at x (status-bar coordinates) on the icon switches the sound;
    // true when it did.
    bool Click(int x, int iconWidth);

private:
    std::atomic<bool> on_{true};
    int iconX_ = 0;
};

}  // namespace vek
