/*
 * Audits a soak run by holding two texts, the operation log and the alarm rows, against the record
 * of what each emulated unit received. AuditSoakLog parses both texts, compares them row by row,
 * groups the log lines by address and hands each unit its lines through a short-lived UnitAudit.
 * Findings are added to one shared result as fault texts and do not end the audit, so a single run
 * can report several. Probe times are in milliseconds while log times are whole local seconds, so
 * the comparisons widen their windows by a second and by kLineSlackMs.
 */
#include "support/soak/SoakAudit.h"

#include "core/AlarmTable.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace vek::test {

namespace {

constexpr const char* kOnlineText = "Online";
constexpr const char* kOfflineText = "Offline";
// Log times are whole seconds, written a moment after the probe decided.
constexpr std::int64_t kLineSlackMs = 2000;

// How long the monitor waits for a reply to the unit's probe: its decision
// comes that long after the probe.
std::int64_t ProbeWaitMs(const UnitRecord& unit)
{
    // The kind is looked at first, so an E1 adapter gets 3000 ms whatever its generation flag
    // says.
    if (unit.kind == kE1AdapterKind)
        return 3000;
    return unit.firstGeneration ? 1000 : 300;
}

// Reads a local time and leaves seconds untouched on failure. %n stores how many characters were
// consumed, and comparing that with the text's size refuses trailing characters. For "2024-03-05"
// the first scan stops after three numbers with n still 0, and the second one sets n to 10, the
// whole text.
bool ParseLocalTime(const std::string& text, std::int64_t& seconds)
{
    std::tm tm{};
    int n = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &n) != 6 ||
        static_cast<std::size_t>(n) != text.size()) {
        // Exactly midnight is written as the date alone.
        tm = {};
        if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &n) != 3 ||
            static_cast<std::size_t>(n) != text.size())
            return false;
    }
    // std::tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2. A tm_isdst
    // of -1 makes mktime work out itself whether summer time applied.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1))
        return false;
    seconds = static_cast<std::int64_t>(t);
    return true;
}

// Keeps empty fields: n tabs give n + 1 fields, and an empty line gives one empty field, which
// then fails the four-field check in ParseReportLines.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos)
            return fields;
        from = tab + 1;
    }
}

bool IsStateText(const std::string& text) { return text == kOnlineText || text == kOfflineText; }

// The start of the line's second. The event may have been written up to a second later, which is
// why callers add 1000 where they need the latest moment.
std::int64_t LineStartMs(const ReportLine& line) { return line.seconds * 1000; }

// Whether two unanswered probes in a row lie in [fromMs, toMs].
bool HasUnansweredPair(const std::vector<RequestEvent>& probes, std::int64_t fromMs, std::int64_t toMs)
{
    // Writing the bound as i + 1 < size() keeps an empty list from wrapping below zero. Only
    // neighbours count: an answered probe between two unanswered ones breaks the pair.
    for (std::size_t i = 0; i + 1 < probes.size(); ++i) {
        if (probes[i].ms < fromMs || probes[i + 1].ms > toMs)
            continue;
        if (!probes[i].Answered() && !probes[i + 1].Answered())
            return true;
    }
    return false;
}

// Checks one unit against its own log lines. It keeps references to the unit, the lines and the
// result, so all three must outlive it; states_ holds the Online and Offline lines in log order.
class UnitAudit {
public:
    UnitAudit(const UnitRecord& unit, const std::vector<const ReportLine*>& lines, std::int64_t settledBeforeMs,
              SoakAuditResult& result)
        : unit_(unit), lines_(lines), settledBeforeMs_(settledBeforeMs), result_(result)
    {
        for (const ReportLine* line : lines_)
            if (IsStateText(line->text))
                states_.push_back(line);
    }

    void Run()
    {
        CheckAlternation();
        CheckOfflineCauses();
        CheckSilences();
        CheckAlarms();
    }

private:
    void Fault(const std::string& what) { result_.faults.push_back(unit_.ip + ": " + what); }

    // Stops at the first line out of turn, since the ones after it would be judged against a
    // shifted expectation.
    void CheckAlternation()
    {
        const char* expected = kOnlineText;
        for (const ReportLine* line : states_) {
            if (line->text != expected) {
                Fault("\"" + line->text + "\" at " + line->time + " where \"" + expected + "\" was due");
                return;
            }
            // Comparing pointers is enough here, because expected only ever holds one of the two
            // constants.
            expected = expected == kOnlineText ? kOfflineText : kOnlineText;
        }
    }

    void CheckOfflineCauses()
    {
        // Zero lets the search reach back to the first probe when no Online line came before. With
        // Online at second 100 and Offline at second 130, the pair must lie between 98000 and
        // 133000 ms.
        std::int64_t onlineSince = 0;
        for (const ReportLine* line : states_) {
            if (line->text == kOnlineText) {
                ++result_.onlineLines;
                onlineSince = LineStartMs(*line) - kLineSlackMs;
                continue;
            }
            ++result_.offlineLines;
            const std::int64_t at = LineStartMs(*line);
            if (!HasUnansweredPair(unit_.probes, onlineSince, at + 1000 + kLineSlackMs))
                Fault("Offline at " + line->time + " without two unanswered probes behind it");
            for (const FlapSpan& f : unit_.flaps)
                if (at + 1000 + kLineSlackMs >= f.startMs && (f.endMs == 0 || at <= f.endMs + kLineSlackMs)) {
                    // An Offline line counts once even if it touches several silent spans. An
                    // endMs of 0 means the span was still open when the record ended.
                    ++result_.offlinesBySilence;
                    break;
                }
        }
    }

    // The state the lines show for the moment t (lines written before it).
    bool OnlineBefore(std::int64_t t) const
    {
        // The last line whose second is over by t decides, so an Online line at second 100 counts
        // from 101000 ms on. With no such line the unit is taken as offline.
        bool online = false;
        for (const ReportLine* line : states_)
            if (LineStartMs(*line) + 1000 <= t)
                online = line->text == kOnlineText;
        return online;
    }

    // Returns the first line of that text whose second overlaps the window, or null when there is
    // none.
    const ReportLine* StateLineIn(const char* text, std::int64_t fromMs, std::int64_t toMs) const
    {
        for (const ReportLine* line : states_)
            if (line->text == text && LineStartMs(*line) + 1000 >= fromMs && LineStartMs(*line) <= toMs)
                return line;
        return nullptr;
    }

    void CheckSilences()
    {
        for (const FlapSpan& f : unit_.flaps) {
            const std::int64_t end = f.endMs == 0 ? std::numeric_limits<std::int64_t>::max() : f.endMs;
            // The probe and its repeat, both silenced while the unit was online.
            const RequestEvent* repeat = nullptr;
            // Finds the first pair that obliges the monitor to report: both silenced inside the
            // span, at most 12 s apart, the repeat early enough to be settled, and the unit shown
            // online before the first. A span that fell between probes yields no pair and demands
            // nothing.
            for (std::size_t i = 0; i + 1 < unit_.probes.size() && !repeat; ++i) {
                const RequestEvent& a = unit_.probes[i];
                const RequestEvent& b = unit_.probes[i + 1];
                if (a.fate == RequestFate::Silenced && b.fate == RequestFate::Silenced && a.ms >= f.startMs &&
                    b.ms <= end && b.ms - a.ms <= 12'000 && b.ms < settledBeforeMs_ && OnlineBefore(a.ms))
                    repeat = &b;
            }
            if (!repeat)
                continue;
            // The line is due once the repeat's wait has run out. For a first-generation unit with
            // a repeat at 50000 ms, its second must start by 53000 ms.
            const ReportLine* offline =
                StateLineIn(kOfflineText, f.startMs, repeat->ms + ProbeWaitMs(unit_) + kLineSlackMs);
            if (!offline) {
                Fault("silenced from " + std::to_string(f.startMs) + " through its probe and repeat, no Offline line");
                continue;
            }
            if (f.endMs == 0)
                continue;
            // Answering again: two answered probes after the silence settle it.
            int answered = 0;
            for (const RequestEvent& p : unit_.probes)
                if (p.ms > f.endMs && p.Answered() && p.ms < settledBeforeMs_)
                    ++answered;
            if (answered >= 2 && !StateLineIn(kOnlineText, LineStartMs(*offline), std::numeric_limits<std::int64_t>::max()))
                Fault("answers again after " + offline->time + " but has no Online line");
        }
    }

    // Repeated and foreign alarms are faults in any case. Missing ones are judged only if an alarm
    // query was answered before the settling limit, since otherwise the monitor may never have
    // learned the codes.
    void CheckAlarms()
    {
        std::set<std::string> seen;
        std::set<std::string> expected;
        for (std::uint16_t code : unit_.alarms)
            expected.insert(SoakAlarmText(code));
        for (const ReportLine* line : lines_) {
            if (IsStateText(line->text))
                continue;
            ++result_.alarmLines;
            // insert reports false in second when the text is already in the set, which marks a
            // repeat.
            if (!seen.insert(line->text).second)
                Fault("alarm \"" + line->text + "\" reported again at " + line->time);
            if (!expected.count(line->text))
                Fault("alarm \"" + line->text + "\" the unit does not have");
        }
        const bool answered = std::any_of(unit_.alarmQueries.begin(), unit_.alarmQueries.end(),
                                          [this](const RequestEvent& q) {
                                              return q.Answered() && q.ms < settledBeforeMs_;
                                          });
        if (!answered)
            return;
        for (const std::string& text : expected)
            if (!seen.count(text))
                Fault("alarm \"" + text + "\" answered but never reported");
    }

    const UnitRecord& unit_;
    const std::vector<const ReportLine*>& lines_;
    std::int64_t settledBeforeMs_;
    SoakAuditResult& result_;
    std::vector<const ReportLine*> states_;
};

}  // namespace

// CheckAlarms compares these texts with the log's letter for letter, so the wording must stay
// equal to the monitor's.
std::string SoakAlarmText(std::uint16_t code)
{
    if (std::optional<std::string> text = GetAlarmText(code))
        return *text;
    return "unknown error Code:" + std::to_string(code);
}

bool ParseReportLines(const std::string& text, std::vector<ReportLine>& out, std::size_t* badLine)
{
    out.clear();
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find("\r\n", from);
        const std::size_t lineEnd = end == std::string::npos ? text.size() : end;
        const std::vector<std::string> fields = SplitTabs(text.substr(from, lineEnd - from));
        ReportLine line;
        // The field count is tested before fields[3] is read. Type and text may be empty, the
        // address may not.
        if (end == std::string::npos || fields.size() != 4 || fields[0].empty() ||
            !ParseLocalTime(fields[3], line.seconds)) {
            if (badLine)
                *badLine = out.size() + 1;
            return false;
        }
        line.ip = fields[0];
        line.typeName = fields[1];
        line.text = fields[2];
        line.time = fields[3];
        out.push_back(std::move(line));
        // end is a real position here, as a missing CR LF has already returned false.
        from = end + 2;
    }
    return true;
}

SoakAuditResult AuditSoakLog(const SoakAuditInput& input)
{
    SoakAuditResult result;
    std::vector<ReportLine> lines;
    std::vector<ReportLine> rows;
    std::size_t bad = 0;
    // After a bad line the audit goes on with the lines read before it, so further faults may
    // follow from the same cause.
    if (!ParseReportLines(input.logText, lines, &bad))
        result.faults.push_back("log line " + std::to_string(bad) + " is not IP, type, text and time ending in CR LF");
    if (!ParseReportLines(input.rowsText, rows, &bad))
        result.faults.push_back("alarm row " + std::to_string(bad) + " is not IP, type, text and time");
    if (rows.size() != lines.size())
        result.faults.push_back(std::to_string(rows.size()) + " alarm rows for " + std::to_string(lines.size()) +
                                " log lines");
    // Times are left out of the comparison. It ends at the first difference, because one missing
    // row would shift all later ones.
    for (std::size_t i = 0; i < rows.size() && i < lines.size(); ++i) {
        if (rows[i].ip != lines[i].ip || rows[i].typeName != lines[i].typeName || rows[i].text != lines[i].text) {
            result.faults.push_back("alarm row " + std::to_string(i + 1) + " differs from its log line");
            break;
        }
    }

    // The map points into lines, which must not change from here on.
    std::map<std::string, std::vector<const ReportLine*>> byIp;
    for (const ReportLine& line : lines)
        byIp[line.ip].push_back(&line);
    std::map<std::string, const UnitRecord*> units;
    for (const UnitRecord& unit : input.record.units)
        units[unit.ip] = &unit;
    for (const auto& [ip, unitLines] : byIp)
        if (!units.count(ip))
            result.faults.push_back(ip + ": lines for an address no unit has");
    // Units without lines are audited too: an answered alarm query with nothing logged is still a
    // fault.
    static const std::vector<const ReportLine*> kNoLines;
    for (const UnitRecord& unit : input.record.units) {
        const auto it = byIp.find(unit.ip);
        UnitAudit(unit, it == byIp.end() ? kNoLines : it->second, input.settledBeforeMs, result).Run();
    }
    return result;
}

}  // namespace vek::test
