#pragma once
// Rows of blocks (BlockBinding.h) whose fields a plain codec does not
// cover, built on Coded:
//
//   CountedText(68, 20, Edit9),                      // a count byte, then 20 characters padded with spaces
//   PositionCode(49, 4, TrackBar1, {0, 1, 2, 5, 6}), // position p stands for code codes[p] (little-endian field)
//
// A counted text shows its first count characters (a count past the field
// shows them all); an empty edit writes a count of 0 and leaves the
// characters as read, and an untouched one leaves the whole field as read. A position code the table lacks leaves the bar where it
// is, and the field goes back as read until the operator moves the bar. A bar
// can show no "unknown": while no value is known (another unit) it rests
// where it stood when the row was made, and the field goes back as read.
//
// A choice of several radio buttons, each standing for one code of a
// little-endian field:
//
//   RadioCodes(41, 4, {{RadioButton18, 128}, {RadioButton19, 256}, {RadioButton20, 384}}),
//   RadioCodes(45, 4, {{RadioButton9, 3}, {RadioButton10, 2}}).OrElse(RadioButton10),  // 3 Layer1, else Layer2
//
// A code no button stands for shows no button checked ("unknown") and the
// field goes back as read until the operator picks a button; with OrElse
// that button shows any other code.
// Show holds the buttons' signals back.
//
// A page that keeps a value of its own (not a block row) shows and takes it
// by the same rules:
//
//   ShowRadioCode(sdtChoices, params.sdt);                          // 2 checks neither
//   sent.sdt = CheckedRadioCode(sdtChoices).value_or(asRead.sdt);   // none checked: as read
//   ShowExactFlag(chkEnable, params.enable);                        // 5: unknown
//   sent.enable = GivenExactFlag(chkEnable).value_or(asRead.enable); // unknown: as read
#include "frames/BlockBinding.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QAbstractButton;
class QAbstractSlider;
class QLineEdit;
class QRadioButton;

namespace vek {

BoundField CountedText(std::size_t offset, std::size_t chars, QLineEdit* edit);
// The hexadecimal number an edit holds, for a row coded here or by a page: a
// text that is no hexadecimal number is refused naming the field; one wider
// than 32 bits comes back as the largest value, which no field holds, never cut.
std::uint64_t TypedHexNumber(const QWidget* edit);
// The same for a text typed for the field the operator knows as field.
std::uint64_t TypedHexNumber(const QString& text, const QString& field);
// The same for a field of 0 to max that a page or dialog codes itself: a
// number the field cannot hold is refused naming the field too, never cut.
std::uint32_t TypedHexWithin(const QWidget* edit, std::uint32_t max);
BoundField PositionCode(std::size_t offset, std::size_t width, QAbstractSlider* bar, std::vector<std::int64_t> codes);

struct RadioCode {
    QRadioButton* button = nullptr;
    std::int64_t code = 0;
};

class RadioCodesRow {
public:
    RadioCodesRow(std::size_t offset, std::size_t width, std::vector<RadioCode> choices);
    // The button shown for a code no other button stands for.
    RadioCodesRow& OrElse(QRadioButton* button);
    operator BoundField() const;  // NOLINT(google-explicit-constructor): a row of a table

private:
    std::size_t offset_;
    std::size_t width_;
    std::vector<RadioCode> choices_;
    QRadioButton* orElse_ = nullptr;
};

// Checks the button that stands for code (else orElse), its signals held
// back; with neither, clears every button. True when a button shows the code.
bool ShowRadioCode(const std::vector<RadioCode>& choices, std::int64_t code, QRadioButton* orElse = nullptr);
// The code of the checked button; none while no button is checked.
std::optional<std::int64_t> CheckedRadioCode(const std::vector<RadioCode>& choices);

// A page's own value on one button: 1 checks it, 0 clears it, any other
// value shows unknown (a check box partly checked, a radio button clear)
// until the operator clicks the button. Signals are held back.
void ShowExactFlag(QAbstractButton* box, std::int64_t value);
// 1 or 0 as the button stands; none while it shows unknown.
std::optional<std::int64_t> GivenExactFlag(const QAbstractButton* box);

inline RadioCodesRow RadioCodes(std::size_t offset, std::size_t width, std::vector<RadioCode> choices)
{
    return {offset, width, std::move(choices)};
}

}  // namespace vek
