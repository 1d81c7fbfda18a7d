#pragma once
// The samples a soak run's memory check compares. Pages build their controls
// when first opened, so the run opens every kind's page once (its warm-up)
// before it measures: the window starts at the sample that ends the warm-up,
// settles for two minutes (half the rest on a shorter run) and ends with the
// last sample.
//
//   const auto w = SoakMemoryWindow(times, pagesBuiltSeconds);
//   if (w) growth = samples[w->last].rss - samples[w->first].rss;
#include <cstddef>
#include <optional>
#include <vector>

namespace vek::test {

struct SoakSampleWindow {
    std::size_t first = 0;
    std::size_t last = 0;
};

inline constexpr double kSoakSettleSeconds = 120;

// sampleSeconds ascending. None when the pages were never all built, or no
// sample follows the one that ended the warm-up.
std::optional<SoakSampleWindow> SoakMemoryWindow(const std::vector<double>& sampleSeconds, double pagesBuiltSeconds,
                                                 double settleSeconds = kSoakSettleSeconds);

}  // namespace vek::test
