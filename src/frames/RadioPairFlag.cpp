#include "frames/RadioPairFlag.h"

#include <QRadioButton>

#include <algorithm>
#include <stdexcept>

namespace vek {

BoundField RadioPairFlag(std::size_t offset, QRadioButton* nonZero, QRadioButton* zero, std::size_t width)
{
    if (!nonZero || !zero)
        throw std::invalid_argument("a radio pair needs both buttons");
    return Coded(
        offset, width,
        [nonZero, zero](std::span<const std::uint8_t> bytes) {
            const bool set = std::ranges::any_of(bytes, [](std::uint8_t b) { return b != 0; });
            (set ? nonZero : zero)->setChecked(true);
        },
        [nonZero, zero](std::span<std::uint8_t> bytes) {
            if (!nonZero->isChecked() && !zero->isChecked())
                return;
            std::ranges::fill(bytes, std::uint8_t{0});
            // Least significant byte first, as every field of these blocks.
            bytes[0] = nonZero->isChecked() ? 1 : 0;
        })
        .Unknown([nonZero, zero] {
            ClearRadio(nonZero);
            ClearRadio(zero);
        });
}

}  // namespace vek
