/*
 * Runs the page of one scrambler unit over UDP: program tree, channel pages, boxes for the
 * selected program, fault lamps and the AC table. It works on kept copies of what the unit sent:
 * the settings block in block_, one ECM id table per channel, and the shared AC table. Fields
 * bound in BlockFields move between boxes and block as a whole, while the selected program's AC
 * choice, ECM PID and ECM id are written into the copies when edited. SetActive loads everything
 * through TYPE8; Refresh and Parse Prg read again under a progress window. Confirm sends the kept
 * block with the boxes built into it, then the protocol versions, then the id tables, so a read
 * must come first. The AC table travels apart, read by DataCA and sent by DataAC.
 */
#include "devices/scrambler/TfmD70.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "core/MultiDatagram.h"
#include "core/ScramblerReplies.h"
#include "devices/mux/UnreadLists.h"
#include "devices/scrambler/AcTableTransfer.h"
#include "devices/scrambler/D70ChannelPage.h"
#include "devices/scrambler/D70ProgramTree.h"
#include "devices/scrambler/ScramblerProgramRows.h"
#include "frames/SetPressCheck.h"
#include "platform/CatalogText.h"
#include "platform/Colors.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"
#include "widgets/EditHelpers.h"
#include "widgets/TYesNoShape.h"
#include "widgets/dialogs/TAboutBox10.h"
#include "widgets/progress/TWrapThread.h"
#include "widgets/progress/TfrmProgress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace vek {

namespace {

constexpr std::uint8_t kD70Family = TfmD70::kType;
// The bitrate takes four bytes, 3424 to 3427, so the crypto period follows it directly at 3428.
constexpr std::size_t kD70BitrateOffset = 3424;
constexpr std::size_t kD70CryptoOffset = 3428;
// SetActive puts this text back when it reloads a unit, so the last unit's rate does not stand
// until ShowStatus brings a new one.
const QString kD70Root = QStringLiteral("ASI IN (0 Mbps)");
// A list reply of up to 255 datagrams; entries past 256 are not shown.
constexpr std::size_t kD70ListCapacity = 255 * 1000;

// 47 70 07: the unit's status; nothing when no whole reply came. Touches no
// widget: the poll asks it off the UI thread.
std::optional<ScramblerStatus> AskScramblerStatus(const std::string& ip, int port, int timeoutMs)
{
    const std::uint8_t request[] = {0x47, kD70Family, 0x07};
    std::uint8_t reply[6] = {};
    // The received count goes along with the buffer, so a silent or short reply is told apart from
    // six bytes that really came.
    const int n = UdpRequestBuf(ip, port, request, sizeof request, reply, sizeof reply, timeoutMs);
    return DecodeScramblerStatus(Received(reply, n));
}

BlockExchange D70Exchange()
{
    // Read and write differ in the third byte, 03 against 04, and also take their port from
    // different places: the frame for reading, the selected unit for writing. Offsets used
    // elsewhere on this page count from the start of the block, without these headers.
    return {.getRequest = {0x47, kD70Family, 0x03},
            .setHeader = {0x47, kD70Family, 0x04},
            .blockSize = TfmD70::kBlockSize,
            .order = ByteOrder::LittleEndian,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::SelectedUnit,
            .getTimeoutMs = 500,
            // Fragments carry 47 70, a byte the unit is free in, then index and count.
            .replyHeader = 3,
            .echoSize = 2,
            .transfer = BlockExchange::Transfer::Fragmented,
            .setReply = BlockExchange::SetReply::None};
}

QPushButton* D70Button(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit* D70Box(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Makes an empty label; most captions come later from LoadCaptions, so a label made here needs its
// text set there or by the caller.
QLabel* D70Label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

}  // namespace

// The content is built by the lambda given to BuildContent, which need not have run when other
// methods are called. That is why SetActive and RefreshStatus ask ContentBuilt() and LoadCaptions
// goes through AfterContent.
TfmD70::TfmD70(QWidget* owner) : TfmDev(owner), block_(*this, D70Exchange()), versions_(*this)
{
    DevType = kType;
    setObjectName(QStringLiteral("fmD70"));
    versions_.timeoutMs = 1000;
    // BuildControls must come first: the field bindings, the Confirm button, the version boxes and
    // the labels below are all pointers that it sets.
    BuildContent([this] {
        BuildControls();
        block_.SetFields(BlockFields());
        block_.SetSetButton(btnConfirm);
        std::vector<QWidget*> versionBoxes;
        for (D70ChannelPage* page : channels_)
            versionBoxes.push_back(page->cbProtocol_version);
        // One version box per channel page, in channel order. The two headers end in 00 and 01,
        // the same pair that the ECM id tables use for reading and writing.
        versions_.SetRows({SideBytes({0x47, kD70Family, 0x0B, 0x00}, {0x47, kD70Family, 0x0B, 0x01}, versionBoxes)
                               .Unsigned()
                               .AfterBlock()});
        // Label155 and Label258 are listed because PaintLamps rewrites them with the number of the
        // open channel, so their text would otherwise carry over to another unit.
        builtLooks_ = ShowAsBuiltForAnotherUnit(
            Views(), {.texts = {Label155, Label258},
                      .layout = {cbAcIndex[2], edtEcmPid[2], edtEcmId[2], cbAcIndex[3], edtEcmPid[3], edtEcmId[3]}});
    });
}

// The poll's result handler calls ShowStatus on this object, so the poll is stopped before the
// members it uses are destroyed.
TfmD70::~TfmD70() { statusPoll_.Stop(); }

// Creates the widgets and connects their handlers. The order matters in places: pgc and Panel1
// must exist before ColourProgramBoxes runs, and default texts are set before the change handlers
// are connected.
void TfmD70::BuildControls()
{
    resize(931, 496);
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);

    TreeView4 = new QTreeWidget(this);
    TreeView4->setObjectName(QStringLiteral("TreeView4"));
    programs_ = new D70ProgramTree(TreeView4);
    connect(programs_, &D70ProgramTree::ProgramClicked, this, [this](int index) { ShowProgram(index); });
    left->addWidget(TreeView4);

    grpBasic = new QGroupBox(this);
    grpBasic->setObjectName(QStringLiteral("grpBasic"));
    auto* basic = new QGridLayout(grpBasic);
    lblIpAddress = D70Label(grpBasic, "lblIpAddress");
    Edit38 = D70Box(grpBasic, "Edit38");
    Edit38->setReadOnly(true);
    Edit38->setEnabled(false);
    lblCryptoPeriod = D70Label(grpBasic, "lblCryptoPeriod");
    edtCryptoPeriod = D70Box(grpBasic, "edtCryptoPeriod");
    lblSec = D70Label(grpBasic, "lblSec");
    lblOutputBitrate = D70Label(grpBasic, "lblOutputBitrate");
    edtScramblerOutputStream = D70Box(grpBasic, "edtScramblerOutputStream");
    // Six characters are enough for 64.000, the upper end of the range that
    // edtScramblerOutputStreamExit accepts.
    edtScramblerOutputStream->setMaxLength(6);
    edtScramblerOutputStream->setText(QStringLiteral("50.000"));
    lblMbps = D70Label(grpBasic, "lblMbps");
    lblMbps->setText(QStringLiteral("Mbps"));
    basic->addWidget(lblIpAddress, 0, 0);
    basic->addWidget(Edit38, 0, 1);
    basic->addWidget(lblCryptoPeriod, 1, 0);
    basic->addWidget(edtCryptoPeriod, 1, 1);
    basic->addWidget(lblSec, 1, 2);
    basic->addWidget(lblOutputBitrate, 2, 0);
    basic->addWidget(edtScramblerOutputStream, 2, 1);
    basic->addWidget(lblMbps, 2, 2);
    left->addWidget(grpBasic);

    auto* right = new QVBoxLayout;
    top->addLayout(right);
    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgc"));
    // Pages carry channel numbers from 1, while channels_, the tabs and the per-channel arrays
    // count from 0. Channel 1 is channels_[0] and tab 0, hence the many Channel() - 1 below.
    for (std::size_t c = 0; c < kChannels; ++c) {
        channels_[c] = new D70ChannelPage(pgc, static_cast<int>(c + 1));
        pgc->addTab(channels_[c], QString());
    }
    right->addWidget(pgc);
    BuildPanel(this);
    right->addWidget(Panel1);
    // Connected only now because adding the first tab already emits currentChanged, and the
    // handler needs the program boxes that BuildPanel creates. The direct call after it does the
    // first colouring that the missed signal would have done.
    connect(pgc, &QTabWidget::currentChanged, this, [this] { ColourProgramBoxes(); });
    ColourProgramBoxes();

    auto* buttons = new QHBoxLayout;
    btnRefresh = D70Button(this, "btnRefresh", "Refresh");
    btnConfirm = D70Button(this, "btnConfirm", "Confirm");
    btnParsePrg = D70Button(this, "btnParsePrg", "Parse Prg");
    btnTableAC = D70Button(this, "btnTableAC", "AC Table");
    edtScramblerParseTimeout = D70Box(this, "edtScramblerParseTimeout");
    // Set before textChanged is connected, so this default does not run
    // edtScramblerParseTimeoutChange; parseTimeoutMs_ keeps its own initial value until the text
    // changes.
    edtScramblerParseTimeout->setText(QStringLiteral("20"));
    lblParseTimeout = D70Label(this, "lblParseTimeout");
    btnPsiEditor = D70Button(this, "btnPsiEditor", "PSI/SI Editor");
    Label49 = D70Label(this, "Label49");
    Label49->setVisible(false);
    for (QWidget* w : std::initializer_list<QWidget*>{Label49, btnRefresh, btnConfirm, btnParsePrg, btnTableAC,
                                                      edtScramblerParseTimeout, lblParseTimeout, btnPsiEditor})
        buttons->addWidget(w);
    // Beside the buttons, so that a failed read's line takes no height.
    lblReadState = D70Label(this, "lblReadState");
    buttons->addWidget(lblReadState);
    right->addLayout(buttons);

    // Besides digits the filter passes the control characters for Backspace (08), Ctrl+C (03) and
    // Ctrl+V (16); without them the box could not be corrected, copied or pasted into by keyboard.
    InstallKeyFilter(edtCryptoPeriod, [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c.unicode() == 0x08 || c.unicode() == 0x03 ||
               c.unicode() == 0x16;
    });
    ConnectExit(edtCryptoPeriod, [this] { edtCryptoPeriodExit(); });
    ConnectExit(edtScramblerOutputStream, [this] { edtScramblerOutputStreamExit(); });
    ConnectGuarded(btnConfirm, &QPushButton::clicked, this, &TfmD70::btnConfirmClick);
    ConnectGuarded(btnRefresh, &QPushButton::clicked, this, &TfmD70::btnRefreshClick);
    ConnectGuarded(btnPsiEditor, &QPushButton::clicked, this, &TfmD70::btnPsiEditorClick);
    ConnectGuarded(btnTableAC, &QPushButton::clicked, this, &TfmD70::btnTableACClick);
    ConnectGuarded(btnParsePrg, &QPushButton::clicked, this, &TfmD70::btnParsePrgClick);
    // The handler throws ConvertError for a timeout out of range, and an exception must not pass
    // through Qt's signal delivery, so it is connected through the guard like the buttons.
    ConnectGuarded(edtScramblerParseTimeout, &QLineEdit::textChanged, this, &TfmD70::edtScramblerParseTimeoutChange);
    for (D70ChannelPage* page : channels_) {
        // Copied into the lambda by value, because the loop variable is gone when the click comes.
        const int channel = page->Channel();
        ConnectGuarded(page->cbEnable, &QCheckBox::clicked, this, [this, channel] { cbEnableClick(channel); });
    }
}

// Describes the block to block_: the channel records one after another, then the program masks,
// the output bitrate and the crypto period. A field left out here is neither shown nor rebuilt
// from a box, and its bytes go back as they were read.
std::vector<BoundField> TfmD70::BlockFields()
{
    std::vector<BoundField> fields;
    for (D70ChannelPage* page : channels_) {
        // RecordFields gives offsets within one record. Channel 1 is shifted by 0, channel 2 by
        // one kRecordSize, channel 3 by two.
        std::vector<BoundField> record =
            Shifted(page->RecordFields(), D70ChannelPage::kRecordSize * static_cast<std::size_t>(page->Channel() - 1));
        fields.insert(fields.end(), record.begin(), record.end());
    }
    // The masks have no box of their own: one byte per program is shown as check marks in the tree
    // by ShowMasks and gathered again by BuildMasks.
    fields.push_back(Coded(kMaskOffset, kScramblerMaxPrograms, [this](auto bytes) { ShowMasks(bytes); },
                           [this](auto bytes) { BuildMasks(bytes); }));
    fields.push_back(Scaled(kD70BitrateOffset, 4, edtScramblerOutputStream, 3));
    fields.push_back(Integer(kD70CryptoOffset, 4, edtCryptoPeriod));
    return fields;
}

void TfmD70::LoadCaptions()
{
    // A true result means the call was put off until the content exists, so this pass must end
    // before it touches widget pointers that are not set yet.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    grpBasic->setTitle(QStringLiteral("Basic Property"));
    lblIpAddress->setText(QStringLiteral("IP Address"));
    lblCryptoPeriod->setText(QStringLiteral("Crypto Period"));
    lblOutputBitrate->setText(QStringLiteral("Output Bitrate"));
    lblSec->setText(QStringLiteral("Sec"));
    btnRefresh->setText(QStringLiteral("Refresh"));
    btnConfirm->setText(QStringLiteral("Confirm"));
    btnParsePrg->setText(QStringLiteral("Parse Prg"));
    btnTableAC->setText(QStringLiteral("AC Table"));
    lblParseTimeout->setText(QStringLiteral("Timeout(Second)"));
    btnPsiEditor->setText(QString::fromStdString(Msg(MsgId::PsiSiEditor)));
    for (D70ChannelPage* page : channels_) {
        page->LoadCaptions();
        pgc->setTabText(page->Channel() - 1, QStringLiteral("CH%1 Property").arg(page->Channel()));
    }
    // If another tab was open, this also emits currentChanged and so recolours the program boxes
    // for channel 1.
    pgc->setCurrentIndex(0);
}

// Runs when the page is shown or left. Leaving clears the lamps and drops the pending status;
// entering also reloads the unit, unless this is a reactivation and a block is still held.
void TfmD70::SetActive(bool active)
{
    TfmDev::SetActive(active);
    if (!ContentBuilt())
        return;  // never opened: nothing shown to clear
    Edit38->setText(QString::fromStdString(GetIp()));
    // A status asked before is not this showing's.
    statusPoll_.Drop();
    // No status is known for this showing, which PaintLamps treats as a fault on both connections.
    PaintLamps(std::nullopt);
    if (!active)
        return;
    // Another unit came online: what the operator edits here stays.
    if (IsReactivation() && block_.HasLastRead())
        return;
    programs_->SetRootText(kD70Root);
    // Parse Prg stays off while TYPE8 reads, so no parse is asked for in the middle of the reload.
    btnParsePrg->setEnabled(false);
    const bool listed = TYPE8();
    btnParsePrg->setEnabled(true);
    // Merely selecting the unit asks for nothing: what did not come is told
    // on the page, not in a box that would take the operator's next input.
    lblReadState->setText(listed ? QString() : CatalogText(MsgId::GettingFailure));
}

// Empties the page before a reload. It touches widgets only: the kept block, the id tables and the
// AC table are dropped by TYPE8 itself.
void TfmD70::ClearBoxes()
{
    for (QLineEdit* e : {edtScramblerOutputStream, edtCryptoPeriod})
        e->clear();
    for (D70ChannelPage* page : channels_)
        page->Reset();
    Edit45->clear();
    for (std::size_t c = 0; c < kChannels; ++c) {
        edtEcmPid[c]->clear();
        const QSignalBlocker hold(cbAcIndex[c]);
        cbAcIndex[c]->setCurrentIndex(-1);
    }
    // setChecked does not emit clicked, so cbEnableClick does not run and the matching program row
    // has to be disabled by hand.
    for (int channel : {1, 2}) {
        Channel(channel)->cbEnable->setChecked(false);
        EnableProgramBoxes(channel - 1, false);
    }
    pgc->setCurrentIndex(0);
    programs_->Clear();
    // Until the block comes its boxes hold no value of the unit's: a read
    // that fails leaves them "unknown", never a mode or a state it gave none of.
    block_.ShowUnknown();
}

void TfmD70::ForgetAcTable()
{
    // The table is the last unit's until this one's comes: neither offered nor sent.
    ClearSharedAcTable();
    // Refilled from the now empty table, so the choices of the last unit leave the lists too.
    FillAcChoiceLists(cbAcIndex);
    acReadFrom_.reset();
}

// Full reload for a newly shown unit: empty the page, forget every kept copy, then read. Returns
// false only when an online unit's program list did not come; an offline unit gives true, so
// SetActive shows no failure line.
bool TfmD70::TYPE8()
{
    ClearBoxes();
    ForgetAcTable();
    // The emptied boxes are nothing the unit sent: Confirm waits for a new read.
    block_.DropLastRead();
    ecmIdTables_ = {};
    ecmIdsLeftOut_ = {};
    bool listed = true;
    if (IsDeviceOnline()) {
        // The list comes first because the block's masks are drawn on the tree's nodes. The AC
        // table comes last because DataCA ends with ShowProgram, which needs the block and the id
        // tables in place.
        listed = ReadProgramList();
        ReadScramblerBlock();
        DataCA();
    }
    ReadProtocolVersions();
    return listed;
}

// Reads the block into the boxes and then what depends on it. If the block is lost it returns at
// once, leaving the id tables and the enabled rows as they were.
bool TfmD70::ReadScramblerBlock()
{
    if (!block_.Get())
        return false;
    ReadEcmIdTables();
    // Showing the block sets the check boxes without a click, so the program rows are brought in
    // line with them here.
    for (D70ChannelPage* page : channels_)
        EnableProgramBoxes(page->Channel() - 1, page->cbEnable->isChecked());
    return true;
}

// Asks for one table per channel, channels counted from 0 in the last request byte. Each table
// holds two bytes per program, low byte first. The marks for ids left out are cleared, since they
// belonged to the tables being replaced.
void TfmD70::ReadEcmIdTables()
{
    ecmIdsLeftOut_ = {};
    const int port = GetPort();
    for (std::size_t c = 0; c < kChannels; ++c) {
        const std::uint8_t request[] = {0x47, kD70Family, 0x0C, 0x00, static_cast<std::uint8_t>(c)};
        std::vector<std::uint8_t> table(kEcmIdTableSize);
        // A table that did not come whole stays unknown and is not written back.
        if (UdpRequestData(GetIp(), port, request, sizeof request, table.data(), static_cast<int>(table.size()),
                           tableTimeoutMs) == static_cast<int>(table.size()))
            ecmIdTables_[c] = std::move(table);
        else
            ecmIdTables_[c].reset();
    }
    // Remembered so that btnConfirmClick can hold the tables back if the page points to another
    // address or port by then.
    tablesIp_ = GetIp();
    tablesPort_ = port;
}

// Channel counts from 0; at() throws for a number outside the channels. An empty optional means
// the table did not come whole.
const std::optional<std::vector<std::uint8_t>>& TfmD70::EcmIdTable(int c) const
{
    return ecmIdTables_.at(static_cast<std::size_t>(c));
}

void TfmD70::ReadProtocolVersions() { versions_.Read(); }

// Drops the kept block and id tables even when the address is the same, so Confirm does nothing
// until a new read and the next SetActive reloads instead of keeping the boxes.
void TfmD70::OnAddressChanged(bool changed)
{
    TfmDev::OnAddressChanged(changed);
    statusPoll_.Drop();
    if (lblReadState)
        lblReadState->clear();
    block_.DropLastRead();
    ecmIdTables_ = {};
    ecmIdsLeftOut_ = {};
    // Another unit, or this one after it replaced its settings: the AC table
    // read before is no longer the unit's.
    if (changed)
        acReadFrom_.reset();
}

int TfmD70::AfterFactorySetting() { return 0; }

void TfmD70::RefreshStatus()
{
    if (!ContentBuilt())
        return;
    // A silent unit's wait keeps nothing of the operator's: the worker waits.
    const PollUnit unit{GetIp(), SelectedDevicePort()};
    // The first lambda may run off the UI thread, so it captures copies of address, port and
    // timeout and not this. Widgets are touched by the second lambda alone.
    statusPoll_.Ask<std::optional<ScramblerStatus>>(
        this, unit, [unit, ms = statusTimeoutMs] { return AskScramblerStatus(unit.ip, unit.port, ms); },
        [this](std::optional<ScramblerStatus> status) { ShowStatus(status); });
}

void TfmD70::SetImageList(const TImageList*) {}

// Sends the page in three steps: block, protocol versions, ECM id tables. A block without its
// reply, or a failed version write, shows a message and ends the run, so the later steps are not
// sent.
void TfmD70::btnConfirmClick()
{
    if (!block_.HasLastRead())
        return;
    // Every box converts before the first datagram leaves.
    block_.Build(block_.LastRead());
    // Prepared before block_.Set() so that a version box that does not convert stops the run while
    // the unit is still unchanged.
    const std::vector<SideValueRows::Write> versionWrites = versions_.Prepare();
    const BlockBinding::SetResult sent = block_.Set();
    if (sent == BlockBinding::SetResult::NotRead)
        return;
    if (sent == BlockBinding::SetResult::NoReply) {
        ShowMessage(QString::fromStdString(Msg(MsgId::SettingFailure)), this);
        return;
    }
    if (!versions_.Send(versionWrites, true)) {
        ShowMessage(QString::fromStdString(Msg(MsgId::SettingFailure)), this);
        return;
    }
    // An id typed into a table that did not come cannot travel without the rest of it.
    if (std::find(ecmIdsLeftOut_.begin(), ecmIdsLeftOut_.end(), true) != ecmIdsLeftOut_.end())
        TellNotRead(this);
    // The tables may go back only to the address and port they were read from; otherwise one
    // unit's ids would overwrite another's.
    if (tablesIp_ != GetIp() || tablesPort_ != GetPort())
        return;
    // Each table held is written back whole, edited or not. A channel whose table did not come is
    // skipped, which leaves the unit's own ids alone.
    for (std::size_t c = 0; c < kChannels; ++c) {
        const std::optional<std::vector<std::uint8_t>>& table = ecmIdTables_[c];
        if (!table)
            continue;
        const std::uint8_t header[] = {0x47, kD70Family, 0x0C, 0x01, static_cast<std::uint8_t>(c)};
        UdpRequestJoin(GetIp(), GetPort(), header, sizeof header, table->data(), static_cast<int>(table->size()),
                       tableTimeoutMs);
    }
}

// Runs the job behind a progress window. The callers hand in lambdas that write to their own local
// variables by reference, so this must not return before the job has ended.
void TfmD70::RunUnderProgress(const std::function<void()>& job)
{
    TfrmProgress progress(this);
    progress.setFixedWidth(660);
    // The limit is one second above the parse timeout, so the unit's answer can run out first: a
    // timeout of 20 seconds gives 20000 + 1000 = 21000 ms.
    RunLongRefresh(progress, Label49, 13, parseTimeoutMs_ + 1000, job);
}

// Unlike TYPE8 it clears neither the boxes nor the kept block, so a lost block reply leaves the
// earlier one usable for Confirm. All steps run even if one fails; the result covers the list and
// the block, not the status or the AC table.
bool TfmD70::RefreshJob()
{
    ForgetAcTable();
    const bool listed = ReadProgramList();
    const bool read = ReadScramblerBlock();
    ReadStatus();
    DataCA();
    return listed && read;
}

// Makes the unit parse its input again, then reads block and status to match the new list. Without
// a list the rest is skipped. The AC table is not read again, so the one held stays in use.
bool TfmD70::ParseJob()
{
    const bool listed = ReadProgramList(true);
    if (listed) {
        ReadScramblerBlock();
        ReadStatus();
    }
    return listed;
}

void TfmD70::btnRefreshClick()
{
    bool read = false;
    RunUnderProgress([this, &read] { read = RefreshJob(); });
    ReadProtocolVersions();
    TellUnread(read, this);
}

// The button is off while the job runs, so a second parse cannot be started on top of the first.
// The versions are read after the progress window closes.
void TfmD70::btnParsePrgClick()
{
    btnParsePrg->setEnabled(false);
    bool listed = false;
    RunUnderProgress([this, &listed] { listed = ParseJob(); });
    btnParsePrg->setEnabled(true);
    ReadProtocolVersions();
    TellUnread(listed, this);
}

void TfmD70::edtScramblerParseTimeoutChange()
{
    // Seconds to milliseconds in 64 bits, since the product can pass the int range: 2147483 gives
    // 2147483000 and fits, 2147484 gives 2147484000 and is refused. A refused text leaves
    // parseTimeoutMs_ at its last accepted value.
    const std::int64_t ms = std::int64_t{TextToInt(edtScramblerParseTimeout->text())} * 1000;
    if (ms < 0 || ms > std::numeric_limits<int>::max())
        throw ConvertError(QStringLiteral("'%1' is not a valid timeout").arg(edtScramblerParseTimeout->text()));
    parseTimeoutMs_ = static_cast<int>(ms);
}

// Reads the list and fills the tree; returns false if it did not come whole. With parse set the
// request is 01 and waits parseTimeoutMs_, otherwise it is 02 with the shorter-lived listTimeoutMs
// setting.
bool TfmD70::ReadProgramList(bool parse)
{
    // Cleared before asking, so a failed read leaves an empty tree. BuildMasks then finds no list
    // and leaves the kept masks untouched.
    programs_->Clear();
    const std::vector<std::uint8_t> request{0x47, kD70Family, static_cast<std::uint8_t>(parse ? 0x01 : 0x02)};
    const auto reply = ReadMultiDatagram(GetIp(), SelectedDevicePort(), request, kCountInByte5Run,
                                         kD70ListCapacity, parse ? parseTimeoutMs_ : listTimeoutMs);
    // A list that stopped short shows nothing, not its first part.
    if (!reply || !reply->complete)
        return false;
    const std::vector<ScramblerProgram> programs = ParseScramblerPrograms(reply->bytes);
    programs_->Fill(programs, parse ? D70ProgramTree::ListKind::Parsed : D70ProgramTree::ListKind::Current);
    // The refilled tree shows the kept block's masks until this read's block
    // comes: should it be lost, Confirm sends them back, not every stream clear.
    if (const std::span<std::uint8_t> kept = block_.LastRead(); kept.size() >= kMaskOffset + kScramblerMaxPrograms)
        ShowMasks(kept.subspan(kMaskOffset, kScramblerMaxPrograms));
    // A complete list may still hold no program; that counts as success, but there is no first
    // name to show.
    if (!programs.empty())
        Edit45->setText(programs_->ProgramName(0));
    return true;
}

// Asks and waits on the calling thread, for use inside the refresh and parse jobs; RefreshStatus
// is the form that does not wait.
void TfmD70::ReadStatus() { ShowStatus(AskScramblerStatus(GetIp(), SelectedDevicePort(), statusTimeoutMs)); }

void TfmD70::ShowStatus(const std::optional<ScramblerStatus>& status)
{
    if (!status) {
        // Without a status the lamps alone change; the root keeps the last rate shown.
        PaintLamps(std::nullopt);
        return;
    }
    programs_->SetRootText(QStringLiteral("ASI IN (%1 Mbps)")
                               .arg(QString::fromStdString(AsiRateText(AsiRateKbps(status->packets)))));
    PaintLamps(status->flags);
}

void TfmD70::PaintLamps(std::optional<std::uint8_t> flags)
{
    // One pair of lamps serves all channels, so the open tab picks whose faults are shown: tab 1
    // is channel 2 and gives the labels ECMG2 and EMMG2. With no flags both count as faults and
    // the labels keep their text.
    const int channel = pgc->currentIndex() + 1;
    const ConnectionFaults faults = flags ? ChannelFaults(*flags, channel) : ConnectionFaults{true, true};
    SetLampColor(shpEcmg1, faults.ecmg ? 1 : 0, bgr::Red, bgr::Green);
    SetLampColor(shpEmmg1, faults.emmg ? 1 : 0, bgr::Red, bgr::Green);
    if (flags) {
        Label155->setText(QStringLiteral("ECMG%1").arg(channel));
        Label258->setText(QStringLiteral("EMMG%1").arg(channel));
    }
}

void TfmD70::ShowMasks(std::span<const std::uint8_t> bytes) { programs_->ApplyMasks(bytes); }

void TfmD70::BuildMasks(std::span<std::uint8_t> bytes) const
{
    // Without the unit's list the tree knows no stream: the masks go back as read.
    if (!programs_->HoldsList())
        return;
    programs_->MarkMasks(bytes);
}

// Gives a view into the kept block, not a copy: what the edit handlers write through it is what
// Confirm sends. Channel c counts from 0. The view is empty when no full block is held or c is out
// of range, so callers test it before indexing.
std::span<std::uint8_t> TfmD70::Record(int c)
{
    std::span<std::uint8_t> block = block_.LastRead();
    if (block.size() < kBlockSize || c < 0 || c >= static_cast<int>(kChannels))
        return {};
    return block.subspan(D70ChannelPage::kRecordSize * static_cast<std::size_t>(c), D70ChannelPage::kRecordSize);
}

// Builds the boxes for the selected program and the two lamps. The id boxes are registered as a
// view of their own because they are filled from the id tables and not through BlockFields.
void TfmD70::BuildPanel(QWidget* parent)
{
    Panel1 = new QWidget(parent);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(Panel1);
    Edit45 = D70Box(Panel1, "Edit45");
    Edit45->setReadOnly(true);
    Edit45->setEnabled(false);
    grid->addWidget(new QLabel(QStringLiteral("Program Name"), Panel1), 0, 0);
    grid->addWidget(Edit45, 0, 1, 1, 3);
    const ScramblerProgramRows rows = AddScramblerProgramRows(Panel1, grid, 1);
    cbAcIndex = rows.acIndex;
    edtEcmPid = rows.ecmPid;
    edtEcmId = rows.ecmId;
    // The ids are the last unit's tables': they go with them.
    ecmIdView_ = Views().Add([this] {
        for (QLineEdit* box : edtEcmId)
            box->clear();
    });
    for (std::size_t c = 0; c < kChannels; ++c) {
        const int channel = static_cast<int>(c);
        ConnectExit(edtEcmPid[c], [this, channel] { edtEcmPidExit(channel); });
        ConnectExit(edtEcmId[c], [this, channel] { edtEcmIdExit(channel); });
        // activated comes from the operator's choice and not from setCurrentIndex, so filling the
        // list in ShowProgram does not write back into the block.
        ConnectGuarded(cbAcIndex[c], &QComboBox::activated, this, [this, channel] { cbAcIndexChange(channel); });
    }
    shpEcmg1 = new TYesNoShape(Panel1);
    shpEcmg1->setObjectName(QStringLiteral("shpEcmg1"));
    shpEmmg1 = new TYesNoShape(Panel1);
    shpEmmg1->setObjectName(QStringLiteral("shpEmmg1"));
    Label155 = D70Label(Panel1, "Label155");
    Label155->setText(QStringLiteral("ECMG1"));
    Label258 = D70Label(Panel1, "Label258");
    Label258->setText(QStringLiteral("EMMG1"));
    // Grid row 0 holds the program name and the channel rows start at 1, so those rows must end
    // before row 6.
    grid->addWidget(shpEcmg1, 6, 0);
    grid->addWidget(Label155, 6, 1);
    grid->addWidget(shpEmmg1, 6, 2);
    grid->addWidget(Label258, 6, 3);
}

void TfmD70::ColourProgramBoxes() { ColourScramblerProgramRows({cbAcIndex, edtEcmPid, edtEcmId}, pgc->currentIndex()); }

void TfmD70::EnableProgramBoxes(int c, bool enabled)
{
    EnableScramblerProgramRow({cbAcIndex, edtEcmPid, edtEcmId}, c, enabled);
}

// Shows the selected program's entry from each channel's record and id table. Entry p is one byte
// in the AC choices and two bytes, low byte first, in the PIDs and ids.
void TfmD70::ShowProgram(int index)
{
    // Stored even when out of range; the edit handlers check it again and then write nothing.
    currentProgram_ = index;
    Edit45->setText(programs_->ProgramName(index));
    if (index < 0 || index >= static_cast<int>(kScramblerMaxPrograms))
        return;
    const auto p = static_cast<std::size_t>(index);
    for (std::size_t c = 0; c < kChannels; ++c) {
        const std::span<std::uint8_t> record = Record(static_cast<int>(c));
        // Without a block the AC and PID boxes are left as they are, while the id below is still
        // shown from its own table.
        if (!record.empty()) {
            const int ac = record[D70ChannelPage::kAcChoiceOffset + p];
            const QSignalBlocker hold(cbAcIndex[c]);
            // A stored choice past the end of the list shows as no selection. The byte in the
            // block is not changed by this, so it goes back as read unless the operator picks
            // another.
            cbAcIndex[c]->setCurrentIndex(ac < cbAcIndex[c]->count() ? ac : -1);
            // For program 3 the bytes lie at offsets 6 and 7 of the PID part: E1 and 1F make
            // 0x1FE1, shown as 1FE1. Small values are padded, so 0x64 shows as 0064.
            const int pid = record[D70ChannelPage::kEcmPidOffset + 2 * p] |
                            (record[D70ChannelPage::kEcmPidOffset + 2 * p + 1] << 8);
            edtEcmPid[c]->setText(QStringLiteral("%1").arg(pid, 4, 16, QLatin1Char('0')).toUpper());
        }
        const auto& table = ecmIdTables_[c];
        if (table) {
            const int id = (*table)[2 * p] | ((*table)[2 * p + 1] << 8);
            edtEcmId[c]->setText(QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper());
        } else {
            edtEcmId[c]->clear();
            edtEcmId[c]->setPlaceholderText(QStringLiteral("unknown"));
        }
    }
}

// Writes the choice straight into the kept block, where the next Confirm picks it up. Without a
// block or a selected program nothing is stored.
void TfmD70::cbAcIndexChange(int c)
{
    const std::span<std::uint8_t> record = Record(c);
    if (record.empty() || currentProgram_ < 0 || currentProgram_ >= static_cast<int>(kScramblerMaxPrograms))
        return;
    const int item = cbAcIndex.at(static_cast<std::size_t>(c))->currentIndex();
    record[D70ChannelPage::kAcChoiceOffset + static_cast<std::size_t>(currentProgram_)] = AcChoiceOf(item);
}

void TfmD70::edtEcmPidExit(int c)
{
    // An empty result means the check did not accept the box, so the PID in the block stays as it
    // was.
    const std::optional<int> pid = CheckProgramEcmPid(edtEcmPid.at(static_cast<std::size_t>(c)), c, this);
    if (!pid)
        return;
    const std::span<std::uint8_t> record = Record(c);
    if (record.empty() || currentProgram_ < 0 || currentProgram_ >= static_cast<int>(kScramblerMaxPrograms))
        return;
    // Low byte first, the reverse of what ShowProgram reads: 0x1FE1 is stored as E1 1F.
    const std::size_t at = D70ChannelPage::kEcmPidOffset + 2 * static_cast<std::size_t>(currentProgram_);
    record[at] = static_cast<std::uint8_t>(*pid & 0xFF);
    record[at + 1] = static_cast<std::uint8_t>(*pid >> 8);
}

void TfmD70::edtEcmIdExit(int c)
{
    QLineEdit* box = edtEcmId.at(static_cast<std::size_t>(c));
    if (box->text().isEmpty())
        return;  // nothing typed: an unknown entry stays unknown
    const int id = EditHex(box);
    auto& table = ecmIdTables_.at(static_cast<std::size_t>(c));
    if (currentProgram_ < 0 || currentProgram_ >= static_cast<int>(kScramblerMaxPrograms))
        return;
    if (!table) {
        ecmIdsLeftOut_.at(static_cast<std::size_t>(c)) = true;  // Confirm says it stayed out
        return;
    }
    // Two bytes per program, low byte first: for program 3 the id 0x0A0B goes to bytes 6 and 7 as
    // 0B 0A. Higher bits are cut off.
    const std::size_t at = 2 * static_cast<std::size_t>(currentProgram_);
    (*table)[at] = static_cast<std::uint8_t>(id & 0xFF);
    (*table)[at + 1] = static_cast<std::uint8_t>((id >> 8) & 0xFF);
}

void TfmD70::btnTableACClick()
{
    // The dialog is offered only the table this unit gave.
    if (!AcTableReadHere()) {
        ShowMessage(QString::fromStdString(Msg(MsgId::GettingFailure)), this);
        return;
    }
    // The dialog is given the shared table itself; a true result passes it on to DataAC, which
    // makes its own checks before sending.
    if (TAboutBox10::EditTable(SharedAcTable(), this))
        DataAC();
}

// The table is shared beyond this page, so it counts as this unit's only if it was read from the
// present address and port.
bool TfmD70::AcTableReadHere() const
{
    return SharedAcTableIsFrom(acReadFrom_, GetIp(), SelectedDevicePort());
}

// Sends the shared AC table to the unit. Three checks come first, each ending with a message and
// nothing sent: read from this unit, read whole, and able to be encoded.
bool TfmD70::DataAC()
{
    if (!AcTableReadHere()) {
        // The unit's own table was never seen: ours could be another unit's, or wipe its own.
        ShowMessage(QString::fromStdString(Msg(MsgId::GettingFailure)), this);
        return false;
    }
    if (!SharedAcTableWhole()) {
        // Rows the read could not show would be lost on the unit.
        ShowMessage(QString::fromStdString(Msg(MsgId::AcTableNotReadWholeNotSent)), this);
        return false;
    }
    // A table the unit's buffer cannot hold is refused whole, before anything is sent.
    const AcTableEncoding encoding = EncodeAcTablePadded(SharedAcTable());
    if (!encoding.Ok()) {
        ShowErrorMessage(QString::fromStdString(encoding.error), this);
        return false;
    }
    // Refilling the lists loses their selection, so ShowProgram sets it again from the block. Both
    // come before the upload, so the page shows the edited table even if the upload fails.
    FillAcChoiceLists(cbAcIndex);
    ShowProgram(currentProgram_);
    const std::uint8_t header[] = {0x47, kD70Family, 0x06};
    if (!UploadAcTable(GetIp(), SelectedDevicePort(), header, encoding.bytes, AcUploadForm::Padded)) {
        ShowMessage(QString::fromStdString(Msg(MsgId::SettingFailure)), this);
        return false;
    }
    return true;
}

// Downloads the AC table into the shared one. Nothing is replaced until the download has
// succeeded.
bool TfmD70::DataCA()
{
    const std::uint8_t request[] = {0x47, kD70Family, 0x05};
    // An offline unit or a lost piece leaves the shared table as it was.
    std::optional<AcTableRead> read = DownloadAcTable(GetIp(), SelectedDevicePort(), request, acPieceTimeoutMs,
                                                      kAcStandalonePieces, AcListEnd::NumberSequence);
    if (!read) {
        // The rows shown stay, but are no longer the unit's: none goes back.
        acReadFrom_.reset();
        return false;
    }
    // Rows, source and whole flag are replaced together: DataAC decides from the source and the
    // flag whether these rows may be sent, so new rows under old marks would be judged wrongly.
    SharedAcTable() = std::move(read->rows);
    acReadFrom_.emplace(GetIp(), SelectedDevicePort());
    SharedAcTableReadFrom() = acReadFrom_;
    SharedAcTableWhole() = read->whole;
    FillAcChoiceLists(cbAcIndex);
    ShowProgram(currentProgram_);
    return true;
}

void TfmD70::btnPsiEditorClick() { ShowPsiEditor(QString::fromStdString(GetIp()), 2); }

void TfmD70::cbEnableClick(int channel)
{
    const bool checked = Channel(channel)->cbEnable->isChecked();
    EnableProgramBoxes(channel - 1, checked);
    if (channel < 3 || checked)
        return;
    // While another channel is still enabled the click stands. If none is, the row disabled above
    // is enabled again and the box is checked once more after the warning.
    for (D70ChannelPage* page : channels_)
        if (page->Channel() != channel && page->cbEnable->isChecked())
            return;
    EnableProgramBoxes(channel - 1, true);
    ShowMessageBox({.text = CatalogText(MsgId::NotLessThanOneChannel), .icon = QMessageBox::Warning}, this);
    // setChecked emits no clicked, so this does not run cbEnableClick again.
    Channel(channel)->cbEnable->setChecked(true);
}

void TfmD70::edtCryptoPeriodExit() { CheckCryptoPeriodBox(edtCryptoPeriod, this); }

void TfmD70::edtScramblerOutputStreamExit()
{
    const QString text = edtScramblerOutputStream->text();
    if (text.isEmpty()) {
        ShowMessage(CatalogText(MsgId::ParamNotAllowEmpty), this);
        return;
    }
    // Text that is no number converts to 0 and so falls under the lower limit; 1 and 64 themselves
    // are accepted. The handler only warns and leaves the text in the box.
    const double mbps = text.toDouble();
    if (mbps < 1 || mbps > 64) {
        ShowMessage(CatalogText(MsgId::OutBitrateRange1To64), this);
        // The focus is just leaving the box here, so taking it back waits for the next turn of the
        // event loop. The box is the timer's context object, so nothing runs if it is destroyed
        // first.
        QTimer::singleShot(0, edtScramblerOutputStream, [this] { edtScramblerOutputStream->setFocus(); });
    }
}

TfmDev* CreateD70Frame(QWidget* owner) { return new TfmD70(owner); }

}  // namespace vek
