/*
 * Picks the two samples between which memory growth is compared, by their times and not their
 * count.
 */
#include "support/soak/SoakWindow.h"

#include <algorithm>

namespace vek::test {

std::optional<SoakSampleWindow> SoakMemoryWindow(const std::vector<double>& sampleSeconds, double pagesBuiltSeconds,
                                                 double settleSeconds)
{
    const auto built = std::find_if(sampleSeconds.begin(), sampleSeconds.end(),
                                    [&](double s) { return s >= pagesBuiltSeconds; });
    if (built == sampleSeconds.end() || built + 1 == sampleSeconds.end())
        return std::nullopt;
    const double measured = sampleSeconds.back() - pagesBuiltSeconds;
    // Pages built at 100 s: a last sample at 700 s starts the window from 220 s, one at 200 s from
    // 150 s, half of the remaining 100 s.
    const double from = pagesBuiltSeconds + std::min(settleSeconds, measured / 2);
    auto first = std::find_if(built, sampleSeconds.end(), [&](double s) { return s >= from; });
    // Two samples at least: the window never shrinks to the last one alone.
    first = std::min(first, sampleSeconds.end() - 2);
    return SoakSampleWindow{static_cast<std::size_t>(first - sampleSeconds.begin()), sampleSeconds.size() - 1};
}

}  // namespace vek::test
