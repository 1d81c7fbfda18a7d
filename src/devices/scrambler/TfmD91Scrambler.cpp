/*
 * Shows and edits the scrambling settings of one output on one card, over UDP to the address of
 * the frame that owns the page. SetOwnerFrame supplies that address, and SetCard and SetOutput aim
 * the requests; a change of either empties the page. Refresh then reads the settings block, the
 * program list and the AC table, in that order. The block's last read is the shared state: the
 * per-program boxes write straight into its bytes, while the other fields are converted when
 * Confirm sends it. The AC table travels apart from the block, with its own checks on where it was
 * read.
 */
#include "devices/scrambler/TfmD91Scrambler.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "core/ScramblerReplies.h"
#include "core/SimulcryptStatus.h"
#include "devices/ipqam/RemuxCommands.h"
#include "devices/scrambler/AcTableTransfer.h"
#include "devices/scrambler/D70ChannelPage.h"
#include "devices/scrambler/ScramblerProgramRows.h"
#include "devices/scrambler/SimulcryptProgramTree.h"
#include "frames/BuiltLooks.h"
#include "frames/TfmDev.h"
#include "platform/CatalogText.h"
#include "platform/Colors.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"
#include "widgets/EditHelpers.h"
#include "widgets/EditKeys.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"
#include "widgets/dialogs/TAboutBox10.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vek {
namespace {

// The three general settings lie back to back behind the channel records: the crypto period takes
// bytes 1264 to 1267, the bitrate 1268 to 1271, and the address starts at 1272.
constexpr std::size_t kSimulcryptBitrateOffset = 1268;
constexpr std::size_t kSimulcryptCryptoOffset = 1264;
constexpr std::size_t kSimulcryptIpOffset = 1272;
// Stored in the one-byte AC choice when no row is picked, so 254 is the highest row index that can
// be stored.
constexpr std::uint8_t kSimulcryptNoAcChoice = 255;
constexpr int kSimulcryptReadTimeoutMs = 500;
constexpr int kSimulcryptWriteTimeoutMs = 1000;
constexpr int kSimulcryptStatusBuffer = 1024;

std::uint8_t SimulcryptByte(int v) { return static_cast<std::uint8_t>(v); }

QLabel* SimulcryptLabel(QWidget* parent, const char* name, const QString& text = {})
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit* SimulcryptBox(QWidget* parent, const QString& name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    return e;
}

QPushButton* SimulcryptButton(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Pads to four upper-case digits, so 0x1F shows as 001F; a longer value would not be cut, but the
// callers pass two-byte numbers.
QString ScramblerPageHex4(unsigned value) { return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper(); }

}  // namespace

// The owner frame's address at every request, set after construction.
class TfmD91Scrambler::OwnerAddress final : public UnitAddress {
public:
    // Asked anew at each request, so a frame whose address changes needs no update here. Without a
    // frame the address is an empty text and the port -1.
    const std::string& GetIp() const override { return frame ? frame->GetIp() : none_; }
    int GetPort() const override { return frame ? frame->GetPort() : -1; }
    TfmDev* frame = nullptr;

private:
    // GetIp returns a reference, so the empty text needs an object that outlives the call.
    std::string none_;
};

// The order matters: the block binding needs the owner address, and BlockFields takes pointers to
// widgets that BuildControls creates. The frame is still null here, so nothing may be requested
// before SetOwnerFrame.
TfmD91Scrambler::TfmD91Scrambler(int typeCode, QWidget* parent)
    : RemuxScramblerPage(parent), type_(typeCode), owner_(std::make_unique<OwnerAddress>())
{
    // The last two bytes of both headers are the card and the output; UpdateRequests fills them in
    // when either changes.
    block_ = std::make_unique<BlockBinding>(*owner_, BlockExchange{.getRequest = {0x47, SimulcryptByte(type_), 0x1C, 0, 0},
                                                                   .setHeader = {0x47, SimulcryptByte(type_), 0x1D, 0, 0},
                                                                   .blockSize = kBlockSize,
                                                                   .order = ByteOrder::BigEndian,
                                                                   .getPort = BlockExchange::Port::Frame,
                                                                   .setPort = BlockExchange::Port::Frame,
                                                                   .getTimeoutMs = kSimulcryptReadTimeoutMs,
                                                                   .setTimeoutMs = kSimulcryptWriteTimeoutMs});
    BuildControls();
    block_->SetFields(BlockFields());
    block_->SetSetButton(btnConfirm);
    acView_ = owner_->Views().Add({}, {&acRead_});
    // What the block shows unknown goes first; then the EMMG modes and ports
    // and the per-program boxes, filled and switched by code of their own,
    // and the unit's address as the last showing of the sheet took it.
    BuiltLooks looks;
    looks.edits.push_back(edtIp);
    for (D70ChannelPage* page : channels_) {
        looks.choices.push_back(page->cbEmmgCommType);
        looks.edits.insert(looks.edits.end(), {page->edtEmmgTcpPort, page->edtEmmgUdpPort});
        looks.layout.insert(looks.layout.end(), {page->edtEmmgTcpPort, page->edtEmmgUdpPort});
    }
    for (std::size_t c = 0; c < kChannels; ++c) {
        looks.edits.insert(looks.edits.end(), {edtEcmPid[c], edtEcmId[c]});
        looks.layout.insert(looks.layout.end(), {cbAcIndex[c], edtEcmPid[c], edtEcmId[c]});
    }
    builtLooks_ = ShowAsBuiltForAnotherUnit(owner_->Views(), looks);
}

TfmD91Scrambler::~TfmD91Scrambler() = default;

void TfmD91Scrambler::BuildControls()
{
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left, 1);
    PrgTree = new QTreeWidget(this);
    PrgTree->setObjectName(QStringLiteral("PrgTree"));
    // Type 0x4D is singled out here and again in ReadProgramTree, where it selects record layout
    // B; the two tests must stay in step.
    programs_ = new SimulcryptProgramTree(PrgTree, type_ == 0x4D);
    left->addWidget(PrgTree, 1);
    lblProgramLimit = SimulcryptLabel(this, "lblProgramLimit");
    lblProgramLimit->setWordWrap(true);
    lblProgramLimit->hide();
    left->addWidget(lblProgramLimit);

    grpBasic = new QGroupBox(this);
    grpBasic->setObjectName(QStringLiteral("grpBasic"));
    auto* basic = new QGridLayout(grpBasic);
    lblIpAddress = SimulcryptLabel(grpBasic, "lblIpAddress");
    pnlIp = new QWidget(grpBasic);
    pnlIp->setObjectName(QStringLiteral("pnlIp"));
    edtScramblerIp = new TIPEdit(pnlIp);
    edtScramblerIp->setObjectName(QStringLiteral("edtScramblerIp"));
    (new QHBoxLayout(pnlIp))->addWidget(edtScramblerIp);
    pnlIp->layout()->setContentsMargins(0, 0, 0, 0);
    lblCryptoPeriod = SimulcryptLabel(grpBasic, "lblCryptoPeriod");
    edtCryptoPeriod = SimulcryptBox(grpBasic, QStringLiteral("edtCryptoPeriod"), 20);
    lblSec = SimulcryptLabel(grpBasic, "lblSec");
    lblOutputBitrate = SimulcryptLabel(grpBasic, "lblOutputBitrate");
    edtScramblerOutputStream = SimulcryptBox(grpBasic, QStringLiteral("edtScramblerOutputStream"), 6);
    edtScramblerOutputStream->setText(QStringLiteral("50.000"));
    lblMbps = SimulcryptLabel(grpBasic, "lblMbps", QStringLiteral("Mbps"));
    edtIp = SimulcryptBox(grpBasic, QStringLiteral("edtIp"), 15);
    edtIp->setReadOnly(true);
    edtIp->hide();
    basic->addWidget(lblIpAddress, 0, 0);
    basic->addWidget(pnlIp, 0, 1);
    basic->addWidget(lblCryptoPeriod, 1, 0);
    basic->addWidget(edtCryptoPeriod, 1, 1);
    basic->addWidget(lblSec, 1, 2);
    basic->addWidget(lblOutputBitrate, 2, 0);
    basic->addWidget(edtScramblerOutputStream, 2, 1);
    basic->addWidget(lblMbps, 2, 2);
    left->addWidget(grpBasic);

    auto* right = new QVBoxLayout;
    top->addLayout(right, 1);
    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgc"));
    for (std::size_t c = 0; c < kChannels; ++c) {
        // Channels count from 1 while tabs and arrays count from 0, and the tabs are added in
        // channel order. Other methods rely on this: tab index 2 is channel 3 and row 2.
        channels_[c] = new D70ChannelPage(pgc, static_cast<int>(c + 1), ByteOrder::BigEndian);
        pgc->addTab(channels_[c], QString());
    }
    right->addWidget(pgc);
    BuildPanel();
    right->addWidget(Panel1);

    auto* buttons = new QHBoxLayout;
    btnRefresh = SimulcryptButton(this, "btnRefresh", "Refresh");
    btnConfirm = SimulcryptButton(this, "btnConfirm", "Confirm");
    btnTableAC = SimulcryptButton(this, "btnTableAC", "AC Table");
    btnPsiEditor = SimulcryptButton(this, "btnPsiEditor", "PSI/SI Editor");
    btnParsePrg = SimulcryptButton(this, "btnParsePrg", "Parse Prg");
    btnParsePrg->hide();
    for (QPushButton* b : {btnTableAC, btnRefresh, btnPsiEditor, btnConfirm, btnParsePrg})
        buttons->addWidget(b);
    right->addLayout(buttons);

    InstallKeyFilter(edtCryptoPeriod, [](QChar c) { return (c >= u'0' && c <= u'9') || IsEditKey(c); });
    ConnectExit(edtCryptoPeriod, [this] { edtCryptoPeriodExit(); });
    ConnectExit(edtScramblerOutputStream, [this] { edtScramblerOutputStreamExit(); });
    ConnectGuarded(btnRefresh, &QPushButton::clicked, this, &TfmD91Scrambler::btnRefreshClick);
    ConnectGuarded(btnConfirm, &QPushButton::clicked, this, &TfmD91Scrambler::btnConfirmClick);
    ConnectGuarded(btnTableAC, &QPushButton::clicked, this, &TfmD91Scrambler::btnTableACClick);
    ConnectGuarded(btnPsiEditor, &QPushButton::clicked, this, &TfmD91Scrambler::btnPsiEditorClick);
    // Connected only after the tabs and the panel exist. Adding the first tab already changes the
    // current index, and pgcChange would then colour program rows that have not been built.
    ConnectGuarded(pgc, &QTabWidget::currentChanged, this, [this] { pgcChange(); });
    ConnectGuarded(PrgTree, &QTreeWidget::currentItemChanged, this, [this] { PrgTreeChange(); });
    for (D70ChannelPage* page : channels_) {
        const int channel = page->Channel();
        ConnectGuarded(page->cbEnable, &QCheckBox::clicked, this, [this, channel] { cbEnableClick(channel); });
    }
}

void TfmD91Scrambler::BuildPanel()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(Panel1);
    shpEcmg1 = new TYesNoShape(Panel1);
    shpEcmg1->setObjectName(QStringLiteral("shpEcmg1"));
    shpEcmg1->setFixedSize(16, 16);
    shpEmmg1 = new TYesNoShape(Panel1);
    shpEmmg1->setObjectName(QStringLiteral("shpEmmg1"));
    shpEmmg1->setFixedSize(16, 16);
    lblEcmg1 = SimulcryptLabel(Panel1, "lblEcmg1", QStringLiteral("ECMG"));
    lblEmmg1 = SimulcryptLabel(Panel1, "lblEmmg1", QStringLiteral("EMMG"));
    grid->addWidget(shpEcmg1, 0, 0);
    grid->addWidget(lblEcmg1, 0, 1);
    grid->addWidget(shpEmmg1, 0, 2);
    grid->addWidget(lblEmmg1, 0, 3);
    const ScramblerProgramRows rows = AddScramblerProgramRows(Panel1, grid, 1);
    cbAcIndex = rows.acIndex;
    edtEcmPid = rows.ecmPid;
    edtEcmId = rows.ecmId;
    for (std::size_t c = 0; c < kChannels; ++c) {
        // The handlers capture this copy by value, because they run long after the loop has ended.
        const int channel = static_cast<int>(c);
        ConnectExit(edtEcmPid[c], [this, channel] { edtEcmPidExit(channel); });
        ConnectExit(edtEcmId[c], [this, channel] { edtEcmIdExit(channel); });
        ConnectGuarded(cbAcIndex[c], &QComboBox::currentIndexChanged, this,
                       [this, channel] { cbAcIndexChange(channel); });
        EnableProgramRow(channel, false);
    }
    Edit45 = SimulcryptBox(Panel1, QStringLiteral("Edit45"), 64);
    Edit45->setReadOnly(true);
    grid->addWidget(SimulcryptLabel(Panel1, "lblProgramName", QStringLiteral("Program Name")), 6, 0);
    grid->addWidget(Edit45, 6, 1, 1, 3);
    // At creation channel 1's ECM boxes are on, everything else of the rows off.
    edtEcmPid[0]->setEnabled(true);
    edtEcmId[0]->setEnabled(true);
}

// Ties the widgets to their places in the block. The per-program AC choices, ECM PIDs and ECM IDs
// are not listed here; ShowProgram and the exit handlers move them between the boxes and the
// block's bytes.
std::vector<BoundField> TfmD91Scrambler::BlockFields()
{
    std::vector<BoundField> fields;
    for (D70ChannelPage* page : channels_) {
        std::vector<BoundField> record = page->RecordFields();
        // The unit's version shows: Confirm never writes the form's 2 over a 3.
        record.push_back(ListValue(22, page->cbProtocol_version));
        // A page describes its record from offset 0, so each list is moved to its channel's place:
        // channel 1 stays put, channel 3 moves by two record sizes.
        record = Shifted(std::move(record), kRecordSize * static_cast<std::size_t>(page->Channel() - 1));
        fields.insert(fields.end(), record.begin(), record.end());
    }
    // One four-byte mask per program. Nothing is shown when the block arrives, because the tree is
    // filled only later; btnRefreshClick applies the masks then. On sending, BuildMasks collects
    // them from the tree.
    fields.push_back(Coded(kMaskOffset, 4 * SimulcryptProgramTree::kMaxPrograms, [](auto) {},
                           [this](auto bytes) { BuildMasks(bytes); }));
    fields.push_back(Integer(kSimulcryptCryptoOffset, 4, edtCryptoPeriod));
    fields.push_back(Scaled(kSimulcryptBitrateOffset, 4, edtScramblerOutputStream, 3));
    fields.push_back(Ipv4(kSimulcryptIpOffset, edtScramblerIp));
    return fields;
}

void TfmD91Scrambler::LoadCaptions()
{
    grpBasic->setTitle(QStringLiteral("Basic Property"));
    lblIpAddress->setText(QStringLiteral("IP Address"));
    lblCryptoPeriod->setText(QStringLiteral("Crypto Period"));
    lblOutputBitrate->setText(QStringLiteral("Output Bitrate"));
    lblSec->setText(QStringLiteral("Sec"));
    btnRefresh->setText(QStringLiteral("Refresh"));
    btnConfirm->setText(QStringLiteral("Confirm"));
    btnParsePrg->setText(QStringLiteral("Parse Prg"));
    btnTableAC->setText(QStringLiteral("AC Table"));
    btnPsiEditor->setText(QString::fromStdString(Msg(MsgId::PsiSiEditor)));
    for (D70ChannelPage* page : channels_) {
        page->LoadCaptions();
        pgc->setTabText(page->Channel() - 1, QStringLiteral("CH%1 Property").arg(page->Channel()));
    }
    pgc->setCurrentIndex(0);
    pgcChange();
}

// Whenever the frame blanks its views, the callback blanks this page's views and empties its
// programs too. A null frame leaves an empty view instead of a callback. The last block is dropped
// in both cases, since it came from the former address and Confirm must not send it to the new
// one.
void TfmD91Scrambler::SetOwnerFrame(TfmDev* frame)
{
    owner_->frame = frame;
    ownerView_ = frame ? frame->Views().Add([this] {
        owner_->Views().Blank();
        ForgetPrograms();
    })
                       : UnitView();
    block_->DropLastRead();
}

// Setting the same card again returns early, so what was read and edited survives; a different
// card discards it through UpdateRequests.
void TfmD91Scrambler::SetCard(int card)
{
    if (card == card_)
        return;
    card_ = card;
    UpdateRequests();
}

void TfmD91Scrambler::SetOutput(int output)
{
    if (output == output_)
        return;
    output_ = output;
    UpdateRequests();
}

// Read request and write header change together, so a block can't be read from one output and
// written to another. With type 0x4D, card 2 and output 1 they become 47 4D 1C 02 01 and 47 4D 1D
// 02 01. The status and AC table requests are built from card_ and output_ at each call and need
// no update.
void TfmD91Scrambler::UpdateRequests()
{
    BlockExchange& x = block_->Exchange();
    x.getRequest[3] = x.setHeader[3] = SimulcryptByte(card_);
    x.getRequest[4] = x.setHeader[4] = SimulcryptByte(output_);
    // Another output's block, programs and AC table never go to this one: the
    // page shows what a change of unit leaves until this output is read.
    block_->DropLastRead();
    owner_->Views().Blank();
    ForgetPrograms();
}

// Sets both lamps to their off state and takes over the owner's current address; the tree is reset
// only when full is set. The block last read is left alone, so Confirm still works afterwards.
void TfmD91Scrambler::Reset(bool full)
{
    PaintLamps(nullptr, nullptr);
    edtIp->setText(QString::fromStdString(owner_->GetIp()));
    if (full)
        programs_->Reset();
}

// Waits for the reply on the calling thread, up to statusTimeoutMs. The reply is decoded against
// the request that was sent; when that fails both lamps go off, while the input rate on the root
// row keeps its last text.
void TfmD91Scrambler::RefreshStatus()
{
    const std::uint8_t request[] = {0x47, SimulcryptByte(type_), 0x22, SimulcryptByte(card_), SimulcryptByte(output_)};
    std::vector<std::uint8_t> reply(kSimulcryptStatusBuffer);
    const int n = UdpRequestBuf(owner_->GetIp(), owner_->GetPort(), request, sizeof request, reply.data(),
                                static_cast<int>(reply.size()), statusTimeoutMs);
    const std::optional<SimulcryptStatus> status = DecodeSimulcryptStatus(Received(reply.data(), n), request);
    if (!status) {
        PaintLamps(nullptr, nullptr);
        return;
    }
    programs_->SetRootText(QStringLiteral("ASI IN (%1 Mbps)").arg(QString::fromStdString(AsiRateText(status->asiKbps))));
    PaintLamps(&status->ecmg, &status->emmg);
}

// One pair of lamps serves all four channels and shows the one whose tab is open: with tab index 2
// the third flags are used and the captions read ECMG3 and EMMG3. A null array counts as off and
// leaves the captions as they are. Changing the tab does not repaint the lamps; they follow at the
// next status.
void TfmD91Scrambler::PaintLamps(const std::array<std::uint8_t, 4>* ecmg, const std::array<std::uint8_t, 4>* emmg)
{
    // The current index is -1 when there is no tab, which must not become an array index.
    const int t = std::max(0, pgc->currentIndex());
    SetLampColor(shpEcmg1, ecmg && (*ecmg)[static_cast<std::size_t>(t)] != 0 ? 1 : 0, bgr::Green, bgr::Red);
    SetLampColor(shpEmmg1, emmg && (*emmg)[static_cast<std::size_t>(t)] != 0 ? 1 : 0, bgr::Green, bgr::Red);
    if (ecmg) {
        lblEcmg1->setText(QStringLiteral("ECMG%1").arg(t + 1));
        lblEmmg1->setText(QStringLiteral("EMMG%1").arg(t + 1));
    }
}

// The steps depend on each other. The channel switches and masks need the block, the masks need
// the filled tree, and the AC lists must be filled before a program is selected, or its stored
// choice would find no row to show. Selecting the first program fires PrgTreeChange, which fills
// the rows. A lost block is reported only at the end, so that the list and the AC table are still
// tried.
void TfmD91Scrambler::btnRefreshClick()
{
    const bool read = block_->Get();
    for (D70ChannelPage* page : channels_)
        EnableProgramRow(page->Channel() - 1, page->cbEnable->isChecked());
    ReadProgramTree();
    _get_ac();
    // The refilled tree shows the masks of the block Confirm builds on, the
    // one kept from an earlier read when this one was lost.
    if (block_->HasLastRead())
        programs_->ApplyMasks([this] {
            SimulcryptProgramTree::Masks32 masks{};
            const std::span<const std::uint8_t> block = block_->LastRead();
            // These offsets count from the start of the whole block, so program 5 is read at
            // kMaskOffset + 20; BuildMasks gets only the mask bytes and counts from 0.
            for (std::size_t j = 0; j < masks.size(); ++j)
                masks[j] = LoadUInt(block.data() + kMaskOffset + 4 * j, 4, ByteOrder::BigEndian);
            return masks;
        }());
    if (programs_->ProgramCount() > 0)
        PrgTree->setCurrentItem(programs_->Program(0));
    if (!read)
        ShowMessage(QString::fromStdString(Msg(MsgId::GettingFailure)), this);
}

// With 40 programs on the output, 32 are read and the label says that only the first 32 of 40 can
// be scrambled. A count of zero or less reads no record and leaves the list empty.
void TfmD91Scrambler::ReadProgramTree()
{
    RemuxTarget target;
    target.ip = owner_->GetIp();
    target.port = owner_->GetPort();
    target.typeCode = type_;
    target.card = card_;
    target.layout = type_ == 0x4D ? MuxRecordLayout::B : MuxRecordLayout::A;
    target.treeTimeoutMs = programTimeoutMs;
    const RemuxCommands commands(target);
    const int count = commands.ReadOutputProgramCount(output_);
    // The block keeps settings for 32 programs; later ones have no place in it.
    const int shown = std::min(count, SimulcryptProgramTree::kMaxPrograms);
    std::vector<std::optional<MuxProgramRecord>> records;
    for (int j = 0; j < shown; ++j) {
        MuxProgramRecord record;
        // A record that can't be read still takes its place as nullopt. The position in this list
        // is the program's index in the block, so skipping one would shift the settings of those
        // after it.
        records.push_back(commands.ReadOutputProgram(output_, j, record) ? std::optional(record) : std::nullopt);
    }
    // The selection is dropped before the rows are replaced; PrgTreeChange ignores a null item, so
    // no program is shown halfway through.
    PrgTree->setCurrentItem(nullptr);
    programs_->Fill(records);
    lblProgramLimit->setText(QStringLiteral("Only the first %1 of %2 programs can be scrambled.")
                                 .arg(SimulcryptProgramTree::kMaxPrograms)
                                 .arg(count));
    lblProgramLimit->setVisible(count > SimulcryptProgramTree::kMaxPrograms);
    Edit45->setText(programs_->ProgramName(0));
}

// Runs while the block is being put together for sending. The masks already in the bytes are
// handed to the tree as its starting values, and what it returns is written back in the same
// big-endian form.
void TfmD91Scrambler::BuildMasks(std::span<std::uint8_t> bytes) const
{
    SimulcryptProgramTree::Masks32 masks{};
    for (std::size_t j = 0; j < masks.size(); ++j)
        masks[j] = LoadUInt(bytes.data() + 4 * j, 4, ByteOrder::BigEndian);
    masks = programs_->Masks(masks);
    for (std::size_t j = 0; j < masks.size(); ++j)
        StoreUInt(bytes.data() + 4 * j, masks[j], 4, ByteOrder::BigEndian);
}

// Without an earlier read there is no block to build on, so the click does nothing. Only a missing
// reply brings the failure message here.
void TfmD91Scrambler::btnConfirmClick()
{
    if (!block_->HasLastRead())
        return;
    // Every field converts before anything leaves; a refused one sends nothing.
    if (block_->Set() == BlockBinding::SetResult::NoReply)
        ShowMessage(QString::fromStdString(Msg(MsgId::SettingFailure)), this);
}

void TfmD91Scrambler::btnTableACClick()
{
    // The dialog is offered only the table this output gave.
    if (RefuseUnreadAcTable())
        return;
    if (TAboutBox10::EditTable(acTable_, this))
        _set_ac();
}

// Returns true when the table must not be used, after telling the operator. The comparison covers
// address and port but not card and output; a change of those blanks the owner views, with which
// acRead_ was registered in the constructor.
bool TfmD91Scrambler::RefuseUnreadAcTable()
{
    if (acRead_.Is(owner_->GetIp(), owner_->GetPort()))
        return false;
    // The output's own table was never seen: ours would wipe it.
    ShowMessage(QString::fromStdString(Msg(MsgId::GettingFailure)), this);
    return true;
}

// Three refusals come before any traffic: a table not read from here, one read only in part, and
// one that can't be encoded. Each shows its own message, so the caller need not add one.
bool TfmD91Scrambler::_set_ac()
{
    if (RefuseUnreadAcTable())
        return false;
    if (!acWhole_) {
        // Records the read could not show would be lost on the unit.
        ShowMessage(CatalogText(MsgId::AcTableRecordsPastZeroNotSent), this);
        return false;
    }
    // A table that cannot be encoded is refused whole, before anything is sent.
    const AcTableEncoding encoding = EncodeAcTable(acTable_);
    if (!encoding.Ok()) {
        ShowErrorMessage(QString::fromStdString(encoding.error), this);
        return false;
    }
    // The choice lists take the edited rows before the upload, so they show the new table even
    // when the upload fails.
    FillAcChoices();
    const std::uint8_t header[] = {0x47, SimulcryptByte(type_), 0x1F, SimulcryptByte(card_), SimulcryptByte(output_)};
    if (!UploadAcTable(owner_->GetIp(), owner_->GetPort(), header, encoding.bytes)) {
        ShowMessage(QString::fromStdString(Msg(MsgId::SettingFailure)), this);
        return false;
    }
    return true;
}

// Replaces the table, its completeness mark and its origin together, and only when a table came;
// the three must always describe the same read.
bool TfmD91Scrambler::_get_ac()
{
    const std::uint8_t request[] = {0x47, SimulcryptByte(type_), 0x1E, SimulcryptByte(card_), SimulcryptByte(output_)};
    std::optional<AcTableRead> read = DownloadAcTable(owner_->GetIp(), owner_->GetPort(), request, acPieceTimeoutMs);
    if (!read) {
        // The rows shown stay, but are no longer the output's: none goes back.
        acRead_.Forget();
        return false;
    }
    acTable_ = std::move(read->rows);
    // A partly readable table is still shown, but _set_ac refuses to send it back.
    acWhole_ = read->whole;
    acRead_.Note(owner_->GetIp(), owner_->GetPort());
    FillAcChoices();
    return true;
}

// Takes the page back to knowing nothing of any output. The selection goes first, so that no
// program is current while the tree and the choice lists are emptied.
void TfmD91Scrambler::ForgetPrograms()
{
    PrgTree->setCurrentItem(nullptr);
    programs_->Fill({});
    programs_->Reset();
    lblProgramLimit->clear();
    lblProgramLimit->hide();
    Edit45->clear();
    // White is neither of the two colours PaintLamps uses, so an unknown state can be told from a
    // lamp that is off.
    for (TYesNoShape* lamp : {shpEcmg1, shpEmmg1})
        lamp->setBrushColor(Qt::white);
    lblEcmg1->setText(QStringLiteral("ECMG"));
    lblEmmg1->setText(QStringLiteral("EMMG"));
    acTable_.clear();
    FillAcChoiceLists(cbAcIndex, acTable_);
}

// Refilling the lists disturbs what they had selected, so the current program is shown again from
// the block, which still holds its choices.
void TfmD91Scrambler::FillAcChoices()
{
    FillAcChoiceLists(cbAcIndex, acTable_);
    ShowProgram(SelectedProgramIndex());
}

int TfmD91Scrambler::SelectedProgramIndex() const { return programs_->ProgramOf(PrgTree->currentItem()); }

// Gives a writable view into the last block read, so storing through it changes what Confirm will
// send. Each record holds arrays with one entry per program: for row 1, program 3 and width 2 the
// entry starts at kRecordSize + arrayOffset + 6. The result is empty when no block was read, no
// program is selected or an index is out of range, and callers must test for that.
std::span<std::uint8_t> TfmD91Scrambler::ProgramBytes(int c, std::size_t arrayOffset, std::size_t width)
{
    const int j = SelectedProgramIndex();
    const std::span<std::uint8_t> block = block_->LastRead();
    if (block.size() < kBlockSize || j < 0 || j >= SimulcryptProgramTree::kMaxPrograms || c < 0 ||
        c >= static_cast<int>(kChannels))
        return {};
    return block.subspan(kRecordSize * static_cast<std::size_t>(c) + arrayOffset + width * static_cast<std::size_t>(j),
                         width);
}

// Only rows directly under the root are programs. Selecting the root or a deeper row leaves the
// boxes showing the program shown before.
void TfmD91Scrambler::PrgTreeChange()
{
    QTreeWidgetItem* node = PrgTree->currentItem();
    if (!node || node->parent() != programs_->Root())
        return;
    ShowProgram(programs_->ProgramOf(node));
}

void TfmD91Scrambler::ShowProgram(int j)
{
    if (j < 0)
        return;
    Edit45->setText(programs_->ProgramName(j));
    for (int c = 0; c < static_cast<int>(kChannels); ++c) {
        const auto i = static_cast<std::size_t>(c);
        const std::span<std::uint8_t> ac = ProgramBytes(c, kAcChoiceOffset, 1);
        const std::span<std::uint8_t> pid = ProgramBytes(c, kEcmPidOffset, 2);
        const std::span<std::uint8_t> id = ProgramBytes(c, kEcmIdOffset, 2);
        // Setting the index below would otherwise fire cbAcIndexChange, which writes to the block:
        // merely showing a program could replace its stored choice.
        const QSignalBlocker hold(cbAcIndex[i]);
        if (ac.empty()) {
            // Nothing read: the boxes say nothing rather than a value never sent.
            cbAcIndex[i]->setCurrentIndex(-1);
            edtEcmPid[i]->clear();
            edtEcmId[i]->clear();
            continue;
        }
        // A stored choice beyond the list shows as no selection but stays in the block. With five
        // rows and a stored 7 the box is blank, and 7 goes back to the unit unless the operator
        // picks a row.
        cbAcIndex[i]->setCurrentIndex(ac[0] < cbAcIndex[i]->count() ? ac[0] : -1);
        edtEcmPid[i]->setText(ScramblerPageHex4(LoadUInt(pid.data(), 2, ByteOrder::BigEndian)));
        edtEcmId[i]->setText(ScramblerPageHex4(LoadUInt(id.data(), 2, ByteOrder::BigEndian)));
    }
}

// Writes the picked row straight into the block for the selected program; no selection (-1) or a
// row of 255 and above becomes 255. Nothing is stored before a block was read.
void TfmD91Scrambler::cbAcIndexChange(int c)
{
    const std::span<std::uint8_t> ac = ProgramBytes(c, kAcChoiceOffset, 1);
    if (ac.empty())
        return;
    const int item = cbAcIndex.at(static_cast<std::size_t>(c))->currentIndex();
    ac[0] = item < 0 || item >= kSimulcryptNoAcChoice ? kSimulcryptNoAcChoice : static_cast<std::uint8_t>(item);
}

// Channels 1 and 2 have their PID padded to four digits, while channels 3 and 4 keep the focus on
// an empty box. The check runs even without a block; the PID is stored only if it passed and there
// is a place for it, as two bytes with the high one first.
void TfmD91Scrambler::edtEcmPidExit(int c)
{
    const bool firstPair = c < 2;
    const std::optional<int> pid =
        CheckPidBox(edtEcmPid.at(static_cast<std::size_t>(c)),
                    {.padToFour = firstPair, .keepFocusWhenEmpty = !firstPair, .keepFocusOutOfRange = true}, this);
    const std::span<std::uint8_t> at = ProgramBytes(c, kEcmPidOffset, 2);
    if (pid && !at.empty())
        StoreUInt(at.data(), static_cast<std::uint32_t>(*pid), 2, ByteOrder::BigEndian);
}

// The text is read as hexadecimal: 1A2B is stored as the bytes 1A 2B, while 12345 exceeds two
// bytes and is refused by the exception. With no block or program the text isn't examined at all,
// so leaving a box on an unread page raises no error.
void TfmD91Scrambler::edtEcmIdExit(int c)
{
    QLineEdit* box = edtEcmId.at(static_cast<std::size_t>(c));
    const std::span<std::uint8_t> at = ProgramBytes(c, kEcmIdOffset, 2);
    if (at.empty())
        return;
    // An empty or foreign text is the conversion error, and nothing is stored.
    bool ok = false;
    const unsigned id = box->text().toUInt(&ok, 16);
    if (!ok || id > 0xFFFF)
        throw ConvertError(QStringLiteral("'0x%1' is not a valid integer value").arg(box->text()));
    StoreUInt(at.data(), id, 2, ByteOrder::BigEndian);
}

void TfmD91Scrambler::cbEnableClick(int channel) { EnableProgramRow(channel - 1, Channel(channel)->cbEnable->isChecked()); }

// Switches only the boxes of the row; the program settings in the block stay as they are and are
// still sent.
void TfmD91Scrambler::EnableProgramRow(int c, bool enabled)
{
    EnableScramblerProgramRow({cbAcIndex, edtEcmPid, edtEcmId}, c, enabled);
}

void TfmD91Scrambler::pgcChange() { ColourScramblerProgramRows({cbAcIndex, edtEcmPid, edtEcmId}, pgc->currentIndex()); }

void TfmD91Scrambler::btnPsiEditorClick() { ShowPsiEditor(QString::fromStdString(owner_->GetIp()), 2); }

void TfmD91Scrambler::edtCryptoPeriodExit() { CheckCryptoPeriodBox(edtCryptoPeriod, this); }

// Only an empty box is reported on leaving it; other text is left to the field's conversion when
// Confirm is pressed.
void TfmD91Scrambler::edtScramblerOutputStreamExit()
{
    if (edtScramblerOutputStream->text().isEmpty())
        ShowMessage(CatalogText(MsgId::ParamNotAllowEmpty), this);
}

}  // namespace vek
