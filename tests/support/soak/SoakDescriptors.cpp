/*
 * Judges samples of open descriptors and threads against a mark from start-up, giving a verdict
 * and a text with the figures. Without samples, neither check holds.
 */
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
    // Starting from 20 files and 6 pipes, a passing 22 files and 8 pipes is allowed, but a last
    // sample of 21 files fails.
    const bool holds = samples.back().files <= first.files && maxFiles <= first.files + kFilesInFlight &&
                       maxPipes <= first.pipes + kPipesInFlight;
    return {holds, text};
}

SoakDescriptorCheck JudgeSoakThreads(int mostWhileBuilt, const std::vector<int>& afterBuilt)
{
    if (afterBuilt.empty())
        return {false, "threads once every page was built: no sample"};
    // minmax_element returns iterators, which may be dereferenced only because the empty case has
    // returned above.
    const auto [least, most] = std::minmax_element(afterBuilt.begin(), afterBuilt.end());
    // Without a sample of the warm-up, the first one after it is the mark.
    const int mark = mostWhileBuilt > 0 ? mostWhileBuilt : afterBuilt.front();
    char text[256];
    std::snprintf(text, sizeof text,
                  "threads once every page was built: %d to %d, at most the %d seen while they were built", *least,
                  *most, mark);
    // With no warm-up sample, counts of 12, 11 and 13 give a mark of 12 and fail on the 13.
    return {*most <= mark, text};
}

}  // namespace vek::test
