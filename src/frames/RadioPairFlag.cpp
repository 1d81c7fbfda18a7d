#include "frames/RadioPairFlag.h"

#include "frames/RadioPairValue.h"

namespace vek {

BoundField RadioPairFlag(std::size_t offset, QRadioButton* nonZero, QRadioButton* zero, std::size_t width)
{
    // Any non-zero value shows on the non-zero button; one other than 1 is
    // the unit's own and goes back as read until the operator picks a button.
    return RadioPairRow(offset, width, RadioPairValue(nonZero, 1, zero, 0),
                        [nonZero](std::uint32_t) { return nonZero; });
}

BoundField RadioPairOneFlag(std::size_t offset, QRadioButton* one, QRadioButton* other, std::size_t width)
{
    // Only 1 shows on its button; any other value shows on the other and goes
    // back as read until the operator picks a button.
    return RadioPairRow(offset, width, RadioPairValue(one, 1, other, 0),
                        [other](std::uint32_t) { return other; });
}

}  // namespace vek
