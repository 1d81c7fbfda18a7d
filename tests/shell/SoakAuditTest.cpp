// The soak run's comparison of the operation log with what the emulated
// units saw.
#include "support/soak/SoakAudit.h"
#include "support/soak/SoakDescriptors.h"
#include "support/soak/SoakPassFloor.h"
#include "support/soak/SoakPasses.h"
#include "support/soak/SoakWindow.h"

#include "shell/monitor/AlarmReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

using namespace vek;
using namespace vek::test;

namespace {

// The run's start on a whole second, so line times fall where the case says.
const std::int64_t kT0 =
    std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() *
    1000;

// Takes an absolute time in ms, so callers add kT0 to a case's offset themselves. ParseReportLines
// hands a line's time back in whole seconds, which is why the base has no milliseconds: otherwise
// the exact comparison with kT0 in MalformedLinesAreFaults would fail.
std::string TimeText(std::int64_t ms)
{
    return FormatReportTime(ReportClock::time_point(std::chrono::milliseconds(ms)));
}

// One line a case expects in the operation log, timed in ms from kT0. The default address is the
// one Audit gives its only unit; a case sets another address only to write a line that belongs to
// no unit.
struct Line {
    std::int64_t atMs;
    std::string text;
    std::string ip = "127.0.1.1";
};

// Joins the lines in the shape ParseReportLines accepts: address, type, text and time parted by
// tabs, with CR LF after each, the last included. No lines give an empty text. The order is kept
// as given, which RowsAndLinesMatchOneForOne relies on to build rows out of order.
std::string LogOf(const std::vector<Line>& lines)
{
    std::string out;
    for (const Line& l : lines)
        out += l.ip + "\tIPQAM\t" + l.text + "\t" + TimeText(kT0 + l.atMs) + "\r\n";
    return out;
}

// These three turn an offset into an absolute event, so probes and alarm queries in the tables
// already include kT0. Flaps and lines do not: Audit and LogOf add it later.
RequestEvent Answered(std::int64_t ms) { return {kT0 + ms, RequestFate::Answered}; }
RequestEvent Lost(std::int64_t ms) { return {kT0 + ms, RequestFate::RequestLost}; }
RequestEvent Silenced(std::int64_t ms) { return {kT0 + ms, RequestFate::Silenced}; }

struct AuditCase {
    const char* name;
    std::vector<RequestEvent> probes;
    std::vector<RequestEvent> alarmQueries;
    std::vector<FlapSpan> flaps;  // relative to kT0
    std::vector<Line> lines;
    bool holds;
    // The E1 adapter case alone sets this, to 17, because the wait before its Offline line
    // differs.
    int kind = 144;
};

// Runs the audit on a record of one unit. The log always comes from the case's lines while the
// rows come from the caller, so a test can let the two disagree.
SoakAuditResult Audit(const AuditCase& c, std::string rows)
{
    SoakAuditInput input;
    // The unit has alarm 5 and no other, so a line for alarm 6 has nothing in the record to stand
    // on. The last two lists are the flaps, filled below, and the kind probes, which no case here
    // uses.
    UnitRecord unit{"127.0.1.1", c.kind, false, {5}, c.probes, c.alarmQueries, {}, {}};
    // An end of 0 marks a silence that is still going on and must stay 0. With kT0 added it would
    // turn into a real end lying before the start: {55'000, 0} would become a span from kT0 +
    // 55'000 back to kT0.
    for (FlapSpan f : c.flaps)
        unit.flaps.push_back({kT0 + f.startMs, f.endMs ? kT0 + f.endMs : 0});
    input.record.units.push_back(unit);
    input.logText = LogOf(c.lines);
    input.rowsText = std::move(rows);
    // Far behind the latest event of the tables, which is at 180'000 ms, so no case depends on
    // where this limit falls.
    input.settledBeforeMs = kT0 + 1'000'000;
    return AuditSoakLog(input);
}

const std::string kAlarm5 = SoakAlarmText(5);

}  // namespace

TEST(SoakAudit, LogAgainstTheRecord)
{
    // In the first case the probes at 60'000 and 60'300 both go unanswered, so Offline at 60'300
    // is right; with an answer at 60'300 the same line is a fault. The E1 adapter's repeat leaves
    // at 63'000 and waits 3'000 ms, so its Offline at 66'200 comes just after 66'000, although the
    // silence itself ended at 63'500.
    const AuditCase cases[] = {
        {"online then offline after probe and repeat went unanswered",
         {Answered(0), Lost(60'000), Lost(60'300), Answered(120'000)},
         {},
         {},
         {{0, "Online"}, {60'300, "Offline"}, {120'000, "Online"}},
         true},
        {"offline with only one unanswered probe",
         {Answered(0), Lost(60'000), Answered(60'300)},
         {},
         {},
         {{0, "Online"}, {60'300, "Offline"}},
         false},
        {"unanswered probes from before the Online line do not count",
         {Lost(0), Lost(300), Answered(60'000), Answered(120'000)},
         {},
         {},
         {{60'000, "Online"}, {120'000, "Offline"}},
         false},
        {"two Online lines in a row", {Answered(0), Answered(60'000)}, {}, {}, {{0, "Online"}, {60'000, "Online"}}, false},
        {"a unit's first line is Offline", {Lost(0), Lost(300)}, {}, {}, {{300, "Offline"}}, false},
        {"an alarm reported once", {Answered(0)}, {Answered(100)}, {}, {{0, "Online"}, {100, kAlarm5}}, true},
        {"an alarm reported twice",
         {Answered(0)},
         {Answered(100), Answered(60'100)},
         {},
         {{0, "Online"}, {100, kAlarm5}, {60'100, kAlarm5}},
         false},
        {"an answered alarm reply never reported", {Answered(0)}, {Answered(100)}, {}, {{0, "Online"}}, false},
        {"an alarm the unit does not have",
         {Answered(0)},
         {Lost(100)},
         {},
         {{0, "Online"}, {100, SoakAlarmText(6)}},
         false},
        {"silenced through probe and repeat while online: Offline, then Online",
         {Answered(0), Silenced(60'000), Silenced(60'300), Answered(120'000), Answered(180'000)},
         {},
         {{50'000, 61'000}},
         {{0, "Online"}, {60'300, "Offline"}, {120'000, "Online"}},
         true},
        // Its probe waits 3 s for the reply: the line comes that much later.
        {"an E1 adapter silenced through probe and repeat: Offline once the repeat's wait is over",
         {Answered(0), Silenced(60'000), Silenced(63'000), Answered(120'000), Answered(180'000)},
         {},
         {{50'000, 63'500}},
         {{0, "Online"}, {66'200, "Offline"}, {120'000, "Online"}},
         true,
         17},
        {"silenced through probe and repeat while online, no Offline line",
         {Answered(0), Silenced(60'000), Silenced(60'300), Answered(120'000)},
         {},
         {{50'000, 61'000}},
         {{0, "Online"}},
         false},
        {"answering again after a silence without an Online line",
         {Answered(0), Silenced(60'000), Silenced(60'300), Answered(120'000), Answered(180'000)},
         {},
         {{50'000, 61'000}},
         {{0, "Online"}, {60'300, "Offline"}},
         false},
        {"silenced while offline needs no line",
         {Lost(0), Silenced(60'000), Silenced(60'300)},
         {},
         {{50'000, 61'000}},
         {},
         true},
        {"a line for an address no unit has", {Answered(0)}, {}, {}, {{0, "Online"}, {10, "Online", "127.0.9.9"}}, false},
    };
    for (const AuditCase& c : cases) {
        // Rows equal to the log keep the row comparison out of the verdict, so only the record
        // against the log decides.
        const SoakAuditResult result = Audit(c, LogOf(c.lines));
        EXPECT_EQ(result.Holds(), c.holds) << c.name << (result.faults.empty() ? "" : ": " + result.faults.front());
    }
}

TEST(SoakAudit, CountsTheLinesItChecked)
{
    // The silence begins at 55'000 and has no end. Both probes are recorded as lost rather than
    // silenced, yet the Offline line must be counted as one by silence: what counts is that it
    // falls within the span, not the fate of the probes.
    const AuditCase c{"", {Answered(0), Lost(60'000), Lost(60'300)}, {Answered(100)}, {{55'000, 0}},
                      {{0, "Online"}, {100, kAlarm5}, {60'300, "Offline"}}, true};
    const SoakAuditResult result = Audit(c, LogOf(c.lines));
    EXPECT_TRUE(result.Holds());
    EXPECT_EQ(result.onlineLines, 1);
    EXPECT_EQ(result.offlineLines, 1);
    EXPECT_EQ(result.alarmLines, 1);
    EXPECT_EQ(result.offlinesBySilence, 1);
}

TEST(SoakAudit, RowsAndLinesMatchOneForOne)
{
    const AuditCase c{"", {Answered(0)}, {Answered(100)}, {}, {{0, "Online"}, {100, kAlarm5}}, true};
    // The matching pair comes first. It shows that the record and the log agree, so the three
    // failures after it can only come from the rows.
    EXPECT_TRUE(Audit(c, LogOf(c.lines)).Holds());
    EXPECT_FALSE(Audit(c, LogOf({c.lines[0]})).Holds());                          // a row missing
    EXPECT_FALSE(Audit(c, LogOf({c.lines[1], c.lines[0]})).Holds());              // out of order
    EXPECT_FALSE(Audit(c, LogOf({c.lines[0], c.lines[1], c.lines[1]})).Holds());  // one row too many
}

TEST(SoakAudit, MalformedLinesAreFaults)
{
    std::vector<ReportLine> lines;
    std::size_t bad = 0;
    // The round trip of a good line: LogOf's shape goes in, and one line comes out with its time
    // in seconds.
    EXPECT_TRUE(ParseReportLines("127.0.1.1\tIPQAM\tOnline\t" + TimeText(kT0) + "\r\n", lines, &bad));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].seconds * 1000, kT0);
    // In turn: a line ended by LF alone, a line without its time, a time that cannot be read, and
    // a last line without its line end.
    for (const std::string& broken : std::vector<std::string>{
             "127.0.1.1\tIPQAM\tOnline\t" + TimeText(kT0) + "\n", "127.0.1.1\tIPQAM\tOnline\r\n",
          "127.0.1.1\tIPQAM\tOnline\tyesterday\r\n", "127.0.1.1\tIPQAM\tOnline\t" + TimeText(kT0)}) {
        EXPECT_FALSE(ParseReportLines(broken, lines, &bad)) << broken;
        // The variable is not reset between the texts, so a value that added up over calls would
        // fail from the second one on.
        EXPECT_EQ(bad, 1u);
    }
}

namespace {

// Samples every 10 s from 10 s to lastSeconds, and the one that ends the warm-up.
std::vector<double> SampleTimes(double lastSeconds, double warmUpEnd)
{
    std::vector<double> times;
    for (double t = 10; t <= lastSeconds; t += 10)
        times.push_back(t);
    // The extra sample lies off the 10 s grid in the cases below (185, or 1e9 for never), so it
    // duplicates no other. It is appended last and has to be sorted into place, since the window
    // is given as positions in time order.
    times.push_back(warmUpEnd);
    std::sort(times.begin(), times.end());
    return times;
}

}  // namespace

TEST(SoakMemoryWindow, BeginsOnlyOnceEveryPageWasBuilt)
{
    struct Case {
        const char* what;
        // The limit of the 10 s grid, not a sample itself: 245 gives 240 as the last one.
        double lastSample;
        double pagesBuilt;
        std::optional<std::pair<double, double>> window;  // the seconds of its first and last sample
    };
    // For one minute, the samples from 185 to 240 span 55 s; half of that ends at 212.5, so the
    // window begins at 220. Over ten minutes the settling no longer grows with the run: the window
    // begins at 310, not near the middle at 482. With only 185 and 190 both samples are kept, and
    // a single sample gives no window.
    const Case cases[] = {
        // A one-minute run after a three-minute warm-up: its first half settles.
        {"one minute", 245, 185, std::pair{220.0, 240.0}},
        {"ten minutes", 785, 185, std::pair{310.0, 780.0}},
        {"half a minute", 215, 185, std::pair{200.0, 210.0}},
        {"one sample after the warm-up", 195, 185, std::pair{185.0, 190.0}},
        {"nothing after the warm-up", 185, 185, std::nullopt},
        {"the pages never all built", 600, 1e9, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> times = SampleTimes(c.lastSample, c.pagesBuilt);
        const auto window = SoakMemoryWindow(times, c.pagesBuilt);
        ASSERT_EQ(window.has_value(), c.window.has_value());
        // Both are empty here, as the assertion above has shown, and there is nothing to
        // dereference.
        if (!window)
            continue;
        // The window holds indices into the sorted times, not seconds.
        EXPECT_EQ(times[window->first], c.window->first);
        EXPECT_EQ(times[window->last], c.window->second);
        EXPECT_GE(times[window->first], c.pagesBuilt) << "no page is built inside the window";
    }
}

TEST(SoakPasses, ARunJudgesTwoWholePassesAfterItsWarmUpOrFails)
{
    constexpr double kNever = 1e9;
    struct Case {
        const char* what;
        std::vector<double> probes;  // seconds of the first unit's probes
        double warmUpEnd;
        double end;
        // Settled and holding are separate answers: a run may be allowed to end because waiting
        // longer is pointless, and still fail.
        bool settled;  // the run may end
        bool holds;
    };
    // A pass runs from one first probe to the next, so 0, 141, 282, 423 make three, and the
    // warm-up's end at 100 leaves two whole ones after it. For the pass under way, 141 s less 5 s
    // of pause is 136 s and twice that is 272 s: 273 s is past it and 271 s is not. With no pass
    // finished, 901 s is enough to give up.
    const Case cases[] = {
        {"only the first pass whole", {0, 141}, 100, 200, false, false},
        {"one whole pass after the warm-up", {0, 141, 282}, 100, 300, false, false},
        {"two whole passes after it, alike", {0, 141, 282, 423}, 100, 430, true, true},
        {"passes of their own lengths", {0, 101, 224, 360}, 100, 370, true, true},
        {"a repeat belongs to its probe", {0, 1, 141, 142, 282, 283, 423}, 100, 430, true, true},
        {"a pass under way past twice the longest", {0, 141, 282}, 100, 282 + 5 + 273, true, false},
        {"a pass under way within twice the longest", {0, 141, 282}, 100, 282 + 5 + 271, false, false},
        {"no pass begun", {}, 100, 2000, false, false},
        {"no pass ends in the longest time", {0}, 100, 5 + 901, true, false},
        {"the warm-up never ended", {0, 141, 282, 423}, kNever, 430, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::int64_t> probes;
        for (const double s : c.probes)
            probes.push_back(kT0 + static_cast<std::int64_t>(s * 1000));
        // A warm-up that never ended is the largest value itself; adding kT0 to it would overflow.
        const std::int64_t warmUpEnd =
            c.warmUpEnd == kNever ? std::numeric_limits<std::int64_t>::max() : kT0 + static_cast<std::int64_t>(c.warmUpEnd * 1000);
        const SoakPasses passes =
            MeasureSoakPasses(MonitorPassStarts(probes), warmUpEnd, kT0 + static_cast<std::int64_t>(c.end * 1000));
        EXPECT_EQ(SoakPassesSettled(passes), c.settled);
        // Every pass right on its floor: only the count decides.
        std::vector<PassFloor> floors;
        // One floor for each measured pass, in the same order, because the judge gets them as two
        // parallel lists.
        for (const double s : passes.seconds)
            floors.push_back({.seconds = s});
        const SoakPassCheck check = JudgeSoakPasses(passes, floors);
        EXPECT_EQ(check.holds, c.holds) << check.text;
        // The text has to name its subject whether the check holds or not, since it is what a
        // failed run shows.
        EXPECT_NE(check.text.find("monitor pass"), std::string::npos) << check.text;
    }
}

TEST(SoakThreads, ThreadsMayEndWhenIdleButNeverPassTheWarmUpsCount)
{
    struct Case {
        const char* what;
        // Zero means that no sample was taken during the warm-up; the first sample after it then
        // sets the limit.
        int mostWhileBuilt;
        std::vector<int> afterBuilt;
        bool holds;
    };
    // With a limit of 11, falling to 3 and returning to 11 is fine, while a single 12 fails. No
    // samples at all is a failure too, not a pass by default.
    const Case cases[] = {
        {"steady", 11, {11, 11, 11}, true},
        {"the pool's idle threads end and come back", 11, {11, 3, 3, 11, 3}, true},
        {"a thread left behind", 11, {11, 11, 12}, false},
        {"a thread per selection", 11, {11, 12, 13, 14}, false},
        {"no warm-up sample: the first after it marks", 0, {11, 3, 11}, true},
        {"no warm-up sample, then one more", 0, {11, 12}, false},
        {"no sample after the warm-up", 11, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SoakDescriptorCheck check = JudgeSoakThreads(c.mostWhileBuilt, c.afterBuilt);
        EXPECT_EQ(check.holds, c.holds) << check.text;
        EXPECT_NE(check.text.find("threads"), std::string::npos) << check.text;
    }
}

TEST(SoakDescriptors, FilesHoldTheirCountAndPipesStayWithinAPingsPair)
{
    struct Case {
        const char* what;
        std::vector<DescriptorSample> samples;  // files, pipes
        bool holds;
    };
    // Files are judged by where they end: 16 in the middle passes, 16 at the end fails, and ending
    // at 7 is fine. Pipes may end one pair above the start, so 4 against 2 passes and 6 fails.
    const Case cases[] = {
        {"steady", {{15, 2}, {15, 2}, {15, 2}}, true},
        {"a ping's pair in flight at the last sample", {{15, 2}, {15, 2}, {15, 4}}, true},
        {"a ping's pair in flight between", {{15, 2}, {15, 4}, {15, 2}}, true},
        {"a file left open at the end", {{15, 2}, {15, 2}, {16, 2}}, false},
        {"a file open for a moment", {{15, 2}, {16, 2}, {15, 2}}, true},
        {"an idle pool thread's descriptor closed at the end", {{15, 2}, {7, 2}, {15, 2}, {7, 2}}, true},
        {"files left open one by one", {{15, 2}, {16, 2}, {17, 2}, {18, 2}, {18, 2}}, false},
        {"pipes left behind by pings", {{15, 2}, {15, 4}, {15, 6}}, false},
        {"no sample", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SoakDescriptorCheck check = JudgeSoakDescriptors(c.samples);
        EXPECT_EQ(check.holds, c.holds) << check.text;
        EXPECT_NE(check.text.find("file descriptors"), std::string::npos) << check.text;
    }
}
