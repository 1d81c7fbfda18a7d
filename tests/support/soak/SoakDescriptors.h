#pragma once
// Whether a long run's threads and open descriptors stay within what start-up
// left. Qt's own thread pool ends a thread idle for half a minute, and the
// thread's event descriptor with it, and starts one again for the next
// picture: counts may drop below start-up's and come back, never go past it.
// Files (neither socket nor pipe) must be at most at the start-up's count at
// the last sample, and no more than two above it at any other (one may be
// open for a moment). A ping started on the monitor's thread holds a pipe pair
// for a moment, so pipes may stand one pair above the start-up's count at
// any sample, the last one too; a pair left behind by each ping soon goes
// past that.
#include <string>
#include <vector>

namespace vek::test {

inline constexpr int kPipesInFlight = 2;
inline constexpr int kFilesInFlight = 2;

struct DescriptorSample {
    int files = 0;  // neither sockets nor pipes
    int pipes = 0;
};

struct SoakDescriptorCheck {
    bool holds = false;
    std::string text;
};

// The samples from the end of start-up on, in order.
SoakDescriptorCheck JudgeSoakDescriptors(const std::vector<DescriptorSample>& samples);

// mostWhileBuilt: the most threads seen from the end of start-up until every
// kind's page was built (0 when no sample fell there); afterBuilt: the counts
// of the samples since, in order.
SoakDescriptorCheck JudgeSoakThreads(int mostWhileBuilt, const std::vector<int>& afterBuilt);

}  // namespace vek::test
