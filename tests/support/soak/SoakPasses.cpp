/*
 * Turns the probe times of one unit into monitor passes, measures them, and tells when there are
 * enough to judge or the running one has taken too long.
 */
#include "support/soak/SoakPasses.h"

#include <algorithm>

namespace vek::test {

std::vector<std::int64_t> MonitorPassStarts(const std::vector<std::int64_t>& firstUnitProbesMs)
{
    std::vector<std::int64_t> starts;
    // Each time is compared with the pass's start, not with the probe before it, so a repeat soon
    // after opens no new pass.
    for (const std::int64_t ms : firstUnitProbesMs)
        if (starts.empty() || ms - starts.back() > kPassGapMs)
            starts.push_back(ms);
    return starts;
}

SoakPasses MeasureSoakPasses(std::vector<std::int64_t> starts, std::int64_t warmUpEndMs, std::int64_t nowMs)
{
    SoakPasses p;
    p.starts = std::move(starts);
    // A pass is whole only once the next has started, so three starts give two durations.
    for (std::size_t i = 0; i + 1 < p.starts.size(); ++i) {
        p.seconds.push_back((p.starts[i + 1] - p.starts[i]) / 1000.0 - kPassPauseSeconds);
        if (i > 0 && p.starts[i] >= warmUpEndMs)
            ++p.wholeAfterWarmUp;
    }
    if (!p.starts.empty())
        p.runningSeconds = std::max(0.0, (nowMs - p.starts.back()) / 1000.0 - kPassPauseSeconds);
    if (!p.seconds.empty())
        p.limitSeconds = kStuckPassFactor * *std::max_element(p.seconds.begin(), p.seconds.end());
    return p;
}

bool RunningPassPastLimit(const SoakPasses& passes) { return passes.runningSeconds > passes.limitSeconds; }

bool SoakPassesSettled(const SoakPasses& passes)
{
    return passes.wholeAfterWarmUp >= kPassesAfterWarmUp || RunningPassPastLimit(passes);
}

}  // namespace vek::test
