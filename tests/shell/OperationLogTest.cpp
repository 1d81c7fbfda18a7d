/*
 * Checks the monitor's text log and the alarm report's helpers. An address, a type code, a state
 * text and a time pass through BuildAlarmRow into an AlarmRow, which LogLineOf turns into one
 * tab-separated line ended by CR LF; AppendReportLine puts such a line into an open TLogFile. The
 * log cases compare paths or the exact bytes read back from a temporary folder, while the report
 * cases work on values alone. Device type names are state shared by the whole test program, so a
 * case either loads them or looks up the name it expects.
 */
#include "ShellFiles.h"

#include "core/DeviceTypeNames.h"
#include "shell/monitor/AlarmReport.h"
#include "shell/monitor/TLogFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <string>

using namespace vek;
using namespace vek::test;

namespace {

std::string ReadText(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = ReadAll(QString::fromStdString(path));
    return std::string(bytes.begin(), bytes.end());
}

ReportClock::time_point LocalTime(int year, int month, int day, int h, int m, int s)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    // With -1, mktime works out from the zone's rules whether daylight saving holds; a fixed 0
    // would move summer dates by an hour.
    t.tm_isdst = -1;
    return ReportClock::from_time_t(std::mktime(&t));
}

}  // namespace

TEST(TLogFile, NamedAfterTheProgramInItsFolder)
{
    struct Case {
        const char* program;
        const char* folder;
        const char* log;
    };
    // Only the program name's own extension gives way to ".log": the dot in the folder "v.1"
    // stays. A folder given with a trailing slash gets no second one.
    const Case cases[] = {
        {"/opt/vek/bin/vek", "", "/opt/vek/bin/vek.log"},
        {"/opt/vek/bin/vek.exe", "", "/opt/vek/bin/vek.log"},
        {"/opt/v.1/vek", "", "/opt/v.1/vek.log"},
        {"/opt/vek/bin/vek", "/tmp/logs", "/tmp/logs/vek.log"},
        {"/opt/vek/bin/vek", "/tmp/logs/", "/tmp/logs/vek.log"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogFilePathFor(c.program, c.folder), c.log) << c.program << " in " << c.folder;
    EXPECT_FALSE(ProgramFilePath().empty());
}

TEST(TLogFile, TwoRunsAppendLinesToOneFile)
{
    QTemporaryDir dir;
    const std::string path = LogFilePathFor("/opt/vek/bin/vek", dir.path().toStdString());
    const AlarmRow online = BuildAlarmRow(0, "192.168.1.10", 0x90, "Online", "2024-05-06 07:08:09");
    const AlarmRow offline = BuildAlarmRow(0, "192.168.1.10", 0x90, "Offline", "2024-05-06 07:09:10");
    {
        // Leaves scope without a Close call, and its line must still stand before the second
        // run's.
        TLogFile firstRun;
        ASSERT_TRUE(firstRun.Open(path));
        EXPECT_TRUE(AppendReportLine(firstRun, online));
    }
    TLogFile secondRun;
    ASSERT_TRUE(secondRun.Open(path));
    EXPECT_TRUE(AppendReportLine(secondRun, offline));
    secondRun.Close();

    // Looked up, not spelled out: the name depends on whether an earlier test loaded the names.
    const std::string name = GetDevTypeName(0x90);
    EXPECT_EQ(ReadText(path), "192.168.1.10\t" + name + "\tOnline\t2024-05-06 07:08:09\r\n"
                              "192.168.1.10\t" + name + "\tOffline\t2024-05-06 07:09:10\r\n");
}

TEST(TLogFile, ALogThatCannotOpenFailsQuietly)
{
    TLogFile log;
    EXPECT_FALSE(log.Open("/nonexistent-folder/vek.log"));
    EXPECT_FALSE(log.Append("line\r\n"));
}

TEST(AlarmReport, RowAndLineCarryTheTypeName)
{
    // The names are loaded at start-up; other tests of this program may have
    // loaded them already, so load them here too.
    LoadDeviceTypeNames();
    const AlarmRow row = BuildAlarmRow(7, "10.1.2.3", 0x4A, "unknown error Code:99", "T");
    const std::string name = "QM-243A IP Multiplexer Scrambler Modulator";
    // The type name stands in the row twice, before and after the address; the log line leaves out
    // the number and the first of them.
    EXPECT_EQ(row, (AlarmRow{7, name, "10.1.2.3", name, "unknown error Code:99", "T"}));
    EXPECT_EQ(LogLineOf(row), "10.1.2.3\t" + name + "\tunknown error Code:99\tT\r\n");
    // UTF-8 texts go to the log as they are.
    EXPECT_EQ(LogLineOf(BuildAlarmRow(0, "10.1.2.3", 0x4A, "在线", "T")), "10.1.2.3\t" + name + "\t在线\tT\r\n");
}

TEST(AlarmReport, TimeTextDropsTheTimeAtExactMidnight)
{
    EXPECT_EQ(FormatReportTime(LocalTime(2024, 3, 9, 14, 5, 7)), "2024-03-09 14:05:07");
    EXPECT_EQ(FormatReportTime(LocalTime(2024, 3, 9, 0, 0, 0)), "2024-03-09");
    // A quarter of a second past midnight already keeps the time, so the midnight test looks at
    // more than whole seconds.
    EXPECT_EQ(FormatReportTime(LocalTime(2024, 3, 9, 0, 0, 0) + std::chrono::milliseconds(250)),
              "2024-03-09 00:00:00");
    EXPECT_EQ(FormatReportTime(LocalTime(2024, 3, 9, 0, 0, 1)), "2024-03-09 00:00:01");
}

TEST(AlarmReport, DeleteReportTakesTheSelectedOrTheLastRow)
{
    EXPECT_EQ(RowToDelete(2, 5), 2);
    // Rows count from 0, so the last of 5 is row 4.
    EXPECT_EQ(RowToDelete(std::nullopt, 5), 4);
    EXPECT_EQ(RowToDelete(std::nullopt, 0), std::nullopt);
    EXPECT_EQ(RowToDelete(9, 5), 4) << "a selection that is gone counts as none";
}

TEST(AlarmReport, SoundIconSwitchesOnClicksOverIt)
{
    AlarmSoundSwitch sound;
    EXPECT_TRUE(sound.IsOn()) << "on at every start";
    const AlarmSoundSwitch::Point at = sound.PlaceIcon(100, 3);
    EXPECT_EQ(at.x, 102);
    EXPECT_EQ(at.y, 5);
    // The icon spans x 102 to 118, both included, so 101 and 119 are the nearest misses.
    EXPECT_FALSE(sound.Click(101, 16));
    EXPECT_TRUE(sound.IsOn());
    EXPECT_TRUE(sound.Click(102, 16));  // both ends of the icon count
    EXPECT_FALSE(sound.IsOn());
    EXPECT_TRUE(sound.Click(118, 16));
    EXPECT_TRUE(sound.IsOn());
    EXPECT_FALSE(sound.Click(119, 16));
}
