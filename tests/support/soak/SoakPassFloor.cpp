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

// The most one visit of the monitor can wait for the unit: its probe and
// repeat, its status read, its kind probe and its alarm query. More than that
// in a pass came from the unit's page while it was on screen.
int LongestVisitMs(const UnitRecord& unit, const MonitorWaits& waits)
{
    int probe = waits.identityMs;
    int extra = waits.identityBlockMs + waits.typeProbeMs;
    if (unit.firstGeneration) {
        probe = waits.firstGenerationMs;
        extra = waits.typeProbeMs;
    } else if (unit.kind == kE1AdapterKind) {
        probe = waits.e1AdapterMs;
        extra = 0;
    } else if (unit.kind == kQpskTransMuxKind) {
        probe = waits.identityBlockMs;
        extra = 0;
    }
    return 2 * probe + extra + waits.alarmMs;
}

}  // namespace

PassFloor MeasurePassFloor(const SoakRecord& record, std::int64_t fromMs, std::int64_t toMs, const MonitorWaits& waits)
{
    PassFloor floor;
    // The pause before the next pass: what is asked in it waits inside it.
    const std::int64_t pauseFromMs = toMs - waits.passPauseMs;
    long long timeoutMs = 0;
    for (const UnitRecord& unit : record.units) {
        bool heard = false, answered = false, silenced = false;
        int unitMs = 0;
        const auto count = [&](const RequestEvent& e, int waitMs) {
            if (e.ms < fromMs || e.ms >= toMs)
                return;
            heard = true;
            ++floor.requests;
            answered = answered || e.Answered();
            silenced = silenced || e.fate == RequestFate::Silenced;
            if (e.Answered())
                return;
            ++floor.unanswered;
            if (e.ms < pauseFromMs)
                unitMs += waitMs;
        };
        for (std::size_t i = 0; i < unit.probes.size(); ++i)
            count(unit.probes[i], ProbeWaitMs(unit, i, waits));
        for (const RequestEvent& e : unit.alarmQueries)
            count(e, waits.alarmMs);
        for (const RequestEvent& e : unit.typeProbes)
            count(e, waits.typeProbeMs);
        // A first-generation unit that heard nothing was asked where no
        // emulated unit listens (the encoder's probe port): it waited too.
        if (!heard && unit.firstGeneration) {
            ++floor.unheard;
            ++floor.requests;
            ++floor.unanswered;
            unitMs = waits.firstGenerationMs;
        }
        timeoutMs += std::min(unitMs, LongestVisitMs(unit, waits));
        if (silenced)
            ++floor.silent;
        else if (answered)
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
                        Format(" (%.3fx; %.1f s of timeouts): %.0f units answering, %.0f silent, %.0f unheard; ",
                               f.seconds > 0 ? passes.seconds[i] / f.seconds : 0, f.timeoutSeconds, f.answering,
                               f.silent, f.unheard) +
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
