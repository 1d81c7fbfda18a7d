/*
 * Builds the alarm row with its time text, derives the tab-separated log line from that same row
 * so list and log agree, picks the row to delete, and handles clicks on the sound icon. PlaceIcon
 * has to run before Click, which measures against the x stored there.
 */
#include "shell/monitor/AlarmReport.h"

#include "core/DeviceTypeNames.h"

#include <cstdio>
#include <ctime>

namespace vek {

std::string FormatReportTime(ReportClock::time_point when)
{
    const std::time_t seconds = ReportClock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceSecond = when - ReportClock::from_time_t(seconds);
    // The part below a second counts too: 00:00:00.0005 gives the date alone, 00:00:00.001 the
    // full form.
    const bool midnight = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0 &&
                          sinceSecond < std::chrono::milliseconds(1);
    char buf[32];
    const char* format = midnight ? "%Y-%m-%d" : "%Y-%m-%d %H:%M:%S";
    const std::size_t n = std::strftime(buf, sizeof buf, format, &local);
    return std::string(buf, n);
}

AlarmRow BuildAlarmRow(int imageIndex, const std::string& ip, int devType, const std::string& text,
                       const std::string& timeText)
{
    const std::string typeName = GetDevTypeName(devType);
    return {imageIndex, typeName, ip, typeName, text, timeText};
}

std::string LogLineOf(const AlarmRow& row)
{
    return row.ip + '\t' + row.typeName + '\t' + row.text + '\t' + row.time + "\r\n";
}

bool AppendReportLine(TLogFile& log, const AlarmRow& row) { return log.Append(LogLineOf(row)); }

std::optional<int> RowToDelete(std::optional<int> selectedRow, int rowCount)
{
    // A selection outside the list counts as none: row 5 of 3 gives row 2.
    if (selectedRow && *selectedRow >= 0 && *selectedRow < rowCount)
        return selectedRow;
    if (rowCount > 0)
        return rowCount - 1;
    return std::nullopt;
}

AlarmSoundSwitch::Point AlarmSoundSwitch::PlaceIcon(int panelLeft, int panelTop)
{
    iconX_ = panelLeft + 2;
    return {iconX_, panelTop + 2};
}

bool AlarmSoundSwitch::Click(int x, int iconWidth)
{
    // Both edges count: with the panel at 100 and a 16-wide icon, x from 102 to 118 toggles.
    if (x < iconX_ || x > iconX_ + iconWidth)
        return false;
    Toggle();
    return true;
}

}  // namespace vek
