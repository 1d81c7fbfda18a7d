/*
 * Binds one block of unit bytes to a page of widgets and polls the same block for its lamps and
 * gauges. The controls are built first, then Fields() ties byte ranges to them, and the base
 * frame's block uses that list for Get and Set. Polling takes a separate path: RefreshStatus()
 * requests a block of its own and ShowPolledStatus() passes on only the status decoded from it, so
 * edits in progress stay as they are. The type bytes stored in types_ link the two halves of a
 * Get, since they decide how each channel's tuner bytes are shown and read.
 */
#include "devices/mux/TfmDA2.h"

#include "core/DeviceLink.h"
#include "devices/mux/TfmOutput_param.h"
#include "devices/mux/TunerGatewayBlock.h"
#include "frames/PollExchange.h"
#include "frames/BuiltLooks.h"
#include "platform/Colors.h"
#include "widgets/EditHelpers.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vek {

TfmDA2::TfmDA2(QWidget* owner) : TfmBlockFrame(owner, kTypeCode, kTypeCode, TunerGatewayExchange())
{
    setObjectName(QStringLiteral("fmDA2"));
    DevType = kTypeCode;
    // Until the build has run, the widget pointers are null, so methods that can be called earlier
    // have to check or defer, as LoadCaptions() and RefreshStatus() do.
    BuildContent([this] { BuildControls(); });
}

TfmDA2::~TfmDA2() = default;

void TfmDA2::BuildControls()
{
    pgcInOut = Named(new QTabWidget(this), "pgcInOut");
    // Both pages start without a parent; addTab() below hands them to the tab widget, which then
    // owns them.
    tabIn = Named(new QWidget, "tabIn");
    tabOut = Named(new QWidget, "tabOut");
    BuildInputTab();
    BuildParametersTab();
    pgcInOut->addTab(tabIn, QString());
    pgcInOut->addTab(tabOut, QString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgcInOut, 1);
    layout->addLayout(ButtonRow({btnGet, btnSet}));
    // Both tabs must exist by now, because Fields() dereferences the output panels and binds the
    // address and MAC edits.
    Block().SetFields(Fields());
    std::vector<TYesNoShape*> lamps(lockLamps.begin(), lockLamps.end());
    lamps.insert(lamps.end(), overflowLamps.begin(), overflowLamps.end());
    builtLooks_ = ShowAsBuiltForAnotherUnit(Views(), {.lamps = lamps});
}

void TfmDA2::BuildInputTab()
{
    pgcTuner = Named(new QTabWidget, "pgcTuner");
    for (std::size_t c = 0; c < kChannels; ++c) {
        auto* sheet = new QWidget(pgcTuner);
        sheet->setObjectName(QStringLiteral("tabChannel%1").arg(c + 1));
        pgcTuner->addTab(sheet, QStringLiteral("Channel %1").arg(c + 1));
        tabChannel[c] = sheet;
        auto* panels = new QWidget(sheet);
        panels->setMinimumHeight(220);
        tuners[c] = TunerSlot::Create(panels, TunerPanelCopy::Plain);
        auto* bottom = NewNamed<QWidget>(sheet, c == 0 ? "pnlOutput_param" : "pnlOutput_paramN");
        outputs[c] = new TfmOutput_param(bottom);
        outputs[c]->setObjectName(QStringLiteral("fmOutput_param%1").arg(c + 1));
        (new QVBoxLayout(bottom))->addWidget(outputs[c]);
        auto* column = new QVBoxLayout(sheet);
        column->addWidget(panels, 1);
        column->addWidget(bottom);
    }
    (new QVBoxLayout(tabIn))->addWidget(pgcTuner);
}

void TfmDA2::BuildParametersTab()
{
    pnlDataIP = NewNamed<QWidget>(tabOut, "pnlDataIP");
    pnlDataIP->setMinimumWidth(140);
    dataIp = TIPEdit::CreateIn(pnlDataIP);
    auto* grid = new QGridLayout(tabOut);
    grid->addWidget(NamedLabel(tabOut, "lblDataIP", QStringLiteral("Data IP")), 0, 0);
    grid->addWidget(pnlDataIP, 0, 1, 1, 6);
    grid->addWidget(NamedLabel(tabOut, "lblMac", QStringLiteral("MAC")), 1, 0);
    // One edit of at most two hex digits per MAC byte. The six edits fill columns 1 to 6, the same
    // columns the data IP panel spans.
    for (std::size_t k = 0; k < edtMac.size(); ++k) {
        edtMac[k] = NamedEdit(tabOut, ("edtMac" + std::to_string(k + 1)).c_str(), 2);
        InstallKeyFilter(edtMac[k], IsHexKey);
        grid->addWidget(edtMac[k], 1, int(k) + 1);
    }
    grid->addWidget(NamedLabel(tabOut, "lblLock", QStringLiteral("Lock")), 3, 0);
    grid->addWidget(NamedLabel(tabOut, "lblOverflow", QStringLiteral("Overflow")), 4, 0);
    for (std::size_t c = 0; c < kChannels; ++c) {
        const bool tuner = c < 6;
        // Channels 0 to 5 are named shaTuner1 to shaTuner6, and channels 6 and 7 become shaASI1
        // and shaASI2 through c - 5.
        const std::string base = tuner ? "shaTuner" + std::to_string(c + 1) : "shaASI" + std::to_string(c - 5);
        lockLamps[c] = Named(new TYesNoShape(tabOut), base.c_str());
        overflowLamps[c] = Named(new TYesNoShape(tabOut), (base + "Overflow").c_str());
        for (TYesNoShape* lamp : {lockLamps[c], overflowLamps[c]})
            lamp->setFixedSize(16, 16);
        grid->addWidget(new QLabel(QStringLiteral("Channel %1").arg(c + 1), tabOut), 2, int(c) + 1);
        grid->addWidget(lockLamps[c], 3, int(c) + 1);
        grid->addWidget(overflowLamps[c], 4, int(c) + 1);
    }
    grid->setRowStretch(5, 1);
}

std::vector<BoundField> TfmDA2::Fields()
{
    // The types first: the tuner rows show by them. They go back as read.
    std::vector<BoundField> fields = {Coded(
        kTunerGatewayTypesAt, kChannels,
        [this](std::span<const std::uint8_t> bytes) { std::copy(bytes.begin(), bytes.end(), types_.begin()); },
        [](std::span<std::uint8_t>) {})};
    for (std::size_t c = 0; c < kChannels; ++c) {
        // Offsets inside a record are relative to this start, so channel 0 begins at byte 0 and
        // channel 1 one record size later.
        const std::size_t at = c * kTunerGatewayRecordSize;
        TfmOutput_param& out = *outputs[c];
        // Each channel's tuner values start from its own record as read: a
        // channel of a type without values sends its record back unchanged.
        BoundField tuner = Coded(
            at + kTunerGatewayTunerAt, TunerRecord::kSize,
            [this, c](std::span<const std::uint8_t> bytes) {
                // Relies on types_ being filled already by the first field of the same read; with
                // the fields in another order the panel would follow the previous type.
                ShowOutputParams(types_[c], tuners[c], DecodeTunerRecord(bytes));
            },
            [this, c](std::span<std::uint8_t> bytes) {
                // Decode, overlay, encode: ReadOutputParams() changes the record decoded from the
                // bytes already there, so what the panel does not supply keeps its value.
                TunerRecord record = DecodeTunerRecord(bytes);
                ReadOutputParams(types_[c], tuners[c], record);
                EncodeTunerRecord(record, bytes);
            })
            .Unknown([this, c] { tuners[c].ShowUnknown(); });
        // Around the tuner part the record holds the address at 0, zeros at 4 to 11, the port at
        // 12, the enable flag at 14, a zero at 15, the source port at 32 and zeros at 34 and 35.
        // Going through a named vector type gives mutable elements, so they can be moved out; a
        // bare initializer list would have const ones.
        for (BoundField& f : std::vector<BoundField>{
                 Ipv4(at, out.ipEdit), Constant(at + 4, 8, 0), Integer(at + 12, 2, out.edtPortNumber),
                 Flag(at + 14, out.chkIPOutEnable), Constant(at + 15, 1, 0), std::move(tuner),
                 Integer(at + 32, 2, out.edtSourcePort), Constant(at + 34, 2, 0)})
            fields.push_back(std::move(f));
    }
    fields.push_back(Ipv4(kTunerGatewayDataIpAt, dataIp));
    // Each edit covers a single byte, so edtMac[0] is the first byte of the address and edtMac[5]
    // the last.
    for (std::size_t k = 0; k < edtMac.size(); ++k)
        fields.push_back(HexNumber(kTunerGatewayMacAt + k, 1, edtMac[k]));
    fields.push_back(Constant(298, 2, 0));
    // The status area and the unused bytes are sent as zero.
    fields.push_back(Constant(kTunerGatewayTypesAt + kChannels, kTunerGatewayBlockSize - kTunerGatewayTypesAt - kChannels, 0));
    return fields;
}

void TfmDA2::LoadCaptions()
{
    // Before the build this queues the same call for later and returns, as the tabs and output
    // panels below do not exist yet.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    LoadButtonCaptions();
    pgcInOut->setTabText(pgcInOut->indexOf(tabIn), QStringLiteral("Input"));
    pgcInOut->setTabText(pgcInOut->indexOf(tabOut), QStringLiteral("Parameters"));
    for (TfmOutput_param* out : outputs)
        out->LoadCaptions();
    pgcInOut->setCurrentIndex(0);
    pgcTuner->setCurrentIndex(0);
}

void TfmDA2::SetReplyWaits(int ms)
{
    // Get and Set take the new wait from the exchange, while a status poll copies statusWaitMs_
    // when it starts, so a poll already under way keeps its old wait.
    Block().Exchange().getTimeoutMs = ms;
    Block().Exchange().setTimeoutMs = ms;
    statusWaitMs_ = ms;
}

// The first callback does the waiting and uses only the unit and the copied wait, never the page.
// The second receives the reply and touches the widgets.
void TfmDA2::RefreshStatus()
{
    if (!ContentBuilt())
        return;
    // The unit is asked off the UI thread: a silent one keeps no input.
    PollAsk<std::vector<std::uint8_t>>(
        [ms = statusWaitMs_](const PollUnit& unit) {
            const std::uint8_t request[3] = {0x47, kTunerGatewayType, 0x03};
            return PollData(unit.ip, unit.port, request, int(kTunerGatewayBlockSize), ms);
        },
        [this](std::vector<std::uint8_t> block) { ShowPolledStatus(block); });
}

void TfmDA2::ShowPolledStatus(const std::vector<std::uint8_t>& block)
{
    // Without the whole block the lamps and gauges keep what they show.
    if (block.size() != kTunerGatewayBlockSize)
        return;
    const std::optional<TunerGatewayStatus> status = DecodeTunerGatewayStatus(block);
    if (!status)
        return;
    for (std::size_t c = 0; c < kChannels; ++c) {
        // The two lamps read in opposite senses: a locked channel is lime and an unlocked one red,
        // while overflow turns its lamp red and normal flow leaves it silver.
        SetLampColor(lockLamps[c], status->locked[c] ? 1 : 0, bgr::Lime, bgr::Red);
        SetLampColor(overflowLamps[c], status->overflow[c] ? 1 : 0, bgr::Red, bgr::Silver);
        tuners[c].SetLevels(status->levels[c].strength, status->levels[c].quality);
    }
}

TfmDev* CreateDA2Frame(QWidget* owner) { return new TfmDA2(owner); }

}  // namespace vek
