#pragma once
// Checks the operation log of a soak run against what the emulated units
// saw (SoakRecord) and against the rows the alarm list held at the end:
//   - every line is "IP<TAB>type name<TAB>text<TAB>time" ending in CR LF;
//   - the alarm list's rows and the log's lines match one for one;
//   - a unit's Online and Offline lines alternate, starting with Online;
//   - every Offline line has two unanswered probes of its unit behind it
//     (the probe and its repeat), sent since its Online line;
//   - a unit that was online and was silenced through its probe and the
//     repeat has its Offline line, and its Online line once it answers again;
//   - an alarm code is reported once per address (no "Refresh Report" in a
//     run), with the alarm table's text or "unknown error Code:" and the
//     code; a unit whose alarm reply was answered has all its codes reported.
#include "support/soak/SoakRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek::test {

struct ReportLine {
    std::string ip;
    std::string typeName;
    std::string text;
    std::string time;
    std::int64_t seconds = 0;  // the time text as seconds since the epoch (local time)
};

// Splits log text into its lines; false (and the line's number in badLine)
// at the first line that does not have the four fields or does not end in CR LF.
bool ParseReportLines(const std::string& text, std::vector<ReportLine>& out, std::size_t* badLine = nullptr);

struct SoakAuditResult {
    int onlineLines = 0;
    int offlineLines = 0;
    int alarmLines = 0;
    int offlinesBySilence = 0;  // Offline lines inside a silent span of their unit
    std::vector<std::string> faults;
    bool Holds() const { return faults.empty(); }
};

struct SoakAuditInput {
    SoakRecord record;
    std::string logText;
    std::string rowsText;  // the alarm list's rows, written in the log's own form
    // Probes after this (ms since the epoch) may not have been reported yet:
    // the window closed soon after.
    std::int64_t settledBeforeMs = 0;
};

SoakAuditResult AuditSoakLog(const SoakAuditInput& input);

// The alarm text the monitor reports for a code.
std::string SoakAlarmText(std::uint16_t code);

}  // namespace vek::test
