#pragma once
// The monitor's passes as the emulated head-end saw them, for a soak run
// that judges them. A pass begins with a probe of the first unit (a repeat
// close behind it folded in) and ends where the next begins, less the pause
// between passes. Each whole pass is judged against its own floor (see
// SoakPassFloor.h). The run goes on until two passes after the first have
// begun after its warm-up (every kind's page opened once) and ended, so the
// check always covers the pass that spans the warm-up and passes made while
// the pages poll; a run that ends with fewer fails. A pass under way for
// twice as long as the longest whole pass cannot be told from a stuck
// monitor: it ends the waiting and fails.
//
//   const SoakPasses p = MeasureSoakPasses(MonitorPassStarts(probeMs), warmUpEndMs, nowMs);
//   if (SoakPassesSettled(p)) ...                               // the run may end
//   const SoakPassCheck check = JudgeSoakPasses(p, floors);     // at its end
#include <cstdint>
#include <string>
#include <vector>

namespace vek::test {

inline constexpr std::int64_t kPassGapMs = 3000;  // probes of the first unit closer than this belong to one pass
inline constexpr double kPassPauseSeconds = 5;
inline constexpr double kStuckPassFactor = 2;     // a pass under way against the longest whole pass
inline constexpr int kPassesAfterWarmUp = 2;
inline constexpr double kLongestPassSeconds = 900;  // the limit while no pass has ended yet

// Wall-clock milliseconds of the first unit's probes, ascending.
std::vector<std::int64_t> MonitorPassStarts(const std::vector<std::int64_t>& firstUnitProbesMs);

struct SoakPasses {
    std::vector<std::int64_t> starts;
    std::vector<double> seconds;  // each whole pass, in order
    int wholeAfterWarmUp = 0;     // whole passes after the first that began at the warm-up's end or later
    double runningSeconds = 0;    // the pass under way at nowMs, at least (0: none)
    // How long the pass under way may run: kStuckPassFactor times the
    // longest whole pass, once there is one.
    double limitSeconds = kLongestPassSeconds;
};

SoakPasses MeasureSoakPasses(std::vector<std::int64_t> starts, std::int64_t warmUpEndMs, std::int64_t nowMs);

bool RunningPassPastLimit(const SoakPasses& passes);
// Enough whole passes to compare, or waiting longer cannot make the check hold.
bool SoakPassesSettled(const SoakPasses& passes);

struct SoakPassCheck {
    bool holds = false;
    std::string text;
};

}  // namespace vek::test
