#include "support/soak/SoakPassFloor.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace vek::test {

namespace {

std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0, double e = 0)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d, e);
    return buffer;
}

// The wait of the unit's probe at index i of its probes, when unanswered.
int ProbeWaitMs(const UnitRecord& unit, std::size_t i, const MonitorWaits& waits)
{
    if (unit.firstGeneration)
        return waits.firstGenerationMs;
    if (unit.kind == kE1AdapterKind)
        return waits.e1AdapterMs;
    if (unit.kind == kQpskTransMuxKind)
        return waits.identityBlockMs;
    // The status read follows an answered identity probe at once; a repeat
    // follows only an unanswered one.
    if (unit.kind == kIpQamStatusKind && i > 0 && unit.probes[i - 1].Answered() &&
        unit.probes[i].ms - unit.probes[i - 1].ms <= kPassGapMs)
        return waits.identityBlockMs;
    return waits.identityMs;
}

struct UnitTally {
    bool answered = false;
    bool silenced = false;
};

}  // namespace

PassFloor MeasurePassFloor(const SoakRecord& record, std::int64_t fromMs, std::int64_t toMs, const MonitorWaits& waits)
{
    PassFloor floor;
    // The pause before the next pass: what is asked in it waits inside it.
    const std::int64_t pauseFromMs = toMs - waits.passPauseMs;
    long long timeoutMs = 0;
    for (const UnitRecord& unit : record.units) {
        UnitTally tally;
        const auto count = [&](const RequestEvent& e, int waitMs) {
            if (e.ms < fromMs || e.ms >= toMs)
                return;
            ++floor.requests;
            tally.answered = tally.answered || e.Answered();
            tally.silenced = tally.silenced || e.fate == RequestFate::Silenced;
            if (e.Answered())
                return;
            ++floor.unanswered;
            if (e.ms < pauseFromMs)
                timeoutMs += waitMs;
        };
        for (std::size_t i = 0; i < unit.probes.size(); ++i)
            count(unit.probes[i], ProbeWaitMs(unit, i, waits));
        for (const RequestEvent& e : unit.alarmQueries)
            count(e, waits.alarmMs);
        for (const RequestEvent& e : unit.typeProbes)
            count(e, waits.typeProbeMs);
        if (tally.silenced)
            ++floor.silent;
        else if (tally.answered)
            ++floor.answering;
    }
    const std::size_t nodes = record.units.size() + 1;  // the frequency point too
    floor.timeoutSeconds = static_cast<double>(timeoutMs) / 1000.0;
    floor.seconds = floor.timeoutSeconds + static_cast<double>(nodes) * waits.unitGapMs / 1000.0;
    return floor;
}

std::vector<PassFloor> MeasurePassFloors(const SoakRecord& record, const SoakPasses& passes, const MonitorWaits& waits)
{
    std::vector<PassFloor> floors;
    for (std::size_t i = 0; i < passes.seconds.size() && i + 1 < passes.starts.size(); ++i)
        floors.push_back(MeasurePassFloor(record, passes.starts[i], passes.starts[i + 1], waits));
    return floors;
}

std::vector<std::string> PassFloorLines(const SoakPasses& passes, const std::vector<PassFloor>& floors)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < passes.seconds.size() && i < floors.size(); ++i) {
        const PassFloor& f = floors[i];
        lines.push_back(Format("pass %.0f: %.1f s, floor %.1f s", static_cast<double>(i + 1), passes.seconds[i],
                               f.seconds) +
                        Format(" (%.3fx; %.1f s of timeouts): %.0f units answering, %.0f silent; ",
                               f.seconds > 0 ? passes.seconds[i] / f.seconds : 0, f.timeoutSeconds, f.answering,
                               f.silent) +
                        Format("%.0f of %.0f requests unanswered", f.unanswered, f.requests));
    }
    return lines;
}

SoakPassCheck JudgeSoakPasses(const SoakPasses& passes, const std::vector<PassFloor>& floors)
{
    if (passes.wholeAfterWarmUp < kPassesAfterWarmUp) {
        if (RunningPassPastLimit(passes))
            return {false, Format("monitor pass: the pass under way had not ended after %.1f s (limit %.1f s), "
                                  "%.0f of %.0f whole passes after the warm-up",
                                  passes.runningSeconds, passes.limitSeconds, passes.wholeAfterWarmUp,
                                  kPassesAfterWarmUp)};
        return {false, Format("monitor pass: %.0f of %.0f whole passes after the warm-up, nothing to judge "
                              "(%.0f whole passes in all)",
                              passes.wholeAfterWarmUp, kPassesAfterWarmUp, static_cast<double>(passes.seconds.size()))};
    }
    if (floors.size() < passes.seconds.size())
        return {false, Format("monitor pass: %.0f whole passes, the floors of %.0f", static_cast<double>(passes.seconds.size()),
                              static_cast<double>(floors.size()))};
    double worst = 0;
    std::size_t worstPass = 0;
    for (std::size_t i = 0; i < passes.seconds.size(); ++i) {
        // A pass that had nothing to wait for has no time to spare either.
        const double ratio = floors[i].seconds > 0 ? passes.seconds[i] / floors[i].seconds
                             : passes.seconds[i] > 0 ? std::numeric_limits<double>::infinity()
                                                     : 1;
        if (ratio > worst) {
            worst = ratio;
            worstPass = i;
        }
    }
    return {worst <= kPassFloorLimit,
            Format("monitor passes against their floors: %.0f whole, the furthest over pass %.0f, %.1f s against "
                   "%.1f s (%.3fx",
                   static_cast<double>(passes.seconds.size()), static_cast<double>(worstPass + 1),
                   passes.seconds[worstPass], floors[worstPass].seconds, worst) +
                Format(", limit %.2fx)", kPassFloorLimit)};
}

}  // namespace vek::test
