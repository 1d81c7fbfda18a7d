#include "devices/ipqam/D4DTunerPage.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TfmD4DTuners.h"
#include "widgets/dialogs/DialogParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vek {
namespace {

constexpr u8 kTunerType = 0x4D;
constexpr int kGetTimeoutMs = 1000;
constexpr int kSetTimeoutMs = 3000;

void SelectValue(QComboBox* combo, int value)
{
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(IndexOfValue(combo, value));
}

// The selected item's value; 255 when nothing is selected.
std::uint8_t SelectorByte(const QComboBox* combo) { return static_cast<std::uint8_t>(ItemValue(combo)); }

std::uint32_t Word(const QLineEdit* edit) { return static_cast<std::uint32_t>(EditInt(edit)); }

std::uint32_t ScaledWord(const QLineEdit* edit, int decimals)
{
    return static_cast<std::uint32_t>(EditScaled(edit, decimals));
}

QString WholeText(std::uint32_t value) { return QString::number(value); }

}  // namespace

D4DTunerPage::D4DTunerPage(QWidget* tabTuner) : QObject(tabTuner), sheet_(tabTuner) {}

void D4DTunerPage::Build()
{
    auto* column = new QVBoxLayout(sheet_);
    column->setContentsMargins(0, 0, 0, 0);
    pgcTuner = NewNamed<QTabWidget>(sheet_, "pgcTuner");
    column->addWidget(pgcTuner, 1);
    Panel1 = NewNamed<QWidget>(sheet_, "Panel1");
    btnTunerGet = NamedButton(Panel1, "btnTunerGet", "Get");
    btnTunerSet = NamedButton(Panel1, "btnTunerSet", "Set");
    Panel1->setLayout(ButtonRow({btnTunerGet, btnTunerSet}));
    UpdateSetButton();
    column->addWidget(Panel1);
    ConnectGuarded(btnTunerGet, &QPushButton::clicked, this, &D4DTunerPage::btnTunerGetClick);
    ConnectGuarded(btnTunerSet, &QPushButton::clicked, this, &D4DTunerPage::btnTunerSetClick);

    for (int ch = 0; ch < kTunerChannels; ++ch) {
        auto* sheet = new QWidget(pgcTuner);
        sheet->setObjectName(QStringLiteral("tabChannel%1").arg(ch + 1));
        pgcTuner->addTab(sheet, QStringLiteral("Channel %1").arg(ch + 1));
        tabChannel[static_cast<std::size_t>(ch)] = sheet;
    }
    pgcTuner->setCurrentIndex(0);

    for (std::size_t ch = 0; ch < kTunerChannels; ++ch) {
        QWidget* sheet = tabChannel[ch];
        dvbc[ch] = new TfmD4DDvbc(sheet);
        dvbc[ch]->LoadCaptions();
        dvbs[ch] = new TfmD4DDvbs(sheet);
        dvbs[ch]->LoadCaptions();
        dvbs[ch]->hide();
        dvbt[ch] = new TfmD4DDvbt(sheet);
        dvbt[ch]->LoadCaptions();
        dvbt[ch]->hide();
        asi[ch] = new TfmD4DAsi(sheet);
        asi[ch]->LoadCaptions();
        asi[ch]->hide();
        for (QWidget* frame : {static_cast<QWidget*>(dvbc[ch]), static_cast<QWidget*>(dvbs[ch]),
                               static_cast<QWidget*>(dvbt[ch]), static_cast<QWidget*>(asi[ch])})
            frame->move(2, 4);
    }

    for (std::size_t ch = 0; ch < kTunerChannels; ++ch) {
        FillCombo(dvbc[ch]->cbdvbcConstellation,
                  {{0, "16 QAM"}, {1, "32 QAM"}, {2, "64 QAM"}, {3, "128 QAM"}, {4, "256 QAM"}});
        FillCombo(dvbs[ch]->cbdvbsVolLNB, {{0, "Vertical(13V)"}, {1, "Horizontal(18V)"}});
        FillCombo(dvbs[ch]->cbdvbs22KHz, {{0, "OFF"}, {1, "ON"}});
        FillCombo(dvbt[ch]->cbdvbtBandwidth, {{0, "6M"}, {1, "7M"}, {2, "8M"}});
        FillCombo(dvbt[ch]->cbdvbtTransMode, {{0, "2K"}, {1, "8K"}});
        for (TunerLevelGauges* gauges : {static_cast<TunerLevelGauges*>(dvbc[ch]),
                                         static_cast<TunerLevelGauges*>(dvbs[ch]),
                                         static_cast<TunerLevelGauges*>(dvbt[ch])}) {
            gauges->lblSignalQuality->setText(QStringLiteral("Signal Quality"));
            gauges->lblSignalStrenth->setText(QStringLiteral("Signal Strength"));
        }
    }
}

D4DTunerPage::UnitKey D4DTunerPage::CurrentUnit() const
{
    return {context_.GetDeviceIp(), context_.GetDevicePort()};
}

bool D4DTunerPage::HasUnitBlock() const { return blockFrom_ && *blockFrom_ == CurrentUnit(); }

void D4DTunerPage::DropRead()
{
    blockFrom_.reset();
    UpdateSetButton();
}

void D4DTunerPage::UpdateSetButton()
{
    if (btnTunerSet)
        btnTunerSet->setEnabled(HasUnitBlock());
}

void D4DTunerPage::btnTunerGetClick()
{
    const UnitKey unit = CurrentUnit();
    if (const auto read = ReadBlock(unit)) {
        block_ = *read;
        blockFrom_ = unit;
    } else if (!HasUnitBlock()) {
        // Another unit's block stays on show but is never this one's to
        // write, nor its own unit's once the page has moved on.
        blockFrom_.reset();
    }
    ShowTunerBlock();
    UpdateSetButton();
}

// The whole block behind the echo, or nothing: a short reply is no block.
std::optional<TunerBlock> D4DTunerPage::ReadBlock(const UnitKey& unit) const
{
    const u8 request[3] = {0x47, kTunerType, 0x25};
    std::array<u8, kTunerBlockSize> bytes{};
    if (UdpRequestData(unit.ip, unit.port, request, 3, bytes.data(), static_cast<int>(bytes.size()),
                       context_.Timeout(kGetTimeoutMs)) != static_cast<int>(bytes.size()))
        return std::nullopt;
    return TunerBlock::Decode(bytes);
}

void D4DTunerPage::ShowTunerBlock()
{
    for (std::size_t ch = 0; ch < kTunerChannels; ++ch) {
        dvbc[ch]->hide();
        dvbs[ch]->hide();
        dvbt[ch]->hide();
        asi[ch]->hide();
        switch (TunerKindOf(block_.kinds[ch])) {
        case TunerKind::Asi: asi[ch]->show(); break;
        case TunerKind::DvbC: dvbc[ch]->show(); break;
        case TunerKind::DvbS: dvbs[ch]->show(); break;
        case TunerKind::DvbT: dvbt[ch]->show(); break;
        case TunerKind::None: break;
        }

        const TunerRecord& r = block_.records[ch];
        TfmD4DDvbs& s = *dvbs[ch];
        s.edtdvbsSatFreq->setText(WholeText(r.frequency));
        s.edtdvbsLNBFreq->setText(WholeText(r.lnbFrequency));
        s.edtdvbsSymbolRate->setText(WholeText(r.symbolRate));
        SelectValue(s.cbdvbsVolLNB, r.selector12);
        SelectValue(s.cbdvbs22KHz, r.selector13);

        TfmD4DDvbc& c = *dvbc[ch];
        c.edtdvbcSymbolRate->setText(WholeText(r.symbolRate));
        SelectValue(c.cbdvbcConstellation, r.selector12);
        c.edtdvbcFreq->setText(FloatToText(r.frequency / 100.0));

        TfmD4DDvbt& t = *dvbt[ch];
        SelectValue(t.cbdvbtBandwidth, r.selector12);
        SelectValue(t.cbdvbtTransMode, r.selector13);
        t.edtdvbtFreq->setText(FloatToText(r.frequency / 1000.0));
    }
}

void D4DTunerPage::ReadTunerControls()
{
    // Patched on a copy: a text that is not a number stops the read before
    // anything of it reaches the stored block.
    TunerBlock next = block_;
    for (std::size_t ch = 0; ch < kTunerChannels; ++ch) {
        TunerRecord& r = next.records[ch];
        switch (TunerKindOf(next.kinds[ch])) {
        case TunerKind::DvbC:
            r.selector12 = SelectorByte(dvbc[ch]->cbdvbcConstellation);
            r.symbolRate = Word(dvbc[ch]->edtdvbcSymbolRate);
            r.frequency = ScaledWord(dvbc[ch]->edtdvbcFreq, 2);
            break;
        case TunerKind::DvbS:
            r.frequency = Word(dvbs[ch]->edtdvbsSatFreq);
            r.lnbFrequency = Word(dvbs[ch]->edtdvbsLNBFreq);
            r.symbolRate = Word(dvbs[ch]->edtdvbsSymbolRate);
            r.selector12 = SelectorByte(dvbs[ch]->cbdvbsVolLNB);
            r.selector13 = SelectorByte(dvbs[ch]->cbdvbs22KHz);
            break;
        case TunerKind::DvbT:
            r.selector12 = SelectorByte(dvbt[ch]->cbdvbtBandwidth);
            r.selector13 = SelectorByte(dvbt[ch]->cbdvbtTransMode);
            r.frequency = ScaledWord(dvbt[ch]->edtdvbtFreq, 3);
            break;
        case TunerKind::Asi:
        case TunerKind::None:
            break;
        }
    }
    block_ = next;
}

void D4DTunerPage::btnTunerSetClick()
{
    const UnitKey unit = CurrentUnit();
    if (!HasUnitBlock()) {
        UpdateSetButton();
        ShowMessage(CatalogText(MsgId::GettingFailure), sheet_);
        return;
    }
    ReadTunerControls();
    const u8 header[3] = {0x47, kTunerType, 0x26};
    const auto bytes = block_.Encode();
    u8 reply[64];
    if (!SendWithEchoReply(unit.ip, unit.port, header, 3, bytes.data(), static_cast<int>(bytes.size()), reply,
                           sizeof reply, context_.Timeout(kSetTimeoutMs)))
        ShowMessage(CatalogText(MsgId::SettingFailure), sheet_);
}

void D4DTunerPage::ShowTunerLevels()
{
    UpdateSetButton();  // the frame may have moved to another unit
    const auto read = ReadBlock(CurrentUnit());
    if (!read)
        return;
    for (std::size_t ch = 0; ch < kTunerChannels; ++ch) {
        const TunerLevel& level = read->levels[ch];
        dvbc[ch]->SetLevels(level.strength, level.quality);
        dvbs[ch]->SetLevels(level.strength, level.quality);
        dvbt[ch]->SetLevels(level.strength, level.quality);
    }
}

}  // namespace vek
