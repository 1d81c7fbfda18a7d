/*
 * Ties a group of radio buttons to a number field of a block, each button standing for one code.
 * Showing the block checks the button of the code found, and building writes the checked button's
 * code back. A flag shared by the callbacks and the toggled connections keeps a field with an
 * unknown code unchanged until a button is picked.
 */
#include "frames/RadioCodes.h"

#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace vek {

namespace {

// Lowest byte first: the loop runs from the last byte down, so 34 12 gives 0x1234.
std::int64_t RadioCodesFieldValue(std::span<const std::uint8_t> bytes)
{
    std::uint64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;)
        value = value << 8 | bytes[i];
    return static_cast<std::int64_t>(value);
}

}  // namespace

RadioCodesRow::RadioCodesRow(std::size_t offset, std::size_t width, std::vector<RadioCode> choices)
    : offset_(offset), width_(width), choices_(std::move(choices))
{
    // Null buttons are refused here because the callbacks use the buttons unchecked.
    if (choices_.empty() || std::ranges::any_of(choices_, [](const RadioCode& c) { return !c.button; }))
        throw std::invalid_argument("a radio choice needs its buttons");
}

RadioCodesRow& RadioCodesRow::OrElse(QRadioButton* button)
{
    orElse_ = button;
    return *this;
}

RadioCodesRow::operator BoundField() const
{
    // Whether the group shows the field; cleared on show of an unknown code,
    // set again by the operator's pick.
    auto shown = std::make_shared<bool>(false);
    // Only switching on sets the flag; a button going off leaves it as it is.
    for (const RadioCode& c : choices_)
        QObject::connect(c.button, &QRadioButton::toggled, c.button, [shown](bool on) { *shown = *shown || on; });
    return Coded(
        offset_, width_,
        [choices = choices_, orElse = orElse_, shown](std::span<const std::uint8_t> bytes) {
            const std::int64_t value = RadioCodesFieldValue(bytes);
            const auto mine = std::ranges::find_if(choices, [value](const RadioCode& c) { return c.code == value; });
            // Without a match or a fallback the buttons keep their state, and the cleared flag
            // stops build from writing a stale choice.
            QRadioButton* button = mine != choices.end() ? mine->button : orElse;
            if (button) {
                const QSignalBlocker quiet(button);
                button->setChecked(true);
            }
            *shown = button != nullptr;
        },
        [choices = choices_, shown](std::span<std::uint8_t> bytes) {
            // A fallback button that is not among the choices is not found here, so the field's
            // bytes stay as read.
            const auto checked = std::ranges::find_if(choices, [](const RadioCode& c) { return c.button->isChecked(); });
            if (!*shown || checked == choices.end())
                return;
            // Written lowest byte first, as it is read: 0x1234 becomes 34 12, and bits beyond the
            // field's width are dropped.
            auto value = static_cast<std::uint64_t>(checked->code);
            for (std::uint8_t& b : bytes) {
                b = static_cast<std::uint8_t>(value);
                value >>= 8;
            }
        });
}

}  // namespace vek
