// How a block binding shows a block in its controls, shows them unknown,
// and builds a block from them.
#include "frames/BlockBinding.h"
#include "platform/NameField.h"
#include "frames/BlockRowControls.h"
#include "frames/CodedRows.h"

#include "core/ByteCursor.h"
#include "core/HexText.h"
#include "frames/SideValues.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "widgets/EditHelpers.h"
#include "widgets/FieldLabel.h"
#include "widgets/ListFill.h"
#include "widgets/TIPEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QSignalBlocker>

#include <algorithm>
#include <climits>

namespace vek {

using namespace block_rows;

namespace {

// A typed value the field refuses: the operator is told which field holds it,
// by its label.
[[noreturn]] void RefuseField(MsgId message, const QWidget* control, const QString& text)
{
    throw ConvertError(CatalogFormat(message, FieldLabel(control), text));
}

[[noreturn]] void ThrowOutOfRange(const QWidget* control, const QString& text)
{
    RefuseField(MsgId::FmtFieldOutOfRange, control, text);
}

// A conversion that refuses a text no number, told with the field's label.
template <class Convert>
auto Converted(MsgId message, const QWidget* control, const QString& text, Convert convert)
{
    try {
        return convert(text);
    } catch (const ConvertError&) {
        RefuseField(message, control, text);
    }
}

QString HexText(std::int64_t value, std::size_t width, bool pad)
{
    const int digits = pad ? static_cast<int>(2 * width) : 0;
    return QStringLiteral("%1").arg(static_cast<qulonglong>(value), digits, 16, QChar('0')).toUpper();
}

// A hue byte: 0..128 stand for themselves, 0x81..0xFF for -1..-127.
std::int64_t DecodeSignMagnitudeByte(std::int64_t byte) { return byte <= 0x80 ? byte : 128 - byte; }
// -128 has no magnitude of its own and goes out as 0.
std::int64_t EncodeSignMagnitudeByte(std::int64_t value)
{
    if (value >= 0)
        return value;
    return value == -128 ? 0 : 128 - value;
}

// value / 10^decimals with every decimal shown: (310, 1) "31.0", (-5, 2) "-0.05".
QString FixedScaledText(std::int64_t value, int decimals)
{
    if (decimals <= 0)
        return QString::number(value);
    const auto bits = static_cast<std::uint64_t>(value);
    const std::uint64_t magnitude = value < 0 ? 0 - bits : bits;
    const qsizetype places = decimals;
    QString text = QString::number(magnitude).rightJustified(places + 1, QLatin1Char('0'));
    text.insert(text.size() - places, QLatin1Char('.'));
    return value < 0 ? QLatin1Char('-') + text : text;
}

// The text is a key the edit masks: the message never repeats it.
void ParseHexBytesInto(const QString& typed, std::span<std::uint8_t> out)
{
    const QByteArray digits = typed.trimmed().toLatin1();
    const std::optional<std::vector<std::uint8_t>> bytes =
        static_cast<std::size_t>(digits.size()) == 2 * out.size()
            ? HexToBytes(std::string_view(digits.constData(), static_cast<std::size_t>(digits.size())))
            : std::nullopt;
    if (!bytes || bytes->size() != out.size())
        throw ConvertError(CatalogFormat(MsgId::FmtExactHexDigits, 2 * out.size()));
    std::ranges::copy(*bytes, out.begin());
}

std::optional<int> SelectedListValue(QWidget* list)
{
    // A list shown a value it has no item for gives that value back.
    if (QComboBox* combo = Combo(list))
        return KnownValue(combo);
    const int index = Radios(list)->itemIndex();
    return index >= 0 ? std::optional<int>(Radios(list)->itemValue(index)) : std::nullopt;
}

int ListCount(QWidget* list) { return Combo(list) ? Combo(list)->count() : Radios(list)->count(); }

// The item of the list that carries the field's value; -1 when none does. A
// 32-bit field reads unsigned: its items carry it as the int of its bits.
int ListIndexOfField(QWidget* list, std::int64_t value)
{
    if (value < INT_MIN || value > static_cast<std::int64_t>(UINT32_MAX))
        return -1;
    const auto asItem = static_cast<int>(static_cast<std::uint32_t>(value));
    return Combo(list) ? FindIndexOfValue(Combo(list), asItem) : FindIndexOfValue(Radios(list), asItem);
}

void SelectListIndex(QWidget* list, int index)
{
    if (QComboBox* combo = Combo(list))
        combo->setCurrentIndex(index);
    else
        Radios(list)->setItemIndex(index);
}

constexpr char kRowValueWatched[] = "vekRowValueWatched";
// The text a text row showed of the unit's bytes.
constexpr char kShownText[] = "vekRowShownText";

// A control shown unknown keeps its field as read until it is given a value
// (by the operator, or by code that shows one).
void WatchValueGiven(QWidget* control)
{
    if (control->property(kRowValueWatched).toBool())
        return;
    control->setProperty(kRowValueWatched, true);
    const auto given = [control] { MarkShownUnknown(control, false); };
    // A check box leaves "unknown" (partly checked) without toggling.
    if (auto* check = qobject_cast<QCheckBox*>(control))
        QObject::connect(check, &QCheckBox::stateChanged, control, given);
    else if (QAbstractButton* box = Box(control))
        QObject::connect(box, &QAbstractButton::toggled, control, given);
    else if (QComboBox* combo = Combo(control))
        QObject::connect(combo, &QComboBox::currentIndexChanged, control, given);
    else if (RadioGroup* radios = Radios(control))
        QObject::connect(radios, &RadioGroup::clicked, control, given);
    else if (QLineEdit* edit = Edit(control))
        QObject::connect(edit, &QLineEdit::textChanged, control, given);
    else if (auto* ipEdit = qobject_cast<TIPEdit*>(control))
        QObject::connect(ipEdit, &TIPEdit::fieldChanged, control, given);
}

// The rows whose boxes keep their own unknown state (a value neither of theirs,
// or a non-zero value other than 1 shown checked).
bool OwnUnknownState(FieldCodec codec)
{
    return codec == FieldCodec::TwoValueFlag || codec == FieldCodec::NonZeroFlag || codec == FieldCodec::ExclusiveBoxes;
}

// Whether the row's control shows no value of the unit's: its bytes then go
// back as read, never a preset or an emptied control.
bool ShowsNoValue(const BoundField& f)
{
    if (!f.control || OwnUnknownState(f.codec) || f.codec == FieldCodec::Coded)
        return false;
    if (TExtrScrollBar* bar = ScrollBar(f.control))
        return bar->IsUnknown();
    return StillShownUnknown(f.control);
}

}  // namespace

// A checked radio button is cleared only outside its exclusive group.
void ClearRadio(QAbstractButton* button)
{
    const QSignalBlocker quiet(button);
    QButtonGroup* group = button->group();
    const bool groupExclusive = group && group->exclusive();
    const bool autoExclusive = button->autoExclusive();
    if (groupExclusive)
        group->setExclusive(false);
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(autoExclusive);
    if (groupExclusive)
        group->setExclusive(true);
}

namespace {

// A check box that showed "unknown" (partly checked) takes two states again.
void ShowChecked(QAbstractButton* box, bool checked)
{
    if (auto* check = qobject_cast<QCheckBox*>(box))
        ShowCheckState(check, checked);
    else
        box->setChecked(checked);
}

// Partly checked where the box can show it, else clear.
void ShowNoCheck(QAbstractButton* box)
{
    const QSignalBlocker quiet(box);
    if (auto* check = qobject_cast<QCheckBox*>(box)) {
        ShowValue(check, std::nullopt);
        return;
    }
    ClearRadio(box);
}

// The field's bits of a value given as a signed number: -1 fills them all.
std::int64_t AsFieldBits(std::int64_t value, const FieldLayout& at)
{
    if (value >= 0 || at.isSigned)
        return value;
    return FieldMax(at) + 1 + value;
}

}  // namespace

FieldLayout BlockBinding::LayoutOf(const BoundField& field) const
{
    FieldLayout at = field.at;
    at.order = field.order.value_or(exchange_.order);
    return at;
}

void BlockBinding::Show(std::span<const std::uint8_t> block)
{
    for (const BoundField& f : fields_)
        ShowField(f, block);
    shownKnown_ = true;
    shownIp_ = frame_.GetIp();
    shownPort_ = frame_.GetPort();
}

void BlockBinding::ShowUnknown()
{
    shownKnown_ = false;
    for (const BoundField& f : fields_)
        ShowFieldUnknown(f);
}

void BlockBinding::ShowAgain(std::initializer_list<const QWidget*> controls)
{
    const bool known = ShowsCurrentUnit() && HasLastRead();
    for (const BoundField& f : fields_) {
        if (!f.control || std::ranges::find(controls, f.control) == controls.end())
            continue;
        if (known && HoldsShownValue(f, lastRead_))
            ShowField(f, lastRead_);
        else
            ShowFieldUnknown(f);
    }
}

// A list shows a value only when one of its items carries it: the first item
// in its place would be a preset, not the unit's.
bool BlockBinding::HoldsShownValue(const BoundField& f, std::span<const std::uint8_t> block) const
{
    if (f.codec != FieldCodec::ListValue)
        return true;
    const std::optional<std::int64_t> value = ReadField(block, LayoutOf(f));
    return value && ListIndexOfField(f.control, *value) >= 0;
}

void BlockBinding::ShowFieldUnknown(const BoundField& f) const
{
    if (f.codec == FieldCodec::Coded) {
        if (f.showNothing)
            f.showNothing();
        return;
    }
    if (!f.control)
        return;
    if (!OwnUnknownState(f.codec)) {
        MarkShownUnknown(f.control, true);
        WatchValueGiven(f.control);
    }
    const QSignalBlocker quiet(f.control);
    switch (f.codec) {
    case FieldCodec::ListValue:
    case FieldCodec::ListIndex:
    case FieldCodec::ListPair:
        if (QComboBox* combo = Combo(f.control))
            ShowValue(combo, std::nullopt);
        else
            Radios(f.control)->setItemIndex(-1);
        break;
    case FieldCodec::Flag:
    case FieldCodec::InvertedFlag:
    case FieldCodec::ExactFlag:
    case FieldCodec::NonZeroFlag:
    case FieldCodec::TwoValueFlag:
        ShowNoCheck(Box(f.control));
        MarkShownUnknown(f.control, true);
        break;
    case FieldCodec::ExclusiveBoxes:
        for (const BoxChoice& choice : f.boxes)
            ShowNoCheck(choice.box);
        MarkShownUnknown(f.control, true);
        break;
    case FieldCodec::Bar: ShowValue(ScrollBar(f.control), std::nullopt); break;
    case FieldCodec::SignMagnitude:
        if (TExtrScrollBar* bar = ScrollBar(f.control))
            ShowValue(bar, std::nullopt);
        else
            ShowValue(Edit(f.control), std::nullopt);
        break;
    case FieldCodec::Ipv4:
        if (auto* ipEdit = qobject_cast<TIPEdit*>(f.control))
            ipEdit->Clear();
        else
            ShowValue(Edit(f.control), std::nullopt);
        break;
    case FieldCodec::Integer:
    case FieldCodec::Scaled:
    case FieldCodec::HexNumber:
    case FieldCodec::Text:
    case FieldCodec::HexBytes:
    case FieldCodec::Snapped: ShowValue(Edit(f.control), std::nullopt); break;
    case FieldCodec::Keep:
    case FieldCodec::Constant:
    case FieldCodec::Coded: break;
    }
}

void BlockBinding::ShowField(const BoundField& f, std::span<const std::uint8_t> block) const
{
    if (!FitsBlock(f.at.offset, f.at.width, block.size()))
        return;
    // A condition may look anywhere in the block: it is asked only of a whole one.
    if (f.holds && (block.size() < exchange_.blockSize || !f.holds(block)))
        return;
    if (f.codec == FieldCodec::Coded) {
        f.showBytes(block.subspan(f.at.offset, f.at.width));
        return;
    }
    if (!f.control)
        return;
    if (!OwnUnknownState(f.codec))
        MarkShownUnknown(f.control, false);
    const QSignalBlocker quiet(f.control);
    if (f.codec == FieldCodec::HexBytes) {
        ShowWholeText(Edit(f.control), QString::fromStdString(BytesToHex(block.subspan(f.at.offset, f.at.width))));
        return;
    }
    if (f.codec == FieldCodec::Text) {
        std::string text = ByteReader(block.subspan(f.at.offset, f.at.width)).fixedText(f.at.width);
        if (f.fill != 0)
            text.erase(text.find_last_not_of(static_cast<char>(f.fill)) + 1);
        ShowWholeText(Edit(f.control), QString::fromLatin1(text));
        f.control->setProperty(kShownText, Edit(f.control)->text());
        return;
    }
    const std::optional<std::int64_t> read = ReadField(block, LayoutOf(f));
    if (!read)
        return;
    const std::int64_t value = *read;
    // A value no item carries shows unknown and goes back as read: the first
    // item in its place would be written over the unit's setting.
    const auto showItem = [this, &f](int index) {
        if (index < 0)
            ShowFieldUnknown(f);
        else
            SelectListIndex(f.control, index);
    };
    switch (f.codec) {
    case FieldCodec::ListValue: showItem(ListIndexOfField(f.control, value)); break;
    case FieldCodec::ListPair: {
        const std::optional<std::int64_t> high = f.highAt ? ReadField(block, *f.highAt) : std::nullopt;
        if (!high)
            return;
        const auto pair = static_cast<std::uint32_t>(((*high & 0xFFFF) << 16) | (value & 0xFFFF));
        showItem(ListIndexOfField(f.control, pair));
        break;
    }
    case FieldCodec::TwoValueFlag: {
        const bool checked = value == AsFieldBits(f.checkedValue, LayoutOf(f));
        ShowChecked(Box(f.control), checked);
        MarkShownUnknown(f.control, !checked && value != AsFieldBits(f.clearValue, LayoutOf(f)));
        break;
    }
    case FieldCodec::ExclusiveBoxes: {
        bool known = f.noneValue && AsFieldBits(*f.noneValue, LayoutOf(f)) == value;
        for (const BoxChoice& choice : f.boxes) {
            const QSignalBlocker quietBox(choice.box);
            const bool mine = AsFieldBits(choice.value, LayoutOf(f)) == value;
            ShowChecked(choice.box, mine);
            known = known || mine;
        }
        MarkShownUnknown(f.control, !known);
        break;
    }
    case FieldCodec::SignMagnitude: {
        const std::int64_t signedValue = DecodeSignMagnitudeByte(value);
        if (TExtrScrollBar* bar = ScrollBar(f.control))
            ShowValue(bar, static_cast<int>(signedValue));
        else
            ShowWholeText(Edit(f.control), QString::number(signedValue));
        break;
    }
    case FieldCodec::ListIndex:
        showItem(value >= 0 && value < ListCount(f.control) ? static_cast<int>(value) : -1);
        break;
    // Only 1 and 0 are the box's: any other value is neither of them, shows
    // unknown and goes back as read until the operator clicks.
    case FieldCodec::Flag:
    case FieldCodec::InvertedFlag:
    case FieldCodec::ExactFlag:
        if (value == 0 || value == 1)
            ShowChecked(Box(f.control), (value == 1) != (f.codec == FieldCodec::InvertedFlag));
        else
            ShowFieldUnknown(f);
        break;
    // Any non-zero value is on; one other than 1 is the unit's own and goes
    // back as read until the operator changes the box.
    case FieldCodec::NonZeroFlag:
        ShowChecked(Box(f.control), value != 0);
        MarkShownUnknown(f.control, value != 0 && value != 1);
        break;
    // A value beyond the bar's range shows unknown and goes back as read.
    case FieldCodec::Bar:
        ShowValue(ScrollBar(f.control), value >= INT_MIN && value <= INT_MAX ? std::optional<int>(int(value))
                                                                               : std::nullopt);
        break;
    case FieldCodec::Integer: ShowWholeText(Edit(f.control), QString::number(value)); break;
    case FieldCodec::Scaled:
        ShowWholeText(Edit(f.control), f.fixedDecimals ? FixedScaledText(value, f.decimals)
                                                 : QString::fromStdString(FormatScaled(value, f.decimals)));
        break;
    case FieldCodec::HexNumber: ShowWholeText(Edit(f.control), HexText(value, f.at.width, f.padHex)); break;
    case FieldCodec::Ipv4:
        if (auto* ipEdit = qobject_cast<TIPEdit*>(f.control))
            ipEdit->SetIP(static_cast<std::uint32_t>(value));
        else
            ShowWholeText(Edit(f.control), QString::fromStdString(FormatIpv4(static_cast<std::uint32_t>(value))));
        break;
    // A code no entry has shows unknown and goes back as read: the entry the
    // edit showed before is not the unit's.
    case FieldCodec::Snapped: {
        const auto entry = std::ranges::find_if(f.table, [value](const SnapEntry& e) { return e.code == value; });
        if (entry != f.table.end())
            ShowWholeText(Edit(f.control), FloatToText(entry->value));
        else
            ShowFieldUnknown(f);
        break;
    }
    case FieldCodec::Keep:
    case FieldCodec::Constant:
    case FieldCodec::Text:
    case FieldCodec::HexBytes:
    case FieldCodec::Coded: break;
    }
}

std::vector<std::uint8_t> BlockBinding::Build(std::span<const std::uint8_t> base) const
{
    std::vector<std::uint8_t> block(base.begin(), base.end());
    // A block read shorter (a unit of fewer channels) goes back as short.
    const auto fits = [&block](const BoundField& f) { return FitsBlock(f.at.offset, f.at.width, block.size()); };
    for (const BoundField& f : fields_)
        if (!f.holds && fits(f))
            BuildField(f, block);
    // Conditions see every unconditional row already built, and a whole block.
    const bool whole = block.size() == exchange_.blockSize;
    for (const BoundField& f : fields_)
        if (f.holds && whole && fits(f) && f.holds(block))
            BuildField(f, block);
    return block;
}

void BlockBinding::BuildField(const BoundField& f, std::span<std::uint8_t> block) const
{
    if (f.showOnly || ShowsNoValue(f))
        return;
    const FieldLayout at = LayoutOf(f);
    std::optional<std::int64_t> value;
    QString text;
    switch (f.codec) {
    case FieldCodec::Keep: return;
    case FieldCodec::Coded: f.buildBytes(block.subspan(at.offset, at.width)); return;
    case FieldCodec::HexBytes: ParseHexBytesInto(Edit(f.control)->text(), block.subspan(at.offset, at.width)); return;
    case FieldCodec::Constant:
        // A masked constant clears or sets only its bits of the word.
        if (at.mask && IsNumberLayout(at))
            WriteField(block, at, f.fill);
        else
            std::fill_n(block.begin() + static_cast<std::ptrdiff_t>(at.offset), at.width, f.fill);
        return;
    case FieldCodec::Text: {
        // Untouched, the field goes back as read: bytes behind a zero inside
        // the text (a table selector holds one) are the unit's too.
        if (const QVariant shown = f.control->property(kShownText);
            shown.isValid() && shown.toString() == Edit(f.control)->text())
            return;
        const std::size_t room = f.terminated ? at.width - 1 : at.width;
        // Refused before the block is touched: a name goes as typed or not at all.
        const std::string bytes = RecordNameBytes(Edit(f.control)->text(), FieldLabel(f.control), room);
        ByteWriter w(block.subspan(at.offset, at.width));
        w.fill(f.fill, at.width);
        w.seek(0);
        w.bytes(bytes.data(), bytes.size());
        return;
    }
    case FieldCodec::ListValue: {
        const std::optional<int> selected = SelectedListValue(f.control);
        if (!selected && f.noneFill) {
            std::fill_n(block.begin() + static_cast<std::ptrdiff_t>(at.offset), at.width, *f.noneFill);
            return;
        }
        if (!selected && !f.noneValue)
            return;  // nothing chosen: the byte stays as read
        value = selected ? *selected : AsFieldBits(*f.noneValue, at);
        text = QString::number(*value);
        break;
    }
    case FieldCodec::ListPair: {
        const std::optional<int> selected = SelectedListValue(f.control);
        if (!selected)
            return;
        const auto pair = static_cast<std::uint32_t>(*selected);
        if (!WriteField(block, *f.highAt, pair >> 16))
            ThrowOutOfRange(f.control, QString::number(pair >> 16));
        value = pair & 0xFFFF;
        break;
    }
    case FieldCodec::TwoValueFlag:
        if (!Box(f.control)->isChecked() && StillShownUnknown(f.control))
            return;
        value = Box(f.control)->isChecked() ? f.checkedValue : f.clearValue;
        value = AsFieldBits(*value, at);
        break;
    case FieldCodec::ExclusiveBoxes: {
        const auto checked = std::ranges::find_if(f.boxes, [](const BoxChoice& c) { return c.box->isChecked(); });
        if (checked != f.boxes.end())
            value = AsFieldBits(checked->value, at);
        else if (f.noneValue && !StillShownUnknown(f.control))
            value = AsFieldBits(*f.noneValue, at);
        else
            return;
        break;
    }
    case FieldCodec::SignMagnitude: {
        std::int64_t signedValue = 0;
        if (TExtrScrollBar* bar = ScrollBar(f.control)) {
            signedValue = bar->GetPosition();
        } else {
            text = Edit(f.control)->text();
            bool ok = false;
            signedValue = text.trimmed().toLongLong(&ok, 10);
            if (!ok)
                RefuseField(MsgId::FmtFieldNotInteger, f.control, text);
        }
        if (signedValue < -128 || signedValue > 128)
            ThrowOutOfRange(f.control, text.isEmpty() ? QString::number(signedValue) : text);
        value = EncodeSignMagnitudeByte(signedValue);
        break;
    }
    case FieldCodec::ListIndex: {
        const int index = Combo(f.control) ? Combo(f.control)->currentIndex() : Radios(f.control)->itemIndex();
        if (index < 0)
            return;
        value = index;
        text = QString::number(index);
        break;
    }
    case FieldCodec::Flag:
    case FieldCodec::ExactFlag: value = Box(f.control)->isChecked() ? 1 : 0; break;
    case FieldCodec::InvertedFlag: value = Box(f.control)->isChecked() ? 0 : 1; break;
    case FieldCodec::NonZeroFlag:
        if (StillShownUnknown(f.control))
            return;
        value = Box(f.control)->isChecked() ? 1 : 0;
        break;
    case FieldCodec::Bar: value = ScrollBar(f.control)->GetPosition(); break;
    case FieldCodec::Integer: {
        text = Edit(f.control)->text();
        bool ok = false;
        value = text.trimmed().toLongLong(&ok, 10);
        if (!ok)
            RefuseField(MsgId::FmtFieldNotInteger, f.control, text);
        if (*value < FieldMin(at) || *value > FieldMax(at))
            ThrowOutOfRange(f.control, text);
        break;
    }
    case FieldCodec::Scaled:
        text = Edit(f.control)->text();
        if (f.rounded) {
            // One digit more, exactly, then half a step away from zero.
            const std::int64_t finer = Converted(MsgId::FmtFieldNotFloat, f.control, text,
                                                 [&f](const QString& t) { return TextToScaled(t, f.decimals + 1); });
            value = (finer + (finer < 0 ? -5 : 5)) / 10;
        } else {
            value = Converted(MsgId::FmtFieldNotFloat, f.control, text,
                              [&f](const QString& t) { return TextToScaled(t, f.decimals); });
        }
        break;
    case FieldCodec::HexNumber: {
        text = Edit(f.control)->text();
        // More digits than a 32-bit word holds are out of range, as any number its bytes cannot hold.
        value = TypedHexWithin(f.control, 0xFFFFFFFFu);
        break;
    }
    case FieldCodec::Snapped: {
        text = Edit(f.control)->text();
        const std::int32_t code = Converted(MsgId::FmtFieldNotFloat, f.control, text, [&f](const QString&) {
            return SnapEditToTable(Edit(f.control), f.table);
        });
        if (code < 0)
            return;  // no table: the field stays as read
        value = code;
        break;
    }
    case FieldCodec::Ipv4:
        if (auto* ipEdit = qobject_cast<TIPEdit*>(f.control)) {
            value = ipEdit->GetIP();
        } else {
            text = Edit(f.control)->text();
            const std::optional<std::uint32_t> address = ParseIpv4(text.toStdString());
            if (!address)
                RefuseField(MsgId::FmtFieldNotIpAddress, f.control, text);
            value = *address;
        }
        break;
    }
    if (!WriteField(block, at, *value))
        ThrowOutOfRange(f.control, text.isEmpty() ? QString::number(*value) : text);
}

}  // namespace vek
