#pragma once
// Whether a long run's open descriptors come back to what start-up left.
// Files (neither socket nor pipe) must be back at the start-up's count at the
// last sample, and no more than two above it at any other (one may be open
// for a moment). A ping started on the monitor's thread holds a pipe pair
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

}  // namespace vek::test
