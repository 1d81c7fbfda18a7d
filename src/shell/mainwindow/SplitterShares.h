#pragma once
// The two parts of a splitter that a fit shares out again: their sizes and
// the room they share; none while the splitter holds other than two parts or
// has no room yet.
//
//     const std::optional<SplitterShares> shares = SharesOf(split_);
//     if (!shares)
//         return;
#include <QSplitter>

#include <optional>

namespace vek {

struct SplitterShares {
    int first = 0;
    int second = 0;
    int total = 0;
};

inline std::optional<SplitterShares> SharesOf(const QSplitter& split)
{
    const QList<int> sizes = split.sizes();
    if (sizes.size() != 2 || sizes[0] + sizes[1] <= 0)
        return std::nullopt;
    return SplitterShares{sizes[0], sizes[1], sizes[0] + sizes[1]};
}

}  // namespace vek
