#include "widgets/TunerSlot.h"

#include "platform/Convert.h"
#include "widgets/EditHelpers.h"
#include "widgets/ListFill.h"
#include "widgets/TunerKindTable.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace vek {

namespace {

void SelectTunerValue(QComboBox* combo, int value)
{
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(IndexOfValue(combo, value));
}

// The selected item's value; 255 when nothing is selected.
std::uint8_t TunerCode(const QComboBox* combo) { return static_cast<std::uint8_t>(ItemValue(combo)); }

std::uint32_t TunerWord(const QLineEdit* edit) { return static_cast<std::uint32_t>(EditInt(edit)); }

std::uint32_t TunerScaledWord(const QLineEdit* edit, int decimals)
{
    return static_cast<std::uint32_t>(EditScaled(edit, decimals));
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
    for (QWidget* panel : slot.Panels()) {
        panel->move(2, 4);
        panel->setVisible(panel == slot.dvbc);
    }
    FillCombo(slot.dvbc->cbdvbcConstellation,
              {{0, "16 QAM"}, {1, "32 QAM"}, {2, "64 QAM"}, {3, "128 QAM"}, {4, "256 QAM"}});
    FillCombo(slot.dvbs->cbdvbsVolLNB, {{0, "Vertical(13V)"}, {1, "Horizontal(18V)"}});
    FillCombo(slot.dvbs->cbdvbs22KHz, {{0, "OFF"}, {1, "ON"}});
    FillCombo(slot.dvbt->cbdvbtBandwidth, {{0, "6M"}, {1, "7M"}, {2, "8M"}});
    FillCombo(slot.dvbt->cbdvbtTransMode, {{0, "2K"}, {1, "8K"}});
    for (TunerLevelGauges* gauges : slot.Gauges()) {
        gauges->lblSignalStrenth->setText(QStringLiteral("Signal Strength"));
        gauges->lblSignalQuality->setText(QStringLiteral("Signal Quality"));
    }
    return slot;
}

QWidget* TunerSlot::PanelOf(int type) const
{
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

    TfmD4DDvbs& s = *slot.dvbs;
    s.edtdvbsSatFreq->setText(QString::number(record.frequency));
    s.edtdvbsLNBFreq->setText(QString::number(record.lnbFrequency));
    s.edtdvbsSymbolRate->setText(QString::number(record.symbolRate));
    SelectTunerValue(s.cbdvbsVolLNB, record.selector12);
    SelectTunerValue(s.cbdvbs22KHz, record.selector13);

    TfmD4DDvbc& c = *slot.dvbc;
    c.edtdvbcFreq->setText(FloatToText(record.frequency / 100.0));
    c.edtdvbcSymbolRate->setText(QString::number(record.symbolRate));
    SelectTunerValue(c.cbdvbcConstellation, record.selector12);

    TfmD4DDvbt& t = *slot.dvbt;
    t.edtdvbtFreq->setText(FloatToText(record.frequency / 1000.0));
    SelectTunerValue(t.cbdvbtBandwidth, record.selector12);
    SelectTunerValue(t.cbdvbtTransMode, record.selector13);
}

void ReadOutputParams(const TunerKindTable& table, int type, const TunerSlot& slot, TunerRecord& record)
{
    const TunerKindEntry* entry = table.Find(type);
    const TunerKind kind = entry ? entry->kind : TunerKind::None;
    if (kind == TunerKind::DvbC) {
        record.frequency = TunerScaledWord(slot.dvbc->edtdvbcFreq, 2);
        record.symbolRate = TunerWord(slot.dvbc->edtdvbcSymbolRate);
        record.selector12 = TunerCode(slot.dvbc->cbdvbcConstellation);
    } else if (kind == TunerKind::DvbS) {
        record.frequency = TunerWord(slot.dvbs->edtdvbsSatFreq);
        record.lnbFrequency = TunerWord(slot.dvbs->edtdvbsLNBFreq);
        record.symbolRate = TunerWord(slot.dvbs->edtdvbsSymbolRate);
        record.selector12 = TunerCode(slot.dvbs->cbdvbsVolLNB);
        record.selector13 = TunerCode(slot.dvbs->cbdvbs22KHz);
    } else if (kind == TunerKind::DvbT) {
        record.selector12 = TunerCode(slot.dvbt->cbdvbtBandwidth);
        record.selector13 = TunerCode(slot.dvbt->cbdvbtTransMode);
        record.frequency = TunerScaledWord(slot.dvbt->edtdvbtFreq, 3);
    }
}

}  // namespace vek
