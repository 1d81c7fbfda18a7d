/*
 * Makes block rows whose bytes need code of their own, each as a Coded row with a show, a build
 * and an unknown function. These functions share a small state on the heap that tells whether the
 * control really shows the field; while it does not, build leaves the bytes as they were read. The
 * same show and take rules are offered as free functions for pages that keep a value themselves,
 * along with the reading of typed hexadecimal numbers.
 */
#include "frames/CodedRows.h"

#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/NameField.h"
#include "frames/SideValues.h"
#include "widgets/EditHelpers.h"
#include "widgets/FieldLabel.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vek {

namespace {

// Starts at the last byte, the highest one: 80 01 00 00 gives 0x180, or 384. A field shorter than
// 8 bytes is never negative: FF FF is 65535, not -1, and codes must be listed that way to be
// found.
std::int64_t CodedRowsLittleEndian(std::span<const std::uint8_t> bytes)
{
    std::uint64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;)
        value = value << 8 | bytes[i];
    return static_cast<std::int64_t>(value);
}

// The reverse of the reading above: 384 in a field of 4 bytes becomes 80 01 00 00.
void CodedRowsPutLittleEndian(std::span<std::uint8_t> bytes, std::int64_t value)
{
    auto v = static_cast<std::uint64_t>(value);
    for (std::uint8_t& b : bytes) {
        b = static_cast<std::uint8_t>(v);
        v >>= 8;
    }
}

}  // namespace

// The edit must be a QLineEdit, although any widget can be passed.
std::uint64_t TypedHexNumber(const QWidget* edit)
{
    return TypedHexNumber(qobject_cast<const QLineEdit*>(edit)->text(), FieldLabel(edit));
}

std::uint64_t TypedHexNumber(const QString& text, const QString& field)
{
    try {
        // Going through 32 unsigned bits keeps FFFFFFFF at 4294967295 instead of widening a
        // negative number to 64 bits.
        return static_cast<std::uint32_t>(HexTextToInt(text));
    } catch (const ConvertError&) {
        // HexTextToInt refuses a number wider than its 32 bits too: plain digits are one.
        static const QRegularExpression digits(QStringLiteral("^\\s*(0[xX])?[0-9A-Fa-f]+\\s*$"));
        // 1FFFFFFFF consists of digits only, so it was refused for its width and becomes the
        // largest value. 12G4 does not match and is refused by the field's name.
        if (digits.match(text).hasMatch())
            return std::numeric_limits<std::uint64_t>::max();
        throw ConvertError(CatalogFormat(MsgId::FmtFieldNotInteger, field, text));
    }
}

std::uint32_t TypedHexWithin(const QWidget* edit, std::uint32_t max)
{
    // Compared at 64 bits, before the narrowing: with max 0xFF a typed 100 is 256 and is refused.
    // What passes is at most max, so the cast below loses nothing.
    const std::uint64_t typed = TypedHexNumber(edit);
    if (typed > max)
        throw ConvertError(
            CatalogFormat(MsgId::FmtFieldOutOfRange, FieldLabel(edit), qobject_cast<const QLineEdit*>(edit)->text()));
    return static_cast<std::uint32_t>(typed);
}

BoundField CountedText(std::size_t offset, std::size_t chars, QLineEdit* edit)
{
    // The text the unit's bytes showed: while the edit holds it, the field
    // goes back as read, zeros inside the text and all.
    auto asShown = std::make_shared<std::optional<QString>>();
    // One byte more than the characters, for the count in front.
    return Coded(
        offset, chars + 1,
        [edit, chars, asShown](std::span<const std::uint8_t> field) {
            // A count byte of 25 in a field of 20 characters shows 20, so the read stays inside
            // the field.
            const std::size_t count = std::min<std::size_t>(field[0], chars);
            ShowWholeText(edit, QString::fromLatin1(reinterpret_cast<const char*>(field.data() + 1), qsizetype(count)));
            *asShown = edit->text();
        },
        [edit, chars, asShown](std::span<std::uint8_t> field) {
            // Compared with what the edit held after the show, not with the bytes. Before a first
            // show there is nothing to compare with, and the text is written.
            if (*asShown && edit->text() == **asShown)
                return;
            const std::string text = RecordNameBytes(edit->text(), FieldLabel(edit), chars);
            if (text.empty()) {
                field[0] = 0;
                return;
            }
            // The spaces go in before the text, so nothing of a longer old text remains: AB in a
            // field of 5 characters gives 02 41 42 20 20 20.
            field[0] = static_cast<std::uint8_t>(text.size());
            std::fill(field.begin() + 1, field.end(), std::uint8_t(' '));
            std::copy(text.begin(), text.end(), field.begin() + 1);
        })
        .Unknown([edit, asShown] {
            // Otherwise a text kept from the last unit could still pass as untouched.
            asShown->reset();
            ShowValue(edit, std::nullopt);
        });
}

// The bar's position at this call is the one it returns to when no value is known, so set the bar
// up before making the row.
BoundField PositionCode(std::size_t offset, std::size_t width, QAbstractSlider* bar, std::vector<std::int64_t> codes)
{
    auto table = std::make_shared<const std::vector<std::int64_t>>(std::move(codes));
    // Whether the bar shows the field: a code the table lacks goes back as read.
    auto shown = std::make_shared<bool>(false);
    // A move of the bar makes its position count as the field's value. The row's own setValue
    // calls are blocked and do not get here.
    QObject::connect(bar, &QAbstractSlider::valueChanged, bar, [shown] { *shown = true; });
    return Coded(
        offset, width,
        [bar, table, shown](std::span<const std::uint8_t> field) {
            // With codes 0, 1, 2, 5, 6 a field of 5 is found at position 3, and position 3 writes
            // 5 back. Of a code listed twice, the first position is shown.
            const auto at = std::find(table->begin(), table->end(), CodedRowsLittleEndian(field));
            *shown = at != table->end();
            if (*shown) {
                const QSignalBlocker quiet(bar);
                bar->setValue(int(at - table->begin()));
            }
        },
        [bar, table, shown](std::span<std::uint8_t> field) {
            const int position = bar->value();
            // The bar's range may reach past the table; such a position writes nothing.
            if (*shown && position >= 0 && std::size_t(position) < table->size())
                CodedRowsPutLittleEndian(field, (*table)[std::size_t(position)]);
        })
        .Unknown([bar = QPointer<QAbstractSlider>(bar), built = bar->value(), shown] {
            if (bar) {
                const QSignalBlocker quiet(bar);
                bar->setValue(built);
            }
            *shown = false;
        });
}

RadioCodesRow::RadioCodesRow(std::size_t offset, std::size_t width, std::vector<RadioCode> choices)
    : offset_(offset), width_(width), choices_(std::move(choices))
{
    // Checked once here, so the functions of the row can use each button without a test.
    if (choices_.empty() || std::ranges::any_of(choices_, [](const RadioCode& c) { return !c.button; }))
        throw std::invalid_argument("a radio choice needs its buttons");
}

RadioCodesRow& RadioCodesRow::OrElse(QRadioButton* button)
{
    orElse_ = button;
    return *this;
}

bool ShowRadioCode(const std::vector<RadioCode>& choices, std::int64_t code, QRadioButton* orElse)
{
    const auto mine = std::ranges::find_if(choices, [code](const RadioCode& c) { return c.code == code; });
    // The first choice with this code wins; orElse stands in only when there is none.
    QRadioButton* button = mine != choices.end() ? mine->button : orElse;
    if (!button) {
        // A code no button stands for shows none, not the one shown before.
        for (const RadioCode& c : choices)
            ClearRadio(c.button);
        return false;
    }
    const QSignalBlocker quiet(button);
    button->setChecked(true);
    return true;
}

std::optional<std::int64_t> CheckedRadioCode(const std::vector<RadioCode>& choices)
{
    // If several buttons are checked, the first in the list decides.
    const auto checked = std::ranges::find_if(choices, [](const RadioCode& c) { return c.button->isChecked(); });
    if (checked == choices.end())
        return std::nullopt;
    return checked->code;
}

namespace {

constexpr char kExactFlagUnknown[] = "vekExactFlagUnknown";
constexpr char kExactFlagWatched[] = "vekExactFlagWatched";

}  // namespace

// For a button that is no check box, 0 and an unknown value look alike; only the property set here
// tells them apart for GivenExactFlag.
void ShowExactFlag(QAbstractButton* box, std::int64_t value)
{
    const bool known = value == 0 || value == 1;
    box->setProperty(kExactFlagUnknown, !known);
    auto* check = qobject_cast<QCheckBox*>(box);
    if (check) {
        ShowValue(check, known ? std::optional<bool>(value == 1) : std::nullopt);
    } else if (value == 1) {
        const QSignalBlocker quiet(box);
        box->setChecked(true);
    } else {
        ClearRadio(box);
    }
    if (known || box->property(kExactFlagWatched).toBool())
        return;
    // The operator's click gives the button a value for good.
    box->setProperty(kExactFlagWatched, true);
    // Listens to clicked and not toggled, because setChecked in code does not send clicked.
    // Connected once per button, at its first unknown value.
    QObject::connect(box, &QAbstractButton::clicked, box, [box] { box->setProperty(kExactFlagUnknown, false); });
}

std::optional<std::int64_t> GivenExactFlag(const QAbstractButton* box)
{
    // Tested first, since a partly checked box reports isChecked() as true. A button never shown a
    // value has no mark and gives its state.
    if (box->property(kExactFlagUnknown).toBool())
        return std::nullopt;
    return box->isChecked() ? 1 : 0;
}

// Each conversion makes a new flag and connects the buttons again, so convert a row once for each
// table.
RadioCodesRow::operator BoundField() const
{
    // Whether the group shows the field; cleared on show of an unknown code,
    // set again by the operator's pick.
    auto shown = std::make_shared<bool>(false);
    // Only a button going on sets the flag; one going off leaves it as it is.
    for (const RadioCode& c : choices_)
        QObject::connect(c.button, &QRadioButton::toggled, c.button, [shown](bool on) { *shown = *shown || on; });
    return Coded(
        offset_, width_,
        [choices = choices_, orElse = orElse_, shown](std::span<const std::uint8_t> bytes) {
            *shown = ShowRadioCode(choices, CodedRowsLittleEndian(bytes), orElse);
        },
        [choices = choices_, shown](std::span<std::uint8_t> bytes) {
            // A code shown by the orElse button counts as shown, so that button's own code is
            // written: with choices 3 and 2 and the button of 2 as orElse, a field read as 7 goes
            // back as 2.
            const std::optional<std::int64_t> code = CheckedRadioCode(choices);
            if (!*shown || !code)
                return;
            CodedRowsPutLittleEndian(bytes, *code);
        })
        .Unknown([choices = choices_, shown] {
            for (const RadioCode& c : choices)
                ClearRadio(c.button);
            *shown = false;
        });
}

}  // namespace vek
