#include "support/soak/SoakDescriptors.h"

#include <algorithm>
#include <cstdio>

namespace vek::test {

SoakDescriptorCheck JudgeSoakDescriptors(const std::vector<DescriptorSample>& samples)
{
    if (samples.empty())
        return {false, "file descriptors after start-up: no sample"};
    const DescriptorSample& first = samples.front();
    int maxFiles = first.files, maxPipes = first.pipes;
    for (const DescriptorSample& s : samples) {
        maxFiles = std::max(maxFiles, s.files);
        maxPipes = std::max(maxPipes, s.pipes);
    }
    char text[256];
    std::snprintf(text, sizeof text,
                  "file descriptors after start-up: %d at first, %d at the end, at most %d; pipes %d at first, at most %d "
                  "(a ping's pair in flight: %d)",
                  first.files, samples.back().files, maxFiles, first.pipes, maxPipes, kPipesInFlight);
    const bool holds = samples.back().files == first.files && maxFiles <= first.files + kFilesInFlight &&
                       maxPipes <= first.pipes + kPipesInFlight;
    return {holds, text};
}

}  // namespace vek::test
