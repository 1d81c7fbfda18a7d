/*
 * Judges a finished soak run: it turns the samples, the emulator's record and the logs into a
 * table, a list of checks and one verdict. WriteAutoSignIn belongs before the run, as it prepares
 * the folder vek starts in; PrintVerdict belongs after it. PrintVerdict takes its outcome by value
 * because it writes the pass times into the samples. Most checks are collected first and printed
 * together at the end, so one that fails does not keep the later ones from being judged.
 */
#include "SoakChecks.h"

#include "core/Registry.h"
#include "shell/app/OperatorFiles.h"
#include "shell/users/UserTable.h"
#include "support/soak/SoakAudit.h"
#include "support/soak/SoakDescriptors.h"
#include "support/soak/SoakMonitorWaits.h"
#include "support/soak/SoakPassFloor.h"
#include "support/soak/SoakPasses.h"
#include "support/soak/SoakWindow.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace vek::soak {

namespace {

constexpr double kStartUpSeconds = 20;     // threads and descriptors settle by then
// Growth allowed on top of the heap that new alarm rows account for.
constexpr double kMemorySlackMiB = 2;
constexpr double kUiLimitMs = 250;
constexpr long long kSettledMarginMs = 15'000;
// Further audit faults are only counted, not listed.
constexpr std::size_t kFaultsShown = 12;
constexpr int kSocketsInFlight = 2;
constexpr double kSampleSeconds = 10;

// The starts of the monitor's passes: the first unit's probes.
std::vector<std::int64_t> PassStarts(const test::SoakRecord& record)
{
    std::vector<std::int64_t> probes;
    // Without this test a record with no units would read the front of an empty vector; instead it
    // gives an empty list of probes.
    if (!record.units.empty())
        for (const test::RequestEvent& p : record.units.front().probes)
            probes.push_back(p.ms);
    return test::MonitorPassStarts(probes);
}

// Made in place (emplace_back): GCC's -O2 bounds check misreads a long
// literal moved out of a temporary line.
struct CheckLine {
    // With a constructor the type is no aggregate, so details cannot be given in the braces and
    // are added to the line afterwards.
    CheckLine(bool holds_, std::string_view text_) : holds(holds_), text(text_) {}
    bool holds;
    std::string text;
    std::vector<std::string> details;  // printed beneath it
};

void PrintCheck(const CheckLine& c)
{
    std::printf("  [%s] %s\n", c.holds ? " ok " : "FAIL", c.text.c_str());
    for (const std::string& d : c.details)
        std::printf("      %s\n", d.c_str());
}

// Every value travels as a double, counts included, so a format must use %f conversions such as
// %.0f and never %d. Values the format does not name are ignored, and text past 255 characters is
// cut.
std::string Format(const char* format, double a, double b = 0, double c = 0)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

}  // namespace

// The caller runs this before it starts vek in the folder, and gives up the run when it returns
// false.
bool WriteAutoSignIn(const std::string& folder)
{
    UserTable users;
    users.setDefaultUser();
    users.autoSignIn = 1;
    return ReplaceFile(QDir(QString::fromStdString(folder)).filePath(UserTable::kFileName), UserTableToFile(users));
}

bool PrintVerdict(SoakOutcome outcome)
{
    test::SoakRecord record;
    // A record that parses but names no unit counts as not read. The run is still judged, and this
    // result becomes a check of its own further down.
    const bool recordRead = test::ParseSoakRecord(outcome.recordText, record) && !record.units.empty();

    // Each sample's pass time: the last whole pass that ended before it.
    const test::SoakPasses measured = test::MeasureSoakPasses(PassStarts(record), outcome.pagesBuiltWallMs, outcome.endWallMs);
    const std::vector<std::int64_t>& starts = measured.starts;
    const std::vector<double>& passes = measured.seconds;
    // Sample times count from the run's start, so the start is worked out backwards, taking the
    // last sample as the end. With an end at 1,000,000 ms and a last sample at 600 s, the run
    // began at 400,000 ms and a sample at 30 s falls at 430,000 ms.
    const long long runStartMs = outcome.endWallMs - static_cast<long long>(
                                     outcome.samples.empty() ? 0 : outcome.samples.back().seconds * 1000);
    for (Sample& s : outcome.samples) {
        const long long at = runStartMs + static_cast<long long>(s.seconds * 1000);
        // Pass i ends where pass i + 1 starts. The loop goes on after a match, so the latest
        // finished pass wins: with starts at 0, 100 and 220 s, a sample at 150 s gets the first
        // pass and one at 230 s the second. A sample before the first end keeps the value it came
        // with.
        for (std::size_t i = 0; i + 1 < starts.size(); ++i)
            if (starts[i + 1] <= at)
                s.passSeconds = passes[i];
    }

    std::printf("\n  %7s %10s %10s %8s %5s %8s %9s %9s %6s %9s %6s %6s\n", "time s", "rss MiB", "heap MiB", "threads",
                "fds", "sockets", "UI ms", "UI-CPUq", "pages", "pass s", "rows", "lines");
    for (const Sample& s : outcome.samples)
        std::printf("  %7.0f %10.1f %10.1f %8d %5d %8d %9.1f %9.1f %6d %9.1f %6ld %6ld\n", s.seconds,
                    s.residentKiB / 1024.0, s.heapBytes / 1048576.0, s.threads, s.fds, s.sockets, s.uiWaitMs,
                    s.uiWaitLessCpuQueueMs, s.selections, s.passSeconds, s.rows, s.logLines);
    // A star marks the passes begun after the warm-up.
    std::printf("  monitor passes (s):");
    for (std::size_t i = 0; i < passes.size(); ++i)
        std::printf(" %.1f%s", passes[i], starts[i] >= outcome.pagesBuiltWallMs ? "*" : "");
    if (measured.runningSeconds > 0)
        std::printf(", one under way for %.1f", measured.runningSeconds);
    std::printf("\n");
    // Each pass against what its unanswered requests and gaps had to cost.
    const std::vector<test::PassFloor> floors = test::MeasurePassFloors(record, measured, test::WaitsOfTheMonitor());
    for (const std::string& line : test::PassFloorLines(measured, floors))
        std::printf("    %s\n", line.c_str());
    std::printf("\n");

    std::vector<CheckLine> checks;
    checks.push_back({outcome.vekExitedCleanly, "vek ran to the end and closed"});

    if (!outcome.samples.empty()) {
        const double endSeconds = outcome.samples.back().seconds;
        // Memory from minute 2 after every page was built (the middle of a
        // shorter window) to the end: a page built inside the window would
        // count its controls as growth.
        std::vector<double> times;
        for (const Sample& s : outcome.samples)
            times.push_back(s.seconds);
        // The window holds indexes into times, which has one entry for each sample in the same
        // order, so they serve for the samples too.
        if (const auto window = test::SoakMemoryWindow(times, outcome.pagesBuiltSeconds)) {
            const Sample& first = outcome.samples[window->first];
            const Sample& last = outcome.samples[window->last];
            // Each new alarm row is allowed the heap measured for one row: 2048 rows of 512 bytes
            // add 1 MiB to the slack, 3 MiB in all. Fewer rows at the end than at the start lower
            // the allowance.
            const double rowsMiB = (last.rows - first.rows) * static_cast<double>(outcome.rowBytes) / 1048576.0;
            const double allowed = kMemorySlackMiB + rowsMiB;
            const double rssGrowth = (last.residentKiB - first.residentKiB) / 1024.0;
            // The heap figures are unsigned, so they become doubles before the subtraction;
            // otherwise a heap that shrank would wrap round to an enormous growth.
            const double heapGrowth =
                (static_cast<double>(last.heapBytes) - static_cast<double>(first.heapBytes)) / 1048576.0;
            checks.push_back({rssGrowth <= allowed,
                              Format("resident growth from %.0f s: %.2f MiB (allowed %.2f: 2 + new rows)",
                                     first.seconds, rssGrowth, allowed)});
            checks.push_back({heapGrowth <= allowed, Format("heap growth from %.0f s: %.2f MiB (allowed %.2f)",
                                                            first.seconds, heapGrowth, allowed)});
            std::printf("  (%ld new rows at %llu bytes each)\n", last.rows - first.rows, outcome.rowBytes);
        } else {
            checks.push_back({false, "memory: no two samples after every kind's page was built"});
        }

        int mostThreadsWhileBuilding = 0, maxSockets = 0;
        std::vector<int> threadsAfterBuilt;
        std::vector<test::DescriptorSample> descriptors;
        // A page builds its controls when first opened: the operator's wait,
        // shown, but not what the check is about. The sample that ends the
        // warm-up holds the last build's wait.
        double longestUi = 0, longestRawUi = 0, longestWhileBuilding = 0;
        // If the run never told when the pages were built, pagesBuiltSeconds stays at 1e9 and
        // every sample counts as taken while building.
        for (const Sample& s : outcome.samples) {
            // Half a sample interval is added so that the sample closing the warm-up still belongs
            // to it: with the pages built at 60 s, one at 62 s counts as building and one at 72 s
            // does not. The thread count below splits at 60 s exactly.
            if (s.seconds < outcome.pagesBuiltSeconds + kSampleSeconds / 2) {
                longestWhileBuilding = std::max(longestWhileBuilding, s.uiWaitMs);
            } else {
                longestUi = std::max(longestUi, s.uiWaitLessCpuQueueMs);
                // The two maxima are taken separately and may come from different samples.
                longestRawUi = std::max(longestRawUi, s.uiWaitMs);
            }
            // This stands after the UI waits on purpose: start-up samples count for those, but not
            // for threads, descriptors or sockets.
            if (s.seconds < kStartUpSeconds)
                continue;
            // Opening every kind's page starts and ends the pages' workers:
            // once that is over, the count never goes past what it reached.
            if (s.seconds >= outcome.pagesBuiltSeconds)
                threadsAfterBuilt.push_back(s.threads);
            else
                mostThreadsWhileBuilding = std::max(mostThreadsWhileBuilding, s.threads);
            // Sockets are left out here, as they have a limit of their own below.
            descriptors.push_back({s.fds, s.pipes});
            maxSockets = std::max(maxSockets, s.sockets);
        }
        const test::SoakDescriptorCheck threads = test::JudgeSoakThreads(mostThreadsWhileBuilding, threadsAfterBuilt);
        checks.emplace_back(threads.holds, threads.text);
        const test::SoakDescriptorCheck fds = test::JudgeSoakDescriptors(descriptors);
        checks.emplace_back(fds.holds, fds.text);
        // Five second chances, for example, would allow seven sockets: those five and the two in
        // flight.
        const int secondChances = test::SecondChancesWaitingAtMost();
        checks.push_back({maxSockets <= secondChances + kSocketsInFlight,
                          Format("sockets after start-up: at most %.0f (second chances waiting, at most the retry wait "
                                 "over a probe's: %.0f; the probe and a page's request in flight: %.0f)",
                                 maxSockets, secondChances, kSocketsInFlight)});
        // On a machine busy with other work the UI thread also waits for a
        // CPU; that time is shown but not held against vek.
        if (outcome.pagesBuiltSeconds + kSampleSeconds / 2 >= endSeconds)
            std::printf("  (pages still being built at the end: UI waits not checked)\n");
        else
            checks.push_back({longestUi <= kUiLimitMs,
                              Format("longest UI wait once the pages were built, less waiting for a CPU: %.1f ms "
                                     "(limit %.0f; %.1f ms as measured)",
                                     longestUi, kUiLimitMs, longestRawUi)});
        std::printf("  (longest UI wait while every kind's page was first built: %.1f ms)\n", longestWhileBuilding);
    } else {
        // A run that gave no samples fails here instead of passing because nothing was measured.
        checks.push_back({false, "no samples"});
    }

    // Passes are judged outside the branch above, since their starts come from the emulator's
    // record and not from the samples.
    const test::SoakPassCheck passCheck = test::JudgeSoakPasses(measured, floors);
    checks.emplace_back(passCheck.holds, passCheck.text);

    checks.emplace_back(recordRead, "the emulator's record was read");
    // The last argument is a time 15 s before the run's end: an end at 600,000 ms gives 585,000
    // ms.
    test::SoakAuditInput input{record, outcome.logText, outcome.rowsText, outcome.endWallMs - kSettledMarginMs};
    const test::SoakAuditResult audit = test::AuditSoakLog(input);
    // Format takes only three values, so the last two counts are appended as text.
    checks.push_back({audit.Holds(),
                      Format("log against the record: %.0f Online, %.0f Offline, %.0f alarm lines", audit.onlineLines,
                             audit.offlineLines, audit.alarmLines) +
                          " (" + std::to_string(audit.offlinesBySilence) + " Offline while silenced, " +
                          std::to_string(audit.faults.size()) + " faults)"});
    // Beneath its line, where a failure is read.
    for (std::size_t i = 0; i < audit.faults.size() && i < kFaultsShown; ++i)
        checks.back().details.push_back(audit.faults[i]);
    // With 15 faults, 12 are listed and this adds "and 3 more". The details go to the last line of
    // checks, so no other check may be added before this is done.
    if (audit.faults.size() > kFaultsShown)
        checks.back().details.push_back("and " + std::to_string(audit.faults.size() - kFaultsShown) + " more");
    checks.emplace_back(outcome.treeUnchanged, "the tree file is unchanged by the run");

    // Each line is printed before its result is joined in, so every check appears even after one
    // has failed.
    bool holds = true;
    for (const CheckLine& c : checks) {
        PrintCheck(c);
        holds = holds && c.holds;
    }
    const int failed = static_cast<int>(std::count_if(checks.begin(), checks.end(), [](const CheckLine& c) { return !c.holds; }));
    std::printf("\nverdict: %s (%d of %zu checks hold)\n", holds ? "PASS" : "FAIL",
                static_cast<int>(checks.size()) - failed, checks.size());
    // The caller turns this into the exit status, 0 for true and 1 for false.
    return holds;
}

}  // namespace vek::soak
