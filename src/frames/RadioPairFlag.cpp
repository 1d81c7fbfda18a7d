#include "frames/RadioPairFlag.h"

#include <QRadioButton>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace vek {

namespace {

// Least significant byte first, as every field of these blocks.
bool IsOne(std::span<const std::uint8_t> bytes)
{
    return bytes[0] == 1 && std::ranges::all_of(bytes.subspan(1), [](std::uint8_t b) { return b == 0; });
}

bool IsZero(std::span<const std::uint8_t> bytes)
{
    return std::ranges::all_of(bytes, [](std::uint8_t b) { return b == 0; });
}

// first stands for 1 (onlyOne) or for any non-zero value; second for the rest.
BoundField RadioPair(std::size_t offset, QRadioButton* first, QRadioButton* second, std::size_t width, bool onlyOne)
{
    if (!first || !second)
        throw std::invalid_argument("a radio pair needs both buttons");
    // A value other than 1 and 0 is the unit's own: it goes back as read
    // until the operator picks a button.
    auto keptAsRead = std::make_shared<bool>(false);
    for (QRadioButton* button : {first, second})
        QObject::connect(button, &QAbstractButton::toggled, button, [keptAsRead] { *keptAsRead = false; });
    return Coded(
        offset, width,
        [first, second, keptAsRead, onlyOne](std::span<const std::uint8_t> bytes) {
            const bool one = IsOne(bytes);
            const bool zero = IsZero(bytes);
            ((onlyOne ? one : !zero) ? first : second)->setChecked(true);
            *keptAsRead = !one && !zero;
        },
        [first, second, keptAsRead](std::span<std::uint8_t> bytes) {
            if (*keptAsRead || (!first->isChecked() && !second->isChecked()))
                return;
            std::ranges::fill(bytes, std::uint8_t{0});
            bytes[0] = first->isChecked() ? 1 : 0;
        })
        .Unknown([first, second, keptAsRead] {
            ClearRadio(first);
            ClearRadio(second);
            *keptAsRead = false;
        });
}

}  // namespace

BoundField RadioPairFlag(std::size_t offset, QRadioButton* nonZero, QRadioButton* zero, std::size_t width)
{
    return RadioPair(offset, nonZero, zero, width, false);
}

BoundField RadioPairOneFlag(std::size_t offset, QRadioButton* one, QRadioButton* other, std::size_t width)
{
    return RadioPair(offset, one, other, width, true);
}

}  // namespace vek
