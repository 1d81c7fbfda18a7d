/*
 * Keeps a unit's value behind two radio buttons and gives back either that value or the checked
 * button's own. Show stores what was read, a click or a check made from elsewhere drops it, and
 * Value prefers it over the check state. Copies of a RadioPairValue share one State, which is how
 * the read, write and unknown handlers of a block row work on the same pair.
 */
#include "frames/RadioPairValue.h"

#include <QRadioButton>

#include <stdexcept>

namespace vek {

struct RadioPairValue::State {
    QRadioButton* first = nullptr;
    QRadioButton* second = nullptr;
    std::uint32_t firstValue = 0;
    std::uint32_t secondValue = 0;
    std::optional<std::uint32_t> asRead;  // the unit's value, kept until a button is picked
    bool showing = false;
};

RadioPairValue::RadioPairValue(QRadioButton* first, std::uint32_t firstValue, QRadioButton* second,
                               std::uint32_t secondValue)
    : state_(std::make_shared<State>())
{
    if (!first || !second)
        throw std::invalid_argument("a radio pair needs both buttons");
    state_->first = first;
    state_->second = second;
    state_->firstValue = firstValue;
    state_->secondValue = secondValue;
    // A click picks a button even when it was already checked for a value it
    // does not stand for; a button checked from elsewhere picks it too.
    const std::weak_ptr<State> weak = state_;
    // The connections hold only a weak pointer, so they do not keep the state alive and do nothing
    // once the last copy of the pair is gone.
    for (QRadioButton* button : {first, second}) {
        QObject::connect(button, &QAbstractButton::clicked, button, [weak] {
            if (const auto s = weak.lock())
                s->asRead.reset();
        });
        QObject::connect(button, &QAbstractButton::toggled, button, [weak](bool on) {
            if (const auto s = weak.lock(); s && on && !s->showing)
                s->asRead.reset();
        });
    }
}

void RadioPairValue::Show(std::uint32_t value, QRadioButton* shown)
{
    State& s = *state_;
    // setChecked emits toggled; the flag keeps the handler from taking that for a pick.
    s.showing = true;
    if (value == s.firstValue)
        shown = s.first;
    else if (value == s.secondValue)
        shown = s.second;
    else if (!shown)
        shown = s.second;
    shown->setChecked(true);
    s.showing = false;
    s.asRead = value;
}

void RadioPairValue::ShowUnknown()
{
    State& s = *state_;
    s.showing = true;
    ClearRadio(s.first);
    ClearRadio(s.second);
    s.showing = false;
    s.asRead.reset();
}

std::optional<std::uint32_t> RadioPairValue::Value() const
{
    const State& s = *state_;
    // With 1 and 0 as the pair's values, a 2 that was read comes back as 2 here, whichever button
    // is checked.
    if (s.asRead)
        return s.asRead;
    if (s.first->isChecked())
        return s.firstValue;
    if (s.second->isChecked())
        return s.secondValue;
    return std::nullopt;
}

QRadioButton* RadioPairValue::First() const { return state_->first; }
QRadioButton* RadioPairValue::Second() const { return state_->second; }

BoundField RadioPairRow(std::size_t offset, std::size_t width, RadioPairValue pair, ShownFor shownFor)
{
    if (width < 1 || width > 4)
        throw std::invalid_argument("a radio pair's field is 1 to 4 bytes");
    return Coded(
               offset, width,
               [pair, shownFor](std::span<const std::uint8_t> bytes) mutable {
                   std::uint32_t value = 0;
                   // Runs from the last byte down: bytes 34 12 give 0x12 first, then 0x1234.
                   for (std::size_t i = bytes.size(); i-- > 0;)
                       value = value << 8 | bytes[i];
                   pair.Show(value, shownFor ? shownFor(value) : nullptr);
               },
               [pair](std::span<std::uint8_t> bytes) {
                   const std::optional<std::uint32_t> value = pair.Value();
                   // Nothing read and nothing picked leaves the bytes as the caller passed them.
                   if (!value)
                       return;
                   for (std::size_t i = 0; i < bytes.size(); ++i)
                       bytes[i] = static_cast<std::uint8_t>(*value >> (8 * i));
               })
        .Unknown([pair]() mutable { pair.ShowUnknown(); });
}

}  // namespace vek
