/*
 * Builds the gateway multiplexer's remote-parameter page and its transparent PID page, and moves
 * their values to and from the unit. Output rate, TS ID, SDT insertion and NIT insertion share one
 * block, read and written whole by whichever of their buttons is pressed. PID mapping has an
 * exchange of its own, and its Set works only for the address that answered the last Get. PID rows
 * are checked against the channel range and the per-input limit, both when edited and before they
 * are sent. The widgets have to be built before the bindings that refer to them.
 */
#include "devices/mux/GatewayMuxRemotePage.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "core/PidPassTable.h"
#include "devices/mux/GatewayMuxReplies.h"
#include "editors/TransparentTransmitBinding.h"
#include "editors/TransparentTransmitDialogs.h"
#include "editors/TransparentTransmitList.h"
#include "frames/RadioPairFlag.h"
#include "frames/RadioPairValue.h"
#include "frames/TfmDev.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/NamedWidgets.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <array>
#include <map>

namespace vek {
namespace {

// Room for the four fields of four bytes set up in BuildRemotePage, at offsets 0, 4, 8 and 12; a
// further field needs a larger block.
constexpr std::size_t kGatewayOutputBlock = 16;
constexpr std::size_t kPidPass5ItemSize = 5;

BlockExchange GatewayOutputExchange()
{
    return {.getRequest = {0x47, kGatewayMuxType, 0x0C},
            .setHeader = {0x47, kGatewayMuxType, 0x0D},
            .blockSize = kGatewayOutputBlock,
            .order = ByteOrder::LittleEndian,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::Frame,
            .getTimeoutMs = kGatewayRemoteTimeoutMs,
            .setTimeoutMs = kGatewayRemoteTimeoutMs};
}

ListExchange GatewayPidPassExchange()
{
    // The layout puts a one-byte count first and the items behind it, five bytes apart: item k
    // (from 0) starts at 1 + 5 * k, so the third is at 11. Channels count from 1 here, as the
    // input numbers of the rows do.
    return {.getRequest = {0x47, kGatewayMuxType, 0x10},
            .setHeader = {0x47, kGatewayMuxType, 0x09},
            .layout = {.count = {.offset = 0, .width = 1}, .firstItem = 1, .stride = kPidPass5ItemSize,
                       .maxItems = kMaxPidPassItems},
            .firstChannel = 1,
            .lastChannel = kGatewayMuxChannels,
            .port = BlockExchange::Port::Frame,
            .getTimeoutMs = kGatewayPidPassGetTimeoutMs,
            .setTimeoutMs = kGatewayPidPassSetTimeoutMs};
}

// The input in decimal, the PIDs as 0x and four upper-case digits.
void PaintGatewayPidPassRow(QTreeWidgetItem* row)
{
    // A row without an entry behind it is left as it is.
    const TTransparentTransmitEntry* e = TransparentTransmitList::EntryOf(row);
    if (!e)
        return;
    row->setText(0, QString::number(e->inputChannel));
    // Only the digits are turned to upper case, so the prefix keeps its small x: 100 gives
    // "0x0064" and 8191 gives "0x1FFF".
    const auto hex = [](std::uint16_t pid) { return QStringLiteral("0x") + QStringLiteral("%1").arg(pid, 4, 16, QLatin1Char('0')).toUpper(); };
    row->setText(1, hex(e->oldPid));
    row->setText(2, hex(e->newPid));
}

// The radios come in without a parent. Adding them to the group's layout makes the group their
// parent, which settles who deletes them and keeps each pair exclusive apart from the pairs in
// other groups.
QGroupBox* GatewayGroup(QWidget* parent, const char* name, std::initializer_list<QWidget*> widgets)
{
    auto* group = NewNamed<QGroupBox>(parent, name);
    auto* line = new QHBoxLayout(group);
    for (QWidget* w : widgets)
        line->addWidget(w);
    line->addStretch(1);
    return group;
}

QRadioButton* GatewayRadio(const char* name, const char* text)
{
    auto* radio = Named(new QRadioButton(QString::fromLatin1(text)), name);
    return radio;
}

}  // namespace

GatewayMuxRemotePage::GatewayMuxRemotePage(TfmDev& frame, QObject* parent)
    : QObject(parent), frame_(frame), remotePage_(Named(new QWidget, "RemoteParametersPage")),
      transparentPage_(Named(new QWidget, "TransparentPage")), outputBlock_(frame, GatewayOutputExchange()),
      pid_pass_table(frame, GatewayPidPassExchange())
{
    // The output block exists already, but gets its fields only in here, once the edits and radios
    // have been made.
    BuildRemotePage();
    BuildTransparentPage();
}

GatewayMuxRemotePage::~GatewayMuxRemotePage() = default;

void GatewayMuxRemotePage::BuildRemotePage()
{
    rbPidMap = GatewayRadio("rbPidMap", "Yes");
    rbPidNotMap = GatewayRadio("rbPidNotMap", "No");
    rbPidMap->setChecked(true);
    // Yes stands for a switch byte of 1, No for 0. Filled in only now because the radios did not
    // exist when the page's members were constructed.
    pidMapping_.emplace(rbPidMap, 1, rbPidNotMap, 0);
    btnPidMappingGet = NamedButton(nullptr, "btnPidMappingGet", "Get");
    btnPidMappingSet = NamedButton(nullptr, "btnPidMappingSet", "Set");
    gbPidMapping = GatewayGroup(remotePage_, "gbPidMapping", {rbPidMap, rbPidNotMap, btnPidMappingGet, btnPidMappingSet});

    lblOutputStreamA = NamedLabel(nullptr, "lblOutputStreamA", QStringLiteral("Output"));
    // Shown in Mbit/s with three decimals while the block holds kbit/s, so 54.000 stands for
    // 54000.
    edtOutput_stream = NamedEdit(nullptr, "edtOutput_stream", 0, QStringLiteral("54.000"));
    lblMbpsA = NamedLabel(nullptr, "lblMbpsA", QStringLiteral("Mbps"));
    btnGetOutputStream = NamedButton(nullptr, "btnGetOutputStream", "Get");
    btnSetOutputStream = NamedButton(nullptr, "btnSetOutputStream", "Set");
    gbBitRate = GatewayGroup(remotePage_, "gbBitRate",
                             {lblOutputStreamA, edtOutput_stream, lblMbpsA, btnGetOutputStream, btnSetOutputStream});

    lblTS_IDA = NamedLabel(nullptr, "lblTS_IDA", QStringLiteral("TS ID"));
    edtStreamId = NamedEdit(nullptr, "edtStreamId", 0, QStringLiteral("0"));
    btnGetStreamId = NamedButton(nullptr, "btnGetStreamId", "Get");
    btnSetStreamId = NamedButton(nullptr, "btnSetStreamId", "Set");
    gbTS_IDA = GatewayGroup(remotePage_, "gbTS_IDA", {lblTS_IDA, edtStreamId, btnGetStreamId, btnSetStreamId});

    rbSDT_Insert = GatewayRadio("rbSDT_Insert", "Enable");
    rbSDT_InsertDisable = GatewayRadio("rbSDT_InsertDisable", "Disable");
    rbSDT_InsertDisable->setChecked(true);
    btnSdtInsertGet = NamedButton(nullptr, "btnSdtInsertGet", "Get");
    btnSdtInsertSet = NamedButton(nullptr, "btnSdtInsertSet", "Set");
    gbSDT_InsertA = GatewayGroup(remotePage_, "gbSDT_InsertA",
                                 {rbSDT_Insert, rbSDT_InsertDisable, btnSdtInsertGet, btnSdtInsertSet});

    rbCh_NitInsertEn = GatewayRadio("rbCh_NitInsertEn", "Enable");
    rbCh_NitInsertDi = GatewayRadio("rbCh_NitInsertDi", "Disable");
    rbCh_NitInsertDi->setChecked(true);
    btnNitInsertGet = NamedButton(nullptr, "btnNitInsertGet", "Get");
    btnNitInsertSet = NamedButton(nullptr, "btnNitInsertSet", "Set");
    rgChaNitInsert = GatewayGroup(remotePage_, "rgChaNitInsert",
                                  {rbCh_NitInsertEn, rbCh_NitInsertDi, btnNitInsertGet, btnNitInsertSet});

    auto* column = new QVBoxLayout(remotePage_);
    for (QWidget* group : {static_cast<QWidget*>(gbPidMapping), static_cast<QWidget*>(gbBitRate),
                           static_cast<QWidget*>(gbTS_IDA), static_cast<QWidget*>(gbSDT_InsertA),
                           static_cast<QWidget*>(rgChaNitInsert)})
        column->addWidget(group);
    column->addStretch(1);

    // Three decimals of Mbit/s are the unit's kbit/s, exactly.
    outputBlock_.SetFields({
        Scaled(0, 4, edtOutput_stream, 3),
        Integer(4, 4, edtStreamId),
        RadioPairFlag(8, rbSDT_Insert, rbSDT_InsertDisable, 4),
        RadioPairFlag(12, rbCh_NitInsertEn, rbCh_NitInsertDi, 4),
    });
    // Every Get reads, and every Set writes, the whole block.
    outputBlock_.SetSetButton(btnSetOutputStream);
    for (QPushButton* set : {btnSetStreamId, btnSdtInsertSet, btnNitInsertSet})
        outputBlock_.AddSetButton(set);
    // One handler serves all four, so a press on any of them also refreshes the fields of the
    // other three groups.
    for (QPushButton* get : {btnGetOutputStream, btnGetStreamId, btnSdtInsertGet, btnNitInsertGet})
        ConnectGuarded(get, &QPushButton::clicked, this, [this] { outputBlock_.Get(); });
    for (QPushButton* set : {btnSetOutputStream, btnSetStreamId, btnSdtInsertSet, btnNitInsertSet})
        ConnectGuarded(set, &QPushButton::clicked, this, [this] {
            // Only a missing reply is told from here; any other result of Set passes without a
            // message from this page.
            if (outputBlock_.Set() == BlockBinding::SetResult::NoReply)
                ShowMessage(CatalogText(MsgId::SettingFailure), remotePage_);
        });
    // Stays off until a Get has brought the switch byte and with it the address it belongs to.
    btnPidMappingSet->setEnabled(false);
    ConnectGuarded(btnPidMappingGet, &QPushButton::clicked, this, [this] { btnPidMappingGetClick(); });
    ConnectGuarded(btnPidMappingSet, &QPushButton::clicked, this, [this] { btnPidMappingSetClick(); });
}

void GatewayMuxRemotePage::BuildTransparentPage()
{
    fmTransparentTransmit1 = new TfmTransparentTransmit(transparentPage_);
    fmTransparentTransmit1->setObjectName(QStringLiteral("fmTransparentTransmit1"));
    (new QVBoxLayout(transparentPage_))->addWidget(fmTransparentTransmit1);
    fmTransparentTransmit1->PaintRowHook = &PaintGatewayPidPassRow;
    fmTransparentTransmit1->EditEntryHook = [this](TTransparentTransmitEntry& e) { return EditPidPassEntry(e); };
    QPushButton* getButton = fmTransparentTransmit1->btnGetTransparentTransmitTable;
    QPushButton* setButton = fmTransparentTransmit1->btnSetTransparentTransmitTable;
    QPushButton* addButton = fmTransparentTransmit1->btnAdd;
    // Removes every handler already connected to these clicks, or a press would run the frame's
    // own action besides the page's. It has to come before the connections below, which it would
    // otherwise remove too.
    for (QPushButton* b : {getButton, setButton, addButton})
        QObject::disconnect(b, &QPushButton::clicked, nullptr, nullptr);
    ConnectGuarded(getButton, &QPushButton::clicked, this, [this] { GetPidPassTables(); });
    ConnectGuarded(setButton, &QPushButton::clicked, this, [this] { SetPidPassTables(); });
    // The dialog counts the input's rows differently for a new row.
    ConnectGuarded(addButton, &QPushButton::clicked, this, [this] {
        // Read in EditPidPassEntry, which the frame reaches through EditEntryHook. The local guard
        // clears it on any way out, an exception included, so a later edit is not taken for a new
        // row.
        adding_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{adding_};
        fmTransparentTransmit1->btnAddClick();
    });
    // Comes last because it ties the frame made above to the PID tables; GetPidPassTables,
    // SetPidPassTables and Forget all rely on it.
    pidPassView_ = std::make_unique<TransparentTransmitBinding>(*fmTransparentTransmit1, pid_pass_table,
                                                                SelectorOldNewPidItems());
}

void GatewayMuxRemotePage::LoadCaptions() { fmTransparentTransmit1->LoadCaptions(); }

// Drops what was read from a unit: the block's last read, the PID switch with its address, and the
// PID tables together with the rows that show them.
void GatewayMuxRemotePage::Forget()
{
    outputBlock_.DropLastRead();
    ForgetPidMapping();
    pid_pass_table.Clear();
    pidPassView_->Clear();
}

// Radios, address and button are reset together, which keeps the rule that Set is enabled only
// while a switch byte and its sender are known. The empty address alone already stops
// btnPidMappingSetClick, and -1 matches no real port.
void GatewayMuxRemotePage::ForgetPidMapping()
{
    pidMapping_->ShowUnknown();
    pidMapIp_.clear();
    pidMapPort_ = -1;
    btnPidMappingSet->setEnabled(false);
}

void GatewayMuxRemotePage::SetTimeoutCap(int ms)
{
    // Stored before the waits are worked out. Both start from the constant and not from the
    // present timeout, so a small cap set earlier does not hold down a larger one set later.
    capMs_ = ms;
    outputBlock_.Exchange().getTimeoutMs = Wait(kGatewayRemoteTimeoutMs);
    outputBlock_.Exchange().setTimeoutMs = Wait(kGatewayRemoteTimeoutMs);
}

void GatewayMuxRemotePage::btnPidMappingGetClick()
{
    const u8 request[3] = {0x47, kGatewayMuxType, 0x07};
    std::array<u8, 2048> reply{};
    const int n = UdpRequestBuf(frame_.GetIp(), frame_.GetPort(), request, 3, reply.data(), int(reply.size()),
                                Wait(kGatewayRemoteTimeoutMs));
    // The switch byte or nothing: an echo without it is no answer. Neither
    // radio stands for a switch this unit did not give, and Set waits for one.
    if (n < 4 || !EchoMatches(reply.data(), n, request, 3)) {
        ForgetPidMapping();
        return;
    }
    pidMapping_->Show(reply[3]);
    // Kept with the value so that Set can tell whether the frame has been pointed at another unit
    // since.
    pidMapIp_ = frame_.GetIp();
    pidMapPort_ = frame_.GetPort();
    btnPidMappingSet->setEnabled(true);
}

void GatewayMuxRemotePage::btnPidMappingSetClick()
{
    // A switch read from one unit must not be written to another. After a change of IP or port the
    // press does nothing until a new Get succeeds.
    if (pidMapIp_.empty() || pidMapIp_ != frame_.GetIp() || pidMapPort_ != frame_.GetPort())
        return;
    // Without a value from the radios there is no byte to send, and nothing goes out.
    const std::optional<std::uint32_t> mapping = pidMapping_->Value();
    if (!mapping)
        return;
    const u8 request[4] = {0x47, kGatewayMuxType, 0x08, static_cast<u8>(*mapping)};
    std::array<u8, 2048> reply{};
    const int n = UdpRequestBuf(frame_.GetIp(), frame_.GetPort(), request, 4, reply.data(), int(reply.size()),
                                Wait(kGatewayRemoteTimeoutMs));
    if (n <= 0)
        ShowMessage(CatalogText(MsgId::SettingFailure), remotePage_);
}

void GatewayMuxRemotePage::GetPidPassTables() { pidPassView_->Get(transparentPage_); }

// Gives the reason for the first row that cannot be sent, or an empty string when all of them fit.
QString GatewayMuxRemotePage::PidPassRefusal() const
{
    std::map<int, int> rows;
    for (const TTransparentTransmitEntry* e : fmTransparentTransmit1->Entries()) {
        if (e->inputChannel < 1 || e->inputChannel > kGatewayMuxChannels)
            return QStringLiteral("The input channel must be from 1 to %1").arg(kGatewayMuxChannels);
        // The count starts at 0 for a new input and includes the present row, so an input may hold
        // exactly kMaxPidPassItems rows and the next one is refused.
        if (++rows[e->inputChannel] > kMaxPidPassItems)
            return QStringLiteral("Input %1 holds at most %2 PIDs").arg(e->inputChannel).arg(kMaxPidPassItems);
    }
    return {};
}

void GatewayMuxRemotePage::SetPidPassTables()
{
    // A row that no list can hold would be lost: nothing goes out.
    const QString refusal = PidPassRefusal();
    if (!refusal.isEmpty()) {
        ShowMessage(refusal, remotePage_);
        return;
    }
    // The whole channel range is passed, whichever inputs have rows in the list.
    pidPassView_->Set(1, kGatewayMuxChannels, transparentPage_);
}

bool GatewayMuxRemotePage::EditPidPassEntry(TTransparentTransmitEntry& entry)
{
    TfrmTransparentTransmitTpl dialog(transparentPage_);
    dialog.LoadCaptions();
    // Rows here are kept per input and sent without an output channel, so the dialog's output
    // field is switched off.
    dialog.lblOutput_chunnel->setEnabled(false);
    dialog.edtOutChId->setEnabled(false);
    dialog.lblInChIdRange->setText(QStringLiteral("1..%1").arg(kGatewayMuxChannels));
    const int before = entry.inputChannel;
    // The dialog works on a copy that is assigned back only at the end, so a cancel or a refusal
    // leaves the row as it was.
    TTransparentTransmitEntry edited = entry;
    if (!dialog.EditEntry(edited))
        return false;
    if (edited.inputChannel < 1 || edited.inputChannel > kGatewayMuxChannels) {
        ShowMessage(CatalogFormat(MsgId::FmtInputChannelRange, kGatewayMuxChannels), transparentPage_);
        return false;
    }
    // A row moved within its input does not add to it.
    if (adding_ || edited.inputChannel != before) {
        // Counts the rows the target input has already, without the edited one, which is new or
        // still listed under its former input. A full input therefore refuses at >=, whereas
        // PidPassRefusal counts the row itself and refuses at >.
        int rows = 0;
        for (const TTransparentTransmitEntry* e : fmTransparentTransmit1->Entries())
            rows += e->inputChannel == edited.inputChannel ? 1 : 0;
        if (rows >= kMaxPidPassItems) {
            ShowMessage(CatalogFormat(MsgId::FmtInputHoldsAtMostPids, edited.inputChannel, kMaxPidPassItems),
                        transparentPage_);
            return false;
        }
    }
    entry = edited;
    return true;
}

}  // namespace vek
