#pragma once
// The monitor's passes as the emulated head-end saw them, for a soak run
// that compares them. A pass begins with a probe of the first unit (a repeat
// close behind it folded in) and ends where the next begins, less the pause
// between passes. The first pass is left out: it finds every unit unknown,
// so no unit that was online gets its missed probe repeated and no unit that
// stays silent is asked for its alarms, and it is shorter by as much as a
// quarter. Every later pass must come within kPassLimit of the shortest of
// them. The run goes on until two of them have begun after its warm-up (every
// kind's page opened once), so the comparison always covers the pass that
// spans the warm-up and passes made while the pages poll; a run that ends
// with fewer cannot compare and fails. A pass under way that is already past
// the limit ends the waiting: it fails whenever it ends.
//
//   const SoakPasses p = MeasureSoakPasses(MonitorPassStarts(probeMs), warmUpEndMs, nowMs);
//   if (SoakPassesSettled(p)) ...                    // the run may end
//   const SoakPassCheck check = JudgeSoakPasses(p);  // at its end
#include <cstdint>
#include <string>
#include <vector>

namespace vek::test {

inline constexpr std::int64_t kPassGapMs = 3000;  // probes of the first unit closer than this belong to one pass
inline constexpr double kPassPauseSeconds = 5;
inline constexpr double kPassLimit = 1.2;        // the longest pass after the first against the shortest
inline constexpr int kPassesAfterWarmUp = 2;
inline constexpr double kLongestPassSeconds = 900;  // the limit while no pass has ended yet

// Wall-clock milliseconds of the first unit's probes, ascending.
std::vector<std::int64_t> MonitorPassStarts(const std::vector<std::int64_t>& firstUnitProbesMs);

struct SoakPasses {
    std::vector<std::int64_t> starts;
    std::vector<double> seconds;  // each whole pass, in order
    int wholeAfterWarmUp = 0;     // whole passes after the first that began at the warm-up's end or later
    double runningSeconds = 0;    // the pass under way at nowMs, at least (0: none)
    // kPassLimit times the shortest whole pass after the first, once there is one.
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

SoakPassCheck JudgeSoakPasses(const SoakPasses& passes);

}  // namespace vek::test
