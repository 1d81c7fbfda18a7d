/*
 * Builds the tuner panels of a slot and moves a TunerRecord between its fields and their controls.
 * Showing writes one record into the cable, satellite and terrestrial controls alike, while
 * reading takes back only the fields of the panel the type selects. An unknown mark, kept on the
 * control as a dynamic property, links the two: blanking or a list value without an item sets it,
 * a later value clears it, and reading skips a marked control. Create must come first, since
 * showing and reading use the panel pointers unchecked.
 */
#include "widgets/TunerSlot.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "widgets/EditHelpers.h"
#include "widgets/ListFill.h"
#include "widgets/TunerKindTable.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cstdint>
#include <limits>

namespace vek {

namespace {

// A control blanked for another unit, or a list given a value none of its
// items carries, shows no value until a record is shown or the operator
// gives one; its field then goes back as read.
constexpr char kTunerShownUnknown[] = "vekTunerShownUnknown";

// A control that was never marked lacks the property; the invalid variant reads as false, so it
// counts as known.
bool ShownUnknown(const QWidget* control) { return control->property(kTunerShownUnknown).toBool(); }

void MarkShownUnknown(QWidget* control, bool unknown) { control->setProperty(kTunerShownUnknown, unknown); }

void SelectTunerValue(QComboBox* combo, int value)
{
    const QSignalBlocker quiet(combo);
    const int index = FindIndexOfValue(combo, value);
    // Index -1 leaves the list without a choice, and the mark then keeps ReadTunerCode from
    // overwriting the record's value.
    combo->setCurrentIndex(index);
    MarkShownUnknown(combo, index < 0);
}

// The selected item's value; 255 when the operator chose nothing.
void ReadTunerCode(const QComboBox* combo, std::uint8_t& field)
{
    if (!ShownUnknown(combo))
        field = static_cast<std::uint8_t>(ItemValue(combo));
}

// A number the 32-bit field cannot hold (negative, or too large once scaled)
// is refused by the caption of its field, never wrapped into another one.
void ReadTunerWord(const QLineEdit* edit, const QLabel* caption, std::uint32_t& field, int decimals = 0)
{
    if (ShownUnknown(edit))
        return;
    // Parsed in 64 bits so that 4294967295, too large for a signed 32-bit integer, is still
    // accepted.
    bool whole = false;
    const qlonglong typed = edit->text().trimmed().toLongLong(&whole);
    // A text that is no number is told by the conversion itself.
    const std::int64_t value = decimals ? EditScaled(edit, decimals) : whole ? typed : EditInt(edit);
    // Checked before the narrowing cast, which would turn 4294967296 into 0 and -1 into
    // 4294967295. The throw leaves field untouched.
    if (value < 0 || value > std::int64_t{std::numeric_limits<std::uint32_t>::max()})
        throw ConvertError(CatalogFormat(MsgId::FmtFieldDoesNotFit, caption->text()));
    field = static_cast<std::uint32_t>(value);
}

// The edits that ReadOutputParams reads. One missing here would be neither blanked nor marked by
// ShowUnknown, and its old text would go into the next unit's record.
std::array<QLineEdit*, 6> TunerEdits(const TunerSlot& slot)
{
    return {slot.dvbs->edtdvbsSatFreq, slot.dvbs->edtdvbsLNBFreq, slot.dvbs->edtdvbsSymbolRate,
            slot.dvbc->edtdvbcFreq,    slot.dvbc->edtdvbcSymbolRate, slot.dvbt->edtdvbtFreq};
}

std::array<QComboBox*, 5> TunerLists(const TunerSlot& slot)
{
    return {slot.dvbs->cbdvbsVolLNB, slot.dvbs->cbdvbs22KHz, slot.dvbc->cbdvbcConstellation,
            slot.dvbt->cbdvbtBandwidth, slot.dvbt->cbdvbtTransMode};
}

void MarkSlotShownUnknown(const TunerSlot& slot, bool unknown)
{
    for (QLineEdit* edit : TunerEdits(slot))
        MarkShownUnknown(edit, unknown);
    for (QComboBox* combo : TunerLists(slot))
        MarkShownUnknown(combo, unknown);
}

}  // namespace

TunerSlot TunerSlot::Create(QWidget* sheet, TunerPanelCopy copy)
{
    TunerSlot slot;
    slot.dvbc = new TfmD4DDvbc(sheet, copy);
    slot.dvbs = new TfmD4DDvbs(sheet, copy);
    slot.dvbt = new TfmD4DDvbt(sheet, copy);
    slot.asi = new TfmD4DAsi(sheet, copy);
    slot.dvbc->LoadCaptions();
    slot.dvbs->LoadCaptions();
    slot.dvbt->LoadCaptions();
    slot.asi->LoadCaptions();
    for (QWidget* panel : slot.Panels())
        panel->move(2, 4);
    slot.ShowNoKind();
    FillCombo(slot.dvbc->cbdvbcConstellation,
              {{0, "16 QAM"}, {1, "32 QAM"}, {2, "64 QAM"}, {3, "128 QAM"}, {4, "256 QAM"}});
    FillCombo(slot.dvbs->cbdvbsVolLNB, {{0, "Vertical(13V)"}, {1, "Horizontal(18V)"}});
    FillCombo(slot.dvbs->cbdvbs22KHz, {{0, "OFF"}, {1, "ON"}});
    FillCombo(slot.dvbt->cbdvbtBandwidth, {{0, "6M"}, {1, "7M"}, {2, "8M"}});
    FillCombo(slot.dvbt->cbdvbtTransMode, {{0, "2K"}, {1, "8K"}});
    // Typing and a setText that changes the text both clear the mark. The lambda holds the edit
    // and not the slot, because the slot is a local returned by value; as context object the edit
    // also ends the connection when it is destroyed.
    for (QLineEdit* edit : TunerEdits(slot))
        QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { MarkShownUnknown(edit, false); });
    for (QComboBox* combo : TunerLists(slot))
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo] { MarkShownUnknown(combo, false); });
    for (TunerLevelGauges* gauges : slot.Gauges()) {
        gauges->lblSignalStrenth->setText(QStringLiteral("Signal Strength"));
        gauges->lblSignalQuality->setText(QStringLiteral("Signal Quality"));
    }
    return slot;
}

QWidget* TunerSlot::PanelOf(int type) const
{
    // A type outside a byte is replaced by 1 before the cast; otherwise 256 would wrap to 0 and
    // pass for another input type.
    switch (TunerKindOf(static_cast<std::uint8_t>(type < 0 || type > 255 ? 1 : type))) {
    case TunerKind::Asi: return asi;
    case TunerKind::DvbC: return dvbc;
    case TunerKind::DvbS: return dvbs;
    case TunerKind::DvbT: return dvbt;
    case TunerKind::None: break;
    }
    return nullptr;
}

TunerProgramRow* TunerSlot::ProgramRowOf(int type) const
{
    // Compared with the typed members because a QWidget pointer does not convert to
    // TunerProgramRow by itself, while each panel class does.
    QWidget* panel = PanelOf(type);
    if (panel == asi)
        return asi;
    if (panel == dvbc)
        return dvbc;
    if (panel == dvbs)
        return dvbs;
    if (panel == dvbt)
        return dvbt;
    return nullptr;
}

void TunerSlot::SetLevels(int strength, int quality) const
{
    for (TunerLevelGauges* gauges : Gauges())
        gauges->SetLevels(strength, quality);
}

void TunerSlot::ShowUnknown() const
{
    for (QLineEdit* edit : TunerEdits(*this)) {
        const QSignalBlocker quiet(edit);
        edit->clear();
    }
    for (QComboBox* combo : TunerLists(*this)) {
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(-1);
    }
    MarkSlotShownUnknown(*this, true);
    ShowNoKind();
    SetLevels(0, 0);
}

void TunerSlot::ShowNoKind() const
{
    for (QWidget* panel : Panels())
        panel->setVisible(panel == dvbc);
    // Undoes the disabling that an earlier code without terrestrial modes may have left.
    for (QWidget* control : TerrestrialModeRows())
        control->setEnabled(true);
}

std::array<QWidget*, 4> TunerSlot::TerrestrialModeRows() const
{
    return {dvbt->lbldvbtBandwidth, dvbt->cbdvbtBandwidth, dvbt->lbldvbtTransMode, dvbt->cbdvbtTransMode};
}

void ShowOutputParams(int type, const TunerSlot& slot, const TunerRecord& record)
{
    ShowOutputParams(CommonTunerKinds(), type, slot, record);
}

void ReadOutputParams(int type, const TunerSlot& slot, TunerRecord& record)
{
    ReadOutputParams(CommonTunerKinds(), type, slot, record);
}

void ShowOutputParams(const TunerKindTable& table, int type, const TunerSlot& slot, const TunerRecord& record)
{
    ShowTunerPanel(table, type, slot);
    // Must precede the SelectTunerValue calls, which mark a list again when its value has no item.
    // Cleared after them, such a list would be read back as if something had been chosen.
    MarkSlotShownUnknown(slot, false);

    TfmD4DDvbs& s = *slot.dvbs;
    s.edtdvbsSatFreq->setText(QString::number(record.frequency));
    s.edtdvbsLNBFreq->setText(QString::number(record.lnbFrequency));
    s.edtdvbsSymbolRate->setText(QString::number(record.symbolRate));
    SelectTunerValue(s.cbdvbsVolLNB, record.selector12);
    SelectTunerValue(s.cbdvbs22KHz, record.selector13);

    TfmD4DDvbc& c = *slot.dvbc;
    // One frequency field has three scales: 47400 is shown as 47400 for DVB-S, as 474 here and as
    // 47.4 for DVB-T. ReadOutputParams reverses this with 2 and 3 decimals.
    c.edtdvbcFreq->setText(FloatToText(record.frequency / 100.0));
    c.edtdvbcSymbolRate->setText(QString::number(record.symbolRate));
    SelectTunerValue(c.cbdvbcConstellation, record.selector12);

    TfmD4DDvbt& t = *slot.dvbt;
    t.edtdvbtFreq->setText(FloatToText(record.frequency / 1000.0));
    // selector12 feeds a list in each of the three panels. A constellation of 4 has no bandwidth
    // item, so this list ends up empty and marked, and reading it would keep the 4.
    SelectTunerValue(t.cbdvbtBandwidth, record.selector12);
    SelectTunerValue(t.cbdvbtTransMode, record.selector13);
}

void ReadOutputParams(const TunerKindTable& table, int type, const TunerSlot& slot, TunerRecord& record)
{
    const TunerKindEntry* entry = table.Find(type);
    // ASI is a listed kind without a branch below, so like an unlisted code it writes nothing.
    const TunerKind kind = entry ? entry->kind : TunerKind::None;
    if (kind == TunerKind::DvbC) {
        ReadTunerWord(slot.dvbc->edtdvbcFreq, slot.dvbc->lbldvbcFreq, record.frequency, 2);
        ReadTunerWord(slot.dvbc->edtdvbcSymbolRate, slot.dvbc->lbldvbcSymbolRate, record.symbolRate);
        ReadTunerCode(slot.dvbc->cbdvbcConstellation, record.selector12);
    } else if (kind == TunerKind::DvbS) {
        ReadTunerWord(slot.dvbs->edtdvbsSatFreq, slot.dvbs->lbldvbsSatFreq, record.frequency);
        ReadTunerWord(slot.dvbs->edtdvbsLNBFreq, slot.dvbs->lbldvbsLNBFreq, record.lnbFrequency);
        ReadTunerWord(slot.dvbs->edtdvbsSymbolRate, slot.dvbs->lbldvbsSymbolRate, record.symbolRate);
        ReadTunerCode(slot.dvbs->cbdvbsVolLNB, record.selector12);
        ReadTunerCode(slot.dvbs->cbdvbs22KHz, record.selector13);
    } else if (kind == TunerKind::DvbT) {
        // The lists come before the frequency here, so their fields stay written when the
        // frequency text is refused. They are read even while disabled, which gives back the
        // values shown.
        ReadTunerCode(slot.dvbt->cbdvbtBandwidth, record.selector12);
        ReadTunerCode(slot.dvbt->cbdvbtTransMode, record.selector13);
        ReadTunerWord(slot.dvbt->edtdvbtFreq, slot.dvbt->lbldvbtFreq, record.frequency, 3);
    }
}

}  // namespace vek
