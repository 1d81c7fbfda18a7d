#pragma once
// Two radio buttons, each standing for one value of a unit's field (as a rule
// 1 and 0). A value the unit gave that neither stands for is shown on the
// button the page names for it and goes back as read until the operator
// clicks a button; a clicked button writes its own value.
//
//   RadioPairValue sdt(RadioButton91, 1, RadioButton92, 0);
//   sdt.Show(reply[4]);                         // 2: "Disable" checked, 2 kept
//   if (const auto v = sdt.Value()) send(*v);    // 2 while untouched
//
// In a block, RadioPairRow shows and writes the field (least significant
// byte first):
//
//   RadioPairRow(13, 1, RadioPairValue(RadioButton65, 1, RadioButton66, 0)),
#include "frames/BlockBinding.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QRadioButton;

namespace vek {

class RadioPairValue {
public:
    RadioPairValue(QRadioButton* first, std::uint32_t firstValue, QRadioButton* second, std::uint32_t secondValue);

    // Checks the button standing for the value; any other value checks
    // `shown` (the second button when null) and is kept as read.
    void Show(std::uint32_t value, QRadioButton* shown = nullptr);
    // Neither button checked, nothing kept.
    void ShowUnknown();
    // What goes back: the value as read until a button is clicked, then the
    // checked button's; none while nothing was read and nothing is checked.
    std::optional<std::uint32_t> Value() const;

    QRadioButton* First() const;
    QRadioButton* Second() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// The button a value neither button stands for is shown on.
using ShownFor = std::function<QRadioButton*(std::uint32_t value)>;

// A block field of 1 to 4 bytes shown on a radio pair; unknown, neither button
// is checked and the field goes back as read.
BoundField RadioPairRow(std::size_t offset, std::size_t width, RadioPairValue pair, ShownFor shownFor = {});

}  // namespace vek
