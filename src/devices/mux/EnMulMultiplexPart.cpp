/*
 * Builds the tab set for the multiplexer side of one unit and turns its buttons into UDP requests.
 * The constructor creates the widgets and takes over the clicks of the embedded editors, so
 * control runs from a button to a method here and on to Ask, SendEnMulNit or the PID pass binding.
 * The PID filter is written only to the address and port it was read from, and ForgetUnit drops
 * what was read when the unit changes. Lamps and monitor are fed by the owner through
 * ShowVideoAlarms and RefreshMonitor. BuildEnMulHalves sets this part beside the encoder sheets of
 * a frame.
 */
#include "devices/mux/EnMulMultiplexPart.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "core/PidPassTable.h"
#include "core/Transfers.h"
#include "devices/mux/EnMulCommands.h"
#include "devices/mux/EnMulProgramPage.h"
#include "editors/TfmNIT.h"
#include "editors/TfrPidFilter.h"
#include "editors/TransparentTransmitBinding.h"
#include "frames/BuiltLooks.h"
#include "editors/TransparentTransmitDialogs.h"
#include "editors/TransparentTransmitList.h"
#include "frames/BuiltLooks.h"
#include "frames/ItemListBinding.h"
#include "frames/TfmDev.h"
#include "frames/UnitAddress.h"
#include "platform/CatalogText.h"
#include "platform/Colors.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TYesNoShape.h"
#include "widgets/TfmMonitor1Out.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

namespace {

constexpr MsgId kMultiplexLampTexts[] = {MsgId::Channel1, MsgId::Channel2, MsgId::Channel3, MsgId::Channel4};
constexpr std::size_t kMultiplexReplyRoom = 1024;
constexpr std::size_t kMultiplexPidFilterHeader = 4;
// The NIT command puts 47 04 in front of the packets and seven zero bytes behind them, which
// leaves 2048 - 9 = 2039 bytes for the packets.
constexpr std::size_t kMultiplexNitRoom = 2048 - 9;  // the datagram holds 2048 bytes
// Video alarm codes run on from here, one per channel: code 4 belongs to lamp 0 and code 7 to lamp
// 3.
constexpr int kMultiplexFirstVideoAlarm = 4;                  // "Channel 1 No Video Input"

QString NoPidPassListText(int channel) { return QStringLiteral("Input channel %1 has no PID pass list").arg(channel); }

}  // namespace

// Only a reference to the unit is kept, so it must outlive this widget. Address and port are asked
// for anew at each request and thus follow a change of unit.
EnMulMultiplexPart::EnMulMultiplexPart(const UnitAddress& unit, std::uint8_t type, QWidget* parent)
    : QWidget(parent), unit_(unit), type_(type)
{
    setObjectName(QStringLiteral("EnMulMultiplexPart"));
    pgcMul = Named(new QTabWidget(this), "pgcMul");
    (new QVBoxLayout(this))->addWidget(pgcMul);
    // The sheets start without a parent; addTab below hands them to pgcMul, which owns them from
    // then on.
    TabSheet31 = Named(new QWidget, "TabSheet31");
    tabMonitor = Named(new QWidget, "tabMonitor");
    TabSheet52 = Named(new QWidget, "TabSheet52");
    TabSheet35 = Named(new QWidget, "TabSheet35");
    TabSheet34 = Named(new QWidget, "TabSheet34");

    mux = new EnMulProgramPage(unit_, type_, TabSheet31);
    GroupBox40 = Named(new QGroupBox(QStringLiteral("Alarm Status of Each Channel")), "GroupBox40");
    auto* lampRow = new QHBoxLayout(GroupBox40);
    // Lamp i carries the number i + 3. LoadCaptions finds the labels again by these names, so
    // renaming one here alone would leave it without its caption.
    static constexpr const char* kLampNames[] = {"Shape3", "Shape4", "Shape5", "Shape6"};
    static constexpr const char* kLampLabelNames[] = {"lblShape3", "lblShape4", "lblShape5", "lblShape6"};
    for (std::size_t i = 0; i < kLamps; ++i) {
        lamps[i] = Named(new TYesNoShape, kLampNames[i]);
        lamps[i]->setFixedSize(16, 16);
        lampRow->addWidget(lamps[i]);
        lampRow->addWidget(Named(new QLabel, kLampLabelNames[i]));
    }
    auto* control = new QVBoxLayout(TabSheet31);
    control->addWidget(mux, 1);
    control->addWidget(GroupBox40);

    fmMonitor = Named(new TfmMonitor1Out, "fmMonitor");
    (new QVBoxLayout(tabMonitor))->addWidget(fmMonitor);
    monitorView_ = unit.Views().Add([this] { fmMonitor->Forget(); });
    lampsView_ = ShowAsBuiltForAnotherUnit(unit.Views(), {.lamps = {lamps.begin(), lamps.end()}});
    frPidFilter1 = Named(new TfrPidFilter, "frPidFilter1");
    (new QVBoxLayout(TabSheet52))->addWidget(frPidFilter1);
    fmTransparentTransmit1 = Named(new TfmTransparentTransmit, "fmTransparentTransmit1");
    (new QVBoxLayout(TabSheet35))->addWidget(fmTransparentTransmit1);
    fmNIT1 = Named(new TfmNIT, "fmNIT1");
    (new QVBoxLayout(TabSheet34))->addWidget(fmNIT1);

    for (QWidget* sheet : {TabSheet31, tabMonitor, TabSheet52, TabSheet35, TabSheet34})
        pgcMul->addTab(sheet, QString());
    // A window of 50 samples until the operator first changes tabs, then of 25.
    fmMonitor->ResetChart(kFirstChartPoints);
    // Connected only after the sheets are in, because adding the first tab to an empty QTabWidget
    // already emits currentChanged.
    connect(pgcMul, &QTabWidget::currentChanged, this, Guarded([this](int) {
                fmMonitor->ResetChart();
                if (monitorShownChanged)
                    monitorShownChanged(MonitorShown());
            }));

    ConnectGuarded(frPidFilter1->btnGetPidFilterTable, &QPushButton::clicked, this,
                   &EnMulMultiplexPart::frPidFilter1btnGetPidFilterTableClick);
    ConnectGuarded(frPidFilter1->btnWritePidFilterTable, &QPushButton::clicked, this,
                   &EnMulMultiplexPart::frPidFilter1btnWritePidFilterTableClick);
    TfmTransparentTransmit* list = fmTransparentTransmit1;
    // These buttons arrive with handlers of their own. Without the disconnect a click would run
    // both the old handler and the one below, and it has to come first, since it drops every
    // receiver of clicked, ours included.
    for (QPushButton* own : {list->btnAdd, list->btnGetTransparentTransmitTable, list->btnSetTransparentTransmitTable})
        QObject::disconnect(own, &QPushButton::clicked, nullptr, nullptr);
    ConnectGuarded(list->btnAdd, &QPushButton::clicked, this, &EnMulMultiplexPart::btnAddClick);
    ConnectGuarded(list->btnGetTransparentTransmitTable, &QPushButton::clicked, this,
                   &EnMulMultiplexPart::btnGetTransparentTransmitTableClick);
    ConnectGuarded(list->btnSetTransparentTransmitTable, &QPushButton::clicked, this,
                   &EnMulMultiplexPart::btnSetTransparentTransmitTableClick);
    // Modifying a row goes through the same channel and row-count checks as adding one;
    // addingEntry_ tells the two cases apart.
    list->EditEntryHook = [this](TTransparentTransmitEntry& entry) { return EditPidPassEntry(entry); };
    QObject::disconnect(fmNIT1->btnSend, &QPushButton::clicked, nullptr, nullptr);
    ConnectGuarded(fmNIT1->btnSend, &QPushButton::clicked, this, &EnMulMultiplexPart::fmNIT1btnSendClick);

    // The exchange keeps its default type byte 0x48 instead of taking type_, because the 0x9A
    // encoder speaks the pass lists with 0x48 too. The view refers to the lists, so they are
    // created first and, being declared first, destroyed last.
    pidPassLists_ = std::make_unique<ItemListBinding>(unit_, EnMulPidPassExchange());
    pidPassView_ = std::make_unique<TransparentTransmitBinding>(*fmTransparentTransmit1, *pidPassLists_,
                                                                OldNewPidItems());
}

// Defined here and not in the header, where the classes held by unique_ptr are only forward
// declared and could not be deleted.
EnMulMultiplexPart::~EnMulMultiplexPart() = default;

void EnMulMultiplexPart::LoadCaptions()
{
    pgcMul->setTabText(pgcMul->indexOf(TabSheet31), CatalogText(MsgId::ProgramControl));
    pgcMul->setTabText(pgcMul->indexOf(tabMonitor), CatalogText(MsgId::RealtimeMonitor));
    pgcMul->setTabText(pgcMul->indexOf(TabSheet52), CatalogText(MsgId::PidFilterTable));
    pgcMul->setTabText(pgcMul->indexOf(TabSheet35), CatalogText(MsgId::PidPass));
    pgcMul->setTabText(pgcMul->indexOf(TabSheet34), CatalogText(MsgId::NitParameters));
    // The names start at lblShape3, so i = 0 finds the label of channel 1 and i = 3 finds
    // lblShape6.
    for (std::size_t i = 0; i < kLamps; ++i)
        if (auto* label = findChild<QLabel*>(QStringLiteral("lblShape%1").arg(i + 3)))
            label->setText(CatalogText(kMultiplexLampTexts[i]));
    mux->InitMuxPage();
    fmMonitor->LoadCaptions();
    fmNIT1->LoadCaptions();
    // The unit takes one NIT for its one output.
    fmNIT1->rbToCh1->setVisible(false);
    fmNIT1->rbToCh2->setVisible(false);
    fmTransparentTransmit1->LoadCaptions();
}

void EnMulMultiplexPart::ForgetUnit()
{
    mux->Helper().ForgetPrograms();
    pidPassView_->Clear();
    frPidFilter1->Clear();
    // With no origin left, a PID filter write is refused until the table has been read from the
    // new unit.
    pidFilterReadAt_.reset();
}

std::pair<std::string, int> EnMulMultiplexPart::Here() const { return {unit_.GetIp(), unit_.GetPort()}; }

// Returns the reply cut to the bytes received. A timeout or an error gives an empty vector, so
// callers must check the size before they look at any byte.
std::vector<std::uint8_t> EnMulMultiplexPart::Ask(const std::vector<std::uint8_t>& request, int timeoutMs) const
{
    std::vector<std::uint8_t> reply(kMultiplexReplyRoom, 0);
    const int n = UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), request.data(), static_cast<int>(request.size()),
                                reply.data(), static_cast<int>(reply.size()), timeoutMs);
    reply.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return reply;
}

// --- lamps and monitor ---------------------------------------------------------------------------

void EnMulMultiplexPart::ShowVideoAlarms(const AlarmReply& reply)
{
    // Each call starts from all green, so a lamp turns green again once its code is gone. The
    // codes 5, 1, 0, 6 light only the second lamp: 5 - 4 = 1, 1 - 4 is negative and skipped, and 0
    // ends the list before 6 is looked at.
    std::array<bool, kLamps> red{};
    for (std::uint16_t code : reply.codes) {
        if (code == 0)
            break;
        const int channel = code - kMultiplexFirstVideoAlarm;
        if (channel >= 0 && channel < kLamps)
            red[static_cast<std::size_t>(channel)] = true;
    }
    PaintLamps(red);
}

void EnMulMultiplexPart::PaintLamps(const std::array<bool, kLamps>& red)
{
    for (std::size_t i = 0; i < kLamps; ++i)
        lamps[i]->setBrushColor(BgrColor(red[i] ? bgr::Red : bgr::Green));
}

bool EnMulMultiplexPart::MonitorShown() const { return pgcMul->currentWidget() == tabMonitor; }

void EnMulMultiplexPart::RefreshMonitor(bool online)
{
    // A hidden monitor costs no request, and the chart gets no sample for that time.
    if (!MonitorShown())
        return;
    // The sample keeps its initial values when the unit is offline, silent or answers with another
    // echo, so the chart still moves on by one point.
    StreamStatus sample;
    if (online) {
        const std::vector<std::uint8_t> request = {0x47, type_, 0x10, 0x00};
        const std::vector<std::uint8_t> reply = Ask(request, kMonitorTimeoutMs);
        constexpr std::size_t kEcho = 3;
        // The count overwrites the request's fourth byte; the rate follows it.
        if (reply.size() >= kEcho + 3 && std::equal(request.begin(), request.begin() + kEcho, reply.begin()))
            sample = DecodeStreamStatus(ReplyBytes(reply).subspan(kEcho));
    }
    fmMonitor->AddSample(sample.status, sample.bitrate);
}

// --- PID filter ----------------------------------------------------------------------------------

void EnMulMultiplexPart::frPidFilter1btnGetPidFilterTableClick()
{
    const std::vector<std::uint8_t> request = {0x47, type_, 0x11, 0x00};
    const std::vector<std::uint8_t> reply = Ask(request, kPidFilterTimeoutMs);
    // Without a reply the list stays: an empty one would unblock every PID on the next write.
    if (reply.size() <= kMultiplexPidFilterHeader || !std::equal(request.begin(), request.end(), reply.begin())) {
        ShowMessage(CatalogText(MsgId::GettingFailure), this);
        return;
    }
    // The origin is noted even when the table turns out incomplete; the Whole check then keeps
    // such a table from being written.
    pidFilterReadAt_ = Here();
    if (frPidFilter1->ShowTable(ReplyBytes(reply).subspan(kMultiplexPidFilterHeader)) != ParseResult::Complete)
        ShowMessage(CatalogText(MsgId::PidFilterNotReadWhole), this);
}

void EnMulMultiplexPart::frPidFilter1btnWritePidFilterTableClick()
{
    // An empty optional differs from every address, so this also refuses a write before the first
    // read. Sending one unit's table to another would replace that unit's filter.
    if (pidFilterReadAt_ != Here()) {
        ShowMessage(CatalogText(MsgId::GettingFailure), this);
        return;
    }
    if (!frPidFilter1->Whole()) {
        ShowMessage(CatalogText(MsgId::PidFilterNotWholeNotSent), this);
        return;
    }
    // The request goes out at its full 1024 bytes, zero behind the packed table; length does not
    // shorten it. The table itself has 1024 - 4 = 1020 bytes of room.
    std::vector<std::uint8_t> request(kMultiplexReplyRoom, 0);
    request[0] = 0x47;
    request[1] = type_;
    request[2] = 0x11;
    request[3] = 0x01;
    int length = 0;
    if (frPidFilter1->PackTable(std::span(request).subspan(kMultiplexPidFilterHeader), length) < 0)
        return;
    // Any reply at all counts as success here; its content is not compared with the request.
    if (Ask(request, kPidFilterTimeoutMs).empty())
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

// --- PID pass ------------------------------------------------------------------------------------

bool EnMulMultiplexPart::EditPidPassEntry(TTransparentTransmitEntry& entry)
{
    TfrmTransparentTransmit2 dialog(this);
    dialog.LoadCaptions();
    // The dialog works on a copy, so a cancelled or refused edit leaves the caller's entry as it
    // was.
    TTransparentTransmitEntry edited = entry;
    if (!dialog.EditEntry(edited))
        return false;
    // Only input channels 1 to kOnOffChannels have a pass list on the unit; a row for another
    // channel could not be sent.
    if (edited.inputChannel < 1 || edited.inputChannel > kOnOffChannels) {
        ShowMessage(NoPidPassListText(edited.inputChannel), this);
        return false;
    }
    // A row more than the 64 the unit keeps for the channel.
    int rows = 0;
    for (const TTransparentTransmitEntry* row : fmTransparentTransmit1->Entries())
        if (row->inputChannel == edited.inputChannel)
            ++rows;
    // A row that stays on its channel is already in the count. With 64 rows on channel 2, editing
    // one of them gives 63 and passes, while moving a row there from channel 1 finds 64 and is
    // refused.
    if (!addingEntry_ && entry.inputChannel == edited.inputChannel)
        --rows;  // the row being modified
    if (rows >= kMaxPidPassItems) {
        ShowMessage(CatalogFormat(MsgId::FmtInputTakesAtMostPids, edited.inputChannel, kMaxPidPassItems), this);
        return false;
    }
    entry = edited;
    return true;
}

void EnMulMultiplexPart::btnAddClick()
{
    // A new row: input channel 5, no output choice, PIDs 1 and 1.
    TTransparentTransmitEntry entry{5, 0, -1, 1, 1};
    // The new row is not in the list yet but starts on channel 5. Without this flag, leaving it
    // there would subtract a row that was never counted and let a 65th through.
    addingEntry_ = true;
    const bool confirmed = EditPidPassEntry(entry);
    addingEntry_ = false;
    if (confirmed)
        fmTransparentTransmit1->AddItem(entry);
}

void EnMulMultiplexPart::btnGetTransparentTransmitTableClick() { pidPassView_->Get(this); }

void EnMulMultiplexPart::btnSetTransparentTransmitTableClick()
{
    // All rows are checked before anything is sent, so one row with a bad channel stops the whole
    // write and no channel is left half updated by it.
    for (const TTransparentTransmitEntry* row : fmTransparentTransmit1->Entries())
        if (row->inputChannel < 1 || row->inputChannel > kOnOffChannels) {
            ShowMessage(NoPidPassListText(row->inputChannel), this);
            return;
        }
    pidPassView_->Set(1, kOnOffChannels, this);
}

std::optional<std::vector<std::vector<std::uint8_t>>> EnMulMultiplexPart::ReadPidPassList(int channel)
{
    // A failed read returns nullopt and not the items kept from before, so the caller can tell it
    // from an empty list.
    if (!pidPassLists_->Get(channel))
        return std::nullopt;
    return pidPassLists_->ItemsOf(channel);
}

// --- NIT -----------------------------------------------------------------------------------------

void EnMulMultiplexPart::fmNIT1btnSendClick()
{
    // The buffer's size is the limit BuildNitPackets works against; a length of zero or less means
    // there is nothing that can be sent.
    std::vector<std::uint8_t> packets(kMultiplexNitRoom);
    const int length = fmNIT1->BuildNitPackets(packets);
    if (length <= 0) {
        ShowMessage(CatalogText(MsgId::NitDoesNotFitDatagram), this);
        return;
    }
    if (!SendEnMulNit(unit_, std::span(packets).first(static_cast<std::size_t>(length))))
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

// --- the frame's halves --------------------------------------------------------------------------

EnMulHalves BuildEnMulHalves(TfmDev& frame, std::uint8_t type, const std::function<QWidget*(QWidget*, std::size_t)>& makePage,
                             QWidget* generalSheet, QLayout* buttons)
{
    // Pages and sheets are built from the inside out, and each addTab or addWidget passes
    // ownership on, up to the frame. Tab texts stay empty here and are the caller's to set.
    EnMulHalves h;
    h.pgcEnMul = Named(new QTabWidget(&frame), "pgcEnMul");
    h.tabEn = Named(new QWidget, "tabEn");
    h.TabSheet2 = Named(new QWidget, "TabSheet2");
    h.PageControl3 = Named(new QTabWidget(h.tabEn), "PageControl3");
    static constexpr const char* kSheetNames[] = {"TabSheet7", "TabSheet8", "TabSheet9", "TabSheet10"};
    static constexpr const char* kPageNames[] = {"fmEnParams1", "fmEnParams2", "fmEnParams3", "fmEnParams4"};
    for (std::size_t i = 0; i < h.channelSheets.size(); ++i) {
        h.channelSheets[i] = Named(new QWidget, kSheetNames[i]);
        (new QVBoxLayout(h.channelSheets[i]))->addWidget(Named(makePage(h.channelSheets[i], i), kPageNames[i]));
        h.PageControl3->addTab(h.channelSheets[i], QString());
    }
    // The general sheet follows the four channel sheets, so it has tab index 4.
    h.PageControl3->addTab(generalSheet, QString());
    auto* encoder = new QVBoxLayout(h.tabEn);
    encoder->addWidget(h.PageControl3, 1);
    encoder->addLayout(buttons);
    h.pgcEnMul->addTab(h.tabEn, QString());
    h.multiplex = new EnMulMultiplexPart(frame, type, h.TabSheet2);
    (new QVBoxLayout(h.TabSheet2))->addWidget(h.multiplex);
    h.pgcEnMul->addTab(h.TabSheet2, QString());
    // The frame must not have a layout yet, since Qt does not replace an existing one.
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(h.pgcEnMul);
    return h;
}

}  // namespace vek
