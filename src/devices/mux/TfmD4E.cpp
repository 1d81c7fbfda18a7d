/*
 * Builds the four-tuner transmux page on top of TfmD85 and ties its controls to byte positions of
 * one input block. Get passes the block through the list from Fields(), which stores the channel
 * types in types_ first and then shows each tuner record by its type; Set takes the same fields
 * the other way. The poll reads the block through a binding of its own, statusBlock_, and only
 * colours lamps and moves gauges. BuildParametersPage() has to create the controls before it calls
 * Fields(), because the fields hold on to them.
 */
#include "devices/mux/TfmD4E.h"

#include "core/DeviceLink.h"
#include "core/FourTunerTransMux.h"
#include "devices/mux/TransMuxControls.h"
#include "devices/mux/TransMuxStreamIds.h"
#include "frames/BuiltLooks.h"
#include "platform/Colors.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/CatalogText.h"
#include "core/MessageCatalog.h"
#include "widgets/EditHelpers.h"
#include "widgets/ItemData.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TYesNoShape.h"
#include "widgets/TunerKindTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace vek {

namespace {

constexpr u8 kD4EType = TfmD4E::kD4ETypeCode;

}  // namespace

// Built on the first call and kept for the rest of the run, so the reference handed to the base
// class stays valid for every page. Block size and type code are the same constants that the
// constructor gives to the poll's exchange.
const TransMuxProfile& D4EProfile()
{
    static const TransMuxProfile profile{.type = kD4EType,
                                         .inputBlockSize = kFourTunerBlockSize,
                                         .lockBitsAt = kFourTunerLockBitsAt,
                                         .frameName = "fmD4E",
                                         .pidPassListName = "TD4EfmTransparentTransmit",
                                         .parametersCaption = "QAM",
                                         .inputNames = {"Channel 1", "Channel 2", "Channel 3", "Channel 4"},
                                         .outputNames = {"Channel 1", "Channel 2", "Channel 3", "Channel 4"},
                                         .lampNames = {"Channel 1", "Channel 2", "Channel 3", "Channel 4"}};
    return profile;
}

// StartContent() is called in the body, when the base class and all members are complete: a
// virtual call made during the base constructor would not reach the overrides of this class.
TfmD4E::TfmD4E(QWidget* owner)
    : TfmD85(owner, D4EProfile()), statusBlock_(*this, TransMuxBlockExchange(kD4EType, kFourTunerBlockSize))
{
    StartContent();
}

// The controls are made first, then the two tabs that lay them out, and the field list last.
// Moving BuildOutTab() or Fields() up would hand them null pointers.
void TfmD4E::BuildParametersPage()
{
    // These controls start without a parent; they get one when BuildOutTab() adds them to the
    // layout of gbQam.
    edtFreq = Named(new QLineEdit, "edtFreq");
    edtSymbol_rate = Named(new QLineEdit, "edtSymbol_rate");
    edtin_attenuation = Named(new QLineEdit, "edtin_attenuation");
    cbConstellation = Named(new QComboBox, "cbConstellation");
    cbsrc_interface = Named(new QComboBox, "cbsrc_interface");
    cbbandwith = Named(new QComboBox, "cbbandwith");
    chkEnableInsertNIT = Named(new QCheckBox, "chkEnableInsertNIT");
    for (int c = 0; c < kChannels; ++c)
        chk_output_switch[std::size_t(c)] = Named(new QCheckBox, ("chk_output_switch_" + std::to_string(c + 1)).c_str());
    BuildInputButtons();

    pgcInOut = Named(new QTabWidget, "pgcInOut");
    tabIn = Named(new QWidget, "tabIn");
    pgcTuner = Named(new QTabWidget(tabIn), "pgcTuner");
    for (int c = 0; c < kChannels; ++c) {
        auto* sheet = new QWidget(pgcTuner);
        sheet->setObjectName(QStringLiteral("tabChannel%1").arg(c + 1));
        tabChannel[std::size_t(c)] = sheet;
        pgcTuner->addTab(sheet, QStringLiteral("Channel %1").arg(c + 1));
        tuners[std::size_t(c)] = TunerSlot::Create(sheet, TunerPanelCopy::Plain);
    }
    (new QVBoxLayout(tabIn))->addWidget(pgcTuner);
    tabOut = BuildOutTab();
    pgcInOut->addTab(tabIn, QStringLiteral("In"));
    pgcInOut->addTab(tabOut, QStringLiteral("Out"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnGetInput);
    buttons->addWidget(btnSetInput);
    auto* page = new QVBoxLayout(tabParameters);
    page->addWidget(pgcInOut, 1);
    page->addLayout(buttons);

    // Fields() takes the control pointers as they stand at this moment, so no control it names may
    // be created or replaced afterwards.
    InputBlock().SetFields(Fields());
    // The edit is captured by value, because the filter runs long after the loop variable is gone.
    for (QLineEdit* edit : {edtFreq, edtSymbol_rate})
        InstallKeyFilter(edit, [edit](QChar c) { return TransMuxDecimalKey(edit, c); });
    ConnectExit(edtFreq, [this] { edtFreqExit(); });
    ConnectExit(edtSymbol_rate, [this] { edtD4ESymbolRateExit(); });
}

QWidget* TfmD4E::BuildOutTab()
{
    auto* out = Named(new QWidget, "tabOut");
    PnlInStatus = Named(new QWidget, "PnlInStatus");
    auto* lamps = new QGridLayout(PnlInStatus);
    lamps->addWidget(new QLabel(QStringLiteral("Ts_locked")), 0, 0);
    lamps->addWidget(new QLabel(QStringLiteral("Overflow")), 1, 0);
    for (int c = 0; c < kChannels; ++c) {
        const auto at = std::size_t(c);
        tsLockedLamps[at] = Named(new TYesNoShape, ("shpTsLocked" + std::to_string(c + 1)).c_str());
        overflowLamps[at] = Named(new TYesNoShape, ("shpOverflow" + std::to_string(c + 1)).c_str());
        for (TYesNoShape* lamp : {tsLockedLamps[at], overflowLamps[at]}) {
            lamp->setFixedSize(16, 16);
            // Only the first channel's lamps are offered.
            lamp->setVisible(c == 0);
        }
        // Column 0 holds the two captions, so channel c sits in column c + 1. The hidden lamps are
        // placed too, and the poll colours them like the first channel's.
        lamps->addWidget(tsLockedLamps[at], 0, c + 1);
        lamps->addWidget(overflowLamps[at], 1, c + 1);
    }

    gbQam = Named(new QGroupBox(QStringLiteral("QAM")), "gbQam");
    auto* qam = new QGridLayout(gbQam);
    // The returned row is where the unlabelled widgets go on; each of them takes one row.
    int row = AddLabelledRows(qam, {{"Frequency(MHz)", edtFreq},
                                    {"Symbol Rate(MS/s)", edtSymbol_rate},
                                    {"RF Attenuation(dB)", edtin_attenuation},
                                    {"Constellation", cbConstellation}});
    qam->addWidget(btnPsiEdit, row++, 1);
    // Present for the block, not offered to the operator.
    for (QWidget* hidden : {static_cast<QWidget*>(cbsrc_interface), static_cast<QWidget*>(cbbandwith),
                            static_cast<QWidget*>(chkEnableInsertNIT)}) {
        qam->addWidget(hidden, row++, 1);
        hidden->hide();
    }
    for (QCheckBox* box : chk_output_switch) {
        qam->addWidget(box, row++, 1);
        box->hide();
    }

    // All eight lamps, four per row, are recorded here while they still have their built look,
    // before a poll can colour them.
    std::vector<TYesNoShape*> channelLamps(tsLockedLamps.begin(), tsLockedLamps.end());
    channelLamps.insert(channelLamps.end(), overflowLamps.begin(), overflowLamps.end());
    builtLamps_ = ShowAsBuiltForAnotherUnit(Views(), {.lamps = channelLamps});

    auto* page = new QVBoxLayout(out);
    page->addWidget(PnlInStatus);
    page->addWidget(gbQam);
    page->addStretch(1);
    return out;
}

// Maps the block to the controls, one entry per value. A tuner record lies at kFourTunerRecordsAt
// plus c times the record size, so the third channel (c = 2) starts two records after the first.
// The lambdas capture this and use types_ and tuners, so the list must not outlive the page.
std::vector<BoundField> TfmD4E::Fields()
{
    std::vector<BoundField> fields;
    // The types first: the records show on their panels.
    fields.push_back(Coded(kFourTunerTypesAt, kChannels, [this](auto bytes) { ShowInputTypes(bytes); },
                           [](auto) {})
                         .ShowOnly()
                         .Unknown([this] { cbsrc_interface->setCurrentIndex(-1); }));
    for (std::size_t c = 0; c < kChannels; ++c) {
        // Each channel starts from its own record as read; ASI and IP
        // channels go back as read.
        fields.push_back(Coded(
            kFourTunerRecordsAt + c * TunerRecord::kSize, TunerRecord::kSize,
            [this, c](auto bytes) { ShowOutputParams(CommonTunerKinds(), types_[c], tuners[c], DecodeTunerRecord(bytes)); },
            [this, c](auto bytes) {
                // types_[c] is looked up when the lambda runs, not when the field is made, so the
                // panel is read by the type that ShowInputTypes() stored last.
                TunerRecord record = DecodeTunerRecord(bytes);
                ReadOutputParams(CommonTunerKinds(), types_[c], tuners[c], record);
                EncodeTunerRecord(record, bytes);
            })
            .Unknown([this, c] { tuners[c].ShowUnknown(); }));
    }
    // From here on the offsets are fixed: four bytes each at 88, 92 and 96, two at 100, then 102
    // and 103. The output switches take 108 to 111, one per channel; 104 to 107 have no control
    // here.
    fields.push_back(Scaled(88, 4, edtFreq, 2));
    fields.push_back(Scaled(92, 4, edtSymbol_rate, 3));
    fields.push_back(ListValue(96, cbbandwith, 4).Signed().NoneWrites(-1));
    fields.push_back(Scaled(100, 2, edtin_attenuation, 1));
    fields.push_back(ListValue(102, cbConstellation));
    fields.push_back(Flag(103, chkEnableInsertNIT));
    for (std::size_t c = 0; c < kChannels; ++c)
        fields.push_back(ExactFlag(108 + c, chk_output_switch[c]));
    return fields;
}

// Keeps the types for the record fields, which look them up by channel. If fewer than four bytes
// come, the remaining channels keep their earlier type. The combo shows the first channel only:
// bytes 2, 3, 1, 0 select DVB-C there.
void TfmD4E::ShowInputTypes(std::span<const std::uint8_t> types)
{
    for (std::size_t c = 0; c < kChannels && c < types.size(); ++c)
        types_[c] = types[c];
    if (!types.empty())
        ValueItems(cbsrc_interface).selectQuietly(IndexOfValue(cbsrc_interface, types[0]));
}

// The combo of the input kind is filled, cleared and only then recorded in builtInput_, so that
// another unit starts with no kind selected instead of the first item.
void TfmD4E::LoadInputCaptions()
{
    // The ids switch to hexadecimal together with the captions that say 0x; changing one without
    // the other would make the operator misread the numbers.
    StreamIds().ShowInHex();
    lblTS_ID->setText(QStringLiteral("Transport Stream ID(0x)"));
    lblTeleOrgNetworkId->setText(QStringLiteral("Original Network ID(0x)"));
    chkEnableInsertNIT->setText(QStringLiteral("NIT Insertion"));
    pgcInOut->setCurrentIndex(0);
    pgcTuner->setCurrentIndex(0);
    FillCombo(cbsrc_interface, {{0, "ASI"}, {1, "IP"}, {2, "DVB-C"}, {3, "DVB-S"}, {4, "DVB-S2"}, {5, "DVB-T"}});
    // No kind until the unit names one: its first item is no reading.
    cbsrc_interface->setCurrentIndex(-1);
    // Shown from the types the unit read, never written back.
    builtInput_ = ShowAsBuiltForAnotherUnit(Views(), {.choices = {cbsrc_interface}});
    FillCombo(cbConstellation, {{0, "16 QAM"}, {1, "32 QAM"}, {2, "64 QAM"}, {3, "128 QAM"}, {4, "256 QAM"}});
    // The values do not follow the positions. selectQuietly() takes a position, so the 0 below
    // selects the first item, 6MHz, whose value is 1.
    FillCombo(cbbandwith, {{1, "6MHz"}, {0, "8MHz"}});
    ValueItems(cbbandwith).selectQuietly(0);
}

void TfmD4E::ClearInputControls()
{
    // The tuner panels keep what they show; the next Get renews them.
    edtFreq->clear();
    edtSymbol_rate->clear();
    // The block read earlier goes along with the texts, so it does not outlive what the controls
    // showed.
    InputBlock().DropLastRead();
}

// Only a missing reply is told to the operator; any other result of Set() ends here without a
// message.
void TfmD4E::btnSetInputClick()
{
    // No check: the tuner panels take what the unit takes.
    if (InputBlock().Set() == BlockBinding::SetResult::NoReply)
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

// Runs when the operator leaves the edit and brings the rate into the range 0 to 7, so 9 becomes
// 7.
void TfmD4E::edtD4ESymbolRateExit() { ClampEditFloat(edtSymbol_rate, 0, 7, 0.001); }

// Sets the poll's wait and the bitrate request's wait together. Until it is called, the bitrate
// request waits 100 ms.
void TfmD4E::SetStatusWait(int ms)
{
    statusBlock_.Exchange().getTimeoutMs = ms;
    bitrateWaitMs_ = ms;
}

// A block that came but cannot be decoded is handled like a missing reply: the method returns
// before any lamp or gauge is set from it. The input lamps turn white only while the binding holds
// no reading at all.
void TfmD4E::PollInputStatus()
{
    const bool read = statusBlock_.Reread();
    const std::optional<FourTunerStatus> status =
        read ? DecodeFourTunerStatus(statusBlock_.LastRead()) : std::nullopt;
    if (!status) {
        // A failed poll keeps the colours of this unit's last reading.
        if (!statusBlock_.HasLastRead())
            for (TYesNoShape* lamp : {spAsi1, spAsi2, spQpsk, spAsi3})
                lamp->setBrushColor(BgrColor(bgr::White));
        return;
    }
    // The array order assigns channels to the lamps: channel 3 uses spQpsk and channel 4 uses
    // spAsi3. The loop above needs no order, this one does.
    TYesNoShape* inputLamps[] = {spAsi1, spAsi2, spQpsk, spAsi3};
    for (std::size_t c = 0; c < kChannels; ++c) {
        // The first colour stands for true, the second for false. A lost input lock is red, a
        // missing TS lock only silver, and overflow is the one lamp that is red when its flag is
        // set.
        SetLampColor(inputLamps[c], status->inputLocked[c], bgr::Lime, bgr::Red);
        SetLampColor(tsLockedLamps[c], status->tsLocked[c], bgr::Lime, bgr::Silver);
        SetLampColor(overflowLamps[c], status->overflow[c], bgr::Red, bgr::Silver);
        tuners[c].SetLevels(status->levels[c].strength, status->levels[c].quality);
    }
}

// Returns false without a selected port or without a reply that decodes; programs and bitrate are
// then left as the caller had them.
bool TfmD4E::ReadOutputBitrate(int& programs, int& bitrate)
{
    const int port = SelectedPort();
    if (port < 0)
        return false;
    const u8 request[3] = {0x47, kD4EType, 0x10};
    std::vector<u8> reply(1024);
    const int n = UdpRequestBuf(GetIp(), port, request, 3, reply.data(), int(reply.size()), bitrateWaitMs_);
    const std::optional<FourTunerBitrate> rate = DecodeFourTunerBitrateReply(Received(reply.data(), n), kD4EType);
    if (!rate)
        return false;
    programs = rate->programs;
    // The unit's rate is unsigned with 32 bits. Limiting it first keeps a large value from turning
    // negative: 3000000000 becomes 2147483647.
    bitrate = int(std::min<std::uint32_t>(rate->kbps, std::numeric_limits<int>::max()));
    return true;
}

TfmDev* CreateD4EFrame(QWidget* owner) { return new TfmD4E(owner); }

}  // namespace vek
