#include "frames/RadioPairFlag.h"

#include <QRadioButton>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace vek {

BoundField RadioPairFlag(std::size_t offset, QRadioButton* nonZero, QRadioButton* zero, std::size_t width)
{
    if (!nonZero || !zero)
        throw std::invalid_argument("a radio pair needs both buttons");
    // A non-zero value other than 1 is the unit's own: it goes back as read
    // until the operator picks a button.
    auto keptAsRead = std::make_shared<bool>(false);
    for (QRadioButton* button : {nonZero, zero})
        QObject::connect(button, &QAbstractButton::toggled, button, [keptAsRead] { *keptAsRead = false; });
    return Coded(
        offset, width,
        [nonZero, zero, keptAsRead](std::span<const std::uint8_t> bytes) {
            const bool set = std::ranges::any_of(bytes, [](std::uint8_t b) { return b != 0; });
            // Least significant byte first, as every field of these blocks.
            const bool one = bytes[0] == 1 && std::ranges::all_of(bytes.subspan(1), [](std::uint8_t b) { return b == 0; });
            (set ? nonZero : zero)->setChecked(true);
            *keptAsRead = set && !one;
        },
        [nonZero, zero, keptAsRead](std::span<std::uint8_t> bytes) {
            if (*keptAsRead || (!nonZero->isChecked() && !zero->isChecked()))
                return;
            std::ranges::fill(bytes, std::uint8_t{0});
            bytes[0] = nonZero->isChecked() ? 1 : 0;
        })
        .Unknown([nonZero, zero, keptAsRead] {
            ClearRadio(nonZero);
            ClearRadio(zero);
            *keptAsRead = false;
        });
}

}  // namespace vek
