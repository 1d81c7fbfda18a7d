#include "support/soak/SoakPasses.h"

#include <algorithm>
#include <cstdio>

namespace vek::test {

namespace {

std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
    return buffer;
}

}  // namespace

std::vector<std::int64_t> MonitorPassStarts(const std::vector<std::int64_t>& firstUnitProbesMs)
{
    std::vector<std::int64_t> starts;
    for (const std::int64_t ms : firstUnitProbesMs)
        if (starts.empty() || ms - starts.back() > kPassGapMs)
            starts.push_back(ms);
    return starts;
}

SoakPasses MeasureSoakPasses(std::vector<std::int64_t> starts, std::int64_t warmUpEndMs, std::int64_t nowMs)
{
    SoakPasses p;
    p.starts = std::move(starts);
    for (std::size_t i = 0; i + 1 < p.starts.size(); ++i) {
        p.seconds.push_back((p.starts[i + 1] - p.starts[i]) / 1000.0 - kPassPauseSeconds);
        if (i > 0 && p.starts[i] >= warmUpEndMs)
            ++p.wholeAfterWarmUp;
    }
    if (!p.starts.empty())
        p.runningSeconds = std::max(0.0, (nowMs - p.starts.back()) / 1000.0 - kPassPauseSeconds);
    if (p.seconds.size() > 1)
        p.limitSeconds = kPassLimit * *std::min_element(p.seconds.begin() + 1, p.seconds.end());
    return p;
}

bool RunningPassPastLimit(const SoakPasses& passes) { return passes.runningSeconds > passes.limitSeconds; }

bool SoakPassesSettled(const SoakPasses& passes)
{
    return passes.wholeAfterWarmUp >= kPassesAfterWarmUp || RunningPassPastLimit(passes);
}

SoakPassCheck JudgeSoakPasses(const SoakPasses& passes)
{
    if (passes.wholeAfterWarmUp < kPassesAfterWarmUp) {
        if (RunningPassPastLimit(passes))
            return {false, Format("monitor pass: the pass under way had not ended after %.1f s (limit %.1f s), "
                                  "%.0f of %.0f whole passes after the warm-up",
                                  passes.runningSeconds, passes.limitSeconds, passes.wholeAfterWarmUp,
                                  kPassesAfterWarmUp)};
        return {false, Format("monitor pass: %.0f of %.0f whole passes after the warm-up, nothing to compare "
                              "(%.0f whole passes in all)",
                              passes.wholeAfterWarmUp, kPassesAfterWarmUp, static_cast<double>(passes.seconds.size()))};
    }
    const auto later = passes.seconds.begin() + 1;
    const double shortest = *std::min_element(later, passes.seconds.end());
    const double longest = *std::max_element(later, passes.seconds.end());
    return {longest <= passes.limitSeconds,
            Format("monitor pass after the first: shortest %.1f s, longest %.1f s (%.2fx, limit %.1fx)", shortest,
                   longest, shortest > 0 ? longest / shortest : 0, kPassLimit) +
                Format("; the first, every unit unknown: %.1f s", passes.seconds.front())};
}

}  // namespace vek::test
