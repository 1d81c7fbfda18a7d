/*
 * Runs the page of a four-channel encoder that also holds a five-channel multiplexer. The widgets
 * are built first and then bound to byte offsets of one parameter block, which the base class
 * moves between page and unit. A read asks for the firmware version, then the block, then the Auto
 * flags, and a mark tied to IP and port decides whether a click on an Auto box may be sent. Saving
 * gathers the block and the multiplexer's tables into one image; loading replays such an image as
 * a sequence of writes. Firmware that takes its configuration whole bypasses the image in both
 * directions.
 */
#include "devices/mux/TfmEn_Mul.h"

#include "core/AtomicFile.h"
#include "core/ConfigBlob.h"
#include "core/DeviceIdentity.h"
#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "devices/mux/EnMulCommands.h"
#include "devices/mux/EnMulMultiplexPart.h"
#include "devices/mux/EnMulProgramPage.h"
#include "devices/mux/TfmEnParams.h"
#include "frames/BuiltLooks.h"
#include "frames/SideValues.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"
#include "widgets/EditHelpers.h"
#include "widgets/TIPEdit.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vek {

namespace {

constexpr MsgId kEnMulChannelSheetTexts[] = {MsgId::EncodeChannel1, MsgId::EncodeChannel2, MsgId::EncodeChannel3,
                                             MsgId::EncodeChannel4};
constexpr std::size_t kEnMulFrameReplyRoom = 1024;

// Numbers in the block are little-endian unless a field says otherwise, as the two addresses in
// BlockFields do. A get and a set may each wait half a second for the unit.
BlockExchange EnMulBlockExchange()
{
    return {.getRequest = {0x47, TfmEn_Mul::kType, 0x04},
            .setHeader = {0x47, TfmEn_Mul::kType, 0x05},
            .blockSize = kEnMulBlockSize,
            .order = ByteOrder::LittleEndian,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::Frame,
            .getTimeoutMs = 500,
            .setTimeoutMs = 500};
}

}  // namespace

TfmEn_Mul::TfmEn_Mul(QWidget* owner) : TfmBlockFrame(owner, kTreeKind, kType, EnMulBlockExchange())
{
    setObjectName(QStringLiteral("fmEn_Mul1"));
    // The widgets must exist before BlockFields runs, because the bound fields point at the
    // controls they show.
    BuildControls();
    Block().SetFields(BlockFields());
    // The Auto boxes show the last unit's flags: clear, as on a page no unit filled.
    autoView_ = Views().Add(
        [this] {
            for (TfmEnParams* page : pages_)
                SetCheckedQuiet(page->chkAuto, false);
        },
        {&autoRead_});
}

TfmEn_Mul::~TfmEn_Mul() = default;

void TfmEn_Mul::BuildControls()
{
    // The general tab comes first because BuildEnMulHalves takes it, together with the Set and Get
    // buttons, as an argument.
    BuildGeneralPage();
    const EnMulHalves halves = BuildEnMulHalves(
        *this, kType,
        [this](QWidget* sheet, std::size_t i) {
            // pages_ is filled here, sheet by sheet, while the halves are being built. BlockFields
            // and the version check go through these pointers, so neither may run before
            // BuildEnMulHalves has returned.
            pages_[i] = new TfmEnParams(sheet);
            // Sheets count from 0 and the click handler from 1: sheet 0 reports channel 1, and the
            // handler takes the 1 off again to find the page and the flag.
            const int channel = static_cast<int>(i) + 1;
            ConnectGuarded(pages_[i]->chkAuto, &QCheckBox::clicked, this,
                           [this, channel] { fmEnParamsChkAutoClick(channel); });
            return pages_[i];
        },
        tabGeneralParams, ButtonRow({btnSet, btnGet}));
    pgcEnMul = halves.pgcEnMul;
    tabEn = halves.tabEn;
    TabSheet2 = halves.TabSheet2;
    PageControl3 = halves.PageControl3;
    channelSheets = halves.channelSheets;
    multiplex = halves.multiplex;
}

void TfmEn_Mul::BuildGeneralPage()
{
    tabGeneralParams = Named(new QWidget, "tabGeneralParams");
    lblOutput_stream = Named(new QLabel, "lblOutput_stream");
    edtbOutput_stream = Named(new QLineEdit, "edtbOutput_stream");
    lblMbps = Named(new QLabel(QStringLiteral("Mbps")), "lblMbps");
    lblStreamId = Named(new QLabel, "lblStreamId");
    edtStreamId = Named(new QLineEdit, "edtStreamId");
    lblOrgNetworkId = Named(new QLabel, "lblOrgNetworkId");
    edtOrgNetworkId = Named(new QLineEdit, "edtOrgNetworkId");
    lblServiceIp = Named(new QLabel(QStringLiteral("Service Ip")), "lblServiceIp");
    pnlServiceIp = Named(new QWidget, "pnlServiceIp");
    // The panel, not the editor inside it, is what the form row below takes, so the room for an
    // address is set on the panel.
    pnlServiceIp->setMinimumSize(160, 24);
    ipService = TIPEdit::CreateIn(pnlServiceIp);
    lblOutAddress = Named(new QLabel(QStringLiteral("Out Address")), "lblOutAddress");
    pnlOutAddress = Named(new QWidget, "pnlOutAddress");
    pnlOutAddress->setMinimumSize(160, 24);
    ipOut = TIPEdit::CreateIn(pnlOutAddress);
    rgNitInsert = Named(new RadioGroup, "rgNitInsert");
    chkOutEnable = Named(new QCheckBox, "chkOutEnable");
    lblIpOutPort = Named(new QLabel, "lblIpOutPort");
    edtIpOutPort = Named(new QLineEdit, "edtIpOutPort");
    GetPortCheckTarget().Attach(edtIpOutPort);
    btnPsiEditor = Named(new QPushButton, "btnPsiEditor");

    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(edtbOutput_stream, 1);
    rateRow->addWidget(lblMbps);
    auto* rows = new QFormLayout(tabGeneralParams);
    rows->addRow(lblOutput_stream, rateRow);
    rows->addRow(lblStreamId, edtStreamId);
    rows->addRow(lblOrgNetworkId, edtOrgNetworkId);
    rows->addRow(lblServiceIp, pnlServiceIp);
    rows->addRow(lblOutAddress, pnlOutAddress);
    rows->addRow(lblIpOutPort, edtIpOutPort);
    rows->addRow(rgNitInsert);
    rows->addRow(chkOutEnable);
    rows->addRow(btnPsiEditor);
    ConnectGuarded(btnPsiEditor, &QPushButton::clicked, this, &TfmEn_Mul::btnPsiEditorClick);
}

std::vector<BoundField> TfmEn_Mul::BlockFields() const
{
    std::vector<BoundField> fields;
    // Adjust records start at byte 0, channel records at 96 and the general settings at 240. With
    // four channels that leaves at most 24 bytes for an adjust record and 36 for a channel record;
    // a larger one would run into the next area.
    for (std::size_t i = 0; i < kChannels; ++i) {
        for (auto& rows : {Shifted(pages_[i]->ChannelFields(), kChannelAt + TfmEnParams::kChannelRecordSize * i),
                           Shifted(pages_[i]->AdjustFields(), kAdjustAt + TfmEnParams::kAdjustRecordSize * i)})
            fields.insert(fields.end(), rows.begin(), rows.end());
    }
    // These rows run from byte 240 to 267 without a gap, the constants filling the three bytes
    // after each one-byte choice. The addresses are marked Big because they go high byte first in
    // an otherwise little-endian block.
    const std::vector<BoundField> general = {
        Scaled(240, 4, edtbOutput_stream, 3),
        HexNumber(244, 2, edtOrgNetworkId),
        HexNumber(246, 2, edtStreamId),
        ListValue(248, rgNitInsert),
        Constant(249, 3, 0),
        Ipv4(252, ipService).Big(),
        Ipv4(256, ipOut).Big(),
        Integer(260, 4, edtIpOutPort),
        NonZeroFlag(264, chkOutEnable),
        Constant(265, 3, 0),
    };
    fields.insert(fields.end(), general.begin(), general.end());
    return fields;
}

void TfmEn_Mul::LoadCaptions()
{
    // Tabs are found by their widget and not by a fixed index, so a caption stays with its sheet
    // if the tab order changes.
    pgcEnMul->setTabText(pgcEnMul->indexOf(tabEn), CatalogText(MsgId::EncoderPart));
    pgcEnMul->setTabText(pgcEnMul->indexOf(TabSheet2), CatalogText(MsgId::MultiplexPart));
    for (std::size_t i = 0; i < kChannels; ++i) {
        PageControl3->setTabText(PageControl3->indexOf(channelSheets[i]), CatalogText(kEnMulChannelSheetTexts[i]));
        pages_[i]->LoadCaptions();
    }
    PageControl3->setTabText(PageControl3->indexOf(tabGeneralParams), CatalogText(MsgId::GeneralParameters));
    lblOutput_stream->setText(CatalogText(MsgId::OutputBitrate));
    lblStreamId->setText(CatalogText(MsgId::TsId));
    lblOrgNetworkId->setText(CatalogText(MsgId::OriginalNetworkId));
    rgNitInsert->setTitle(CatalogText(MsgId::NitInsertion));
    // The numbers are the values ListValue puts into byte 248, not positions: Enable is the first
    // choice and stands for 1.
    FillRadioGroup(rgNitInsert, {{1, "Enable"}, {0, "Disable"}});
    chkOutEnable->setText(CatalogText(MsgId::OutputEnable));
    lblIpOutPort->setText(CatalogText(MsgId::Port));
    btnPsiEditor->setText(CatalogText(MsgId::PsiSiEditor));
    LoadButtonCaptions();
    // Set after LoadButtonCaptions, so that Confirm is the text that stays on the button.
    btnSet->setText(CatalogText(MsgId::Confirm));

    multiplex->LoadCaptions();
    // The profile choices wait for a unit whose firmware knows MPEG-4.
    std::vector<QWidget*> profiles;
    for (TfmEnParams* page : pages_)
        profiles.push_back(page->rgMP4_PROFILE);
    profileLooks_ = ShowAsBuiltForAnotherUnit(Views(), {.layout = profiles});
}

void TfmEn_Mul::SetActive(bool active) { TfmDev::SetActive(active); }

void TfmEn_Mul::OnAddressChanged(bool changed)
{
    // The base handles the notice first. With an unchanged address the online state, the
    // multiplexer's data and the known version are all kept.
    TfmBlockFrame::OnAddressChanged(changed);
    if (!changed)
        return;
    // Online was the last unit's: this one is once its own poll says so.
    online_ = false;
    multiplex->ForgetUnit();
    // The next unit's version enables its choices again, whatever the last one's was.
    versions_.Forget();
}

// --- monitor notices -------------------------------------------------------------------------

void TfmEn_Mul::OnOnline() { online_ = true; }

void TfmEn_Mul::OnOffline()
{
    online_ = false;
    // True paints a lamp red, so the last alarm picture does not stay up for a unit that no longer
    // answers.
    multiplex->PaintLamps({true, true, true, true});
}

void TfmEn_Mul::ShowVideoAlarms(const AlarmReply& reply) { multiplex->ShowVideoAlarms(reply); }

// --- block, Auto flags, version ----------------------------------------------------------------

std::vector<std::uint8_t> TfmEn_Mul::Ask(const std::vector<std::uint8_t>& request, int timeoutMs) const
{
    std::vector<std::uint8_t> reply(kEnMulFrameReplyRoom, 0);
    const int n = UdpRequestBuf(GetIp(), GetPort(), request.data(), static_cast<int>(request.size()), reply.data(),
                                static_cast<int>(reply.size()), timeoutMs);
    // A timeout and a failed request both come back as an empty vector, because a count of zero or
    // less is cut to size 0. Callers therefore test only for empty.
    reply.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return reply;
}

void TfmEn_Mul::CheckDeviceVersion()
{
    // The pages are touched only when Refresh returns true; otherwise their MPEG-4 choices stay as
    // they are.
    if (versions_.Refresh(GetIp(), GetPort()))
        for (TfmEnParams* page : pages_)
            page->EnableMpeg4Choices(versions_.Version());
}

bool TfmEn_Mul::ReadUnit()
{
    // The version goes first, so the MPEG-4 choices are settled before the block fills the
    // controls.
    CheckDeviceVersion();
    if (!TfmBlockFrame::ReadUnit()) {
        // The flags are not asked without the block: none is known.
        for (TfmEnParams* page : pages_)
            ShowValue(page->chkAuto, std::nullopt);
        autoRead_.Forget();
        return false;
    }
    // The result is not passed on: with the block read but the flags unanswered, the read still
    // counts as done and the Auto boxes alone show unknown.
    ReadAutoFlags();
    return true;
}

bool TfmEn_Mul::ReadAutoFlags()
{
    std::array<QCheckBox*, kChannels> boxes{};
    for (std::size_t i = 0; i < kChannels; ++i)
        boxes[i] = pages_[i]->chkAuto;
    // The vek:: is needed, since the member function of the same name hides the free one here. The
    // helper gets the boxes as well as the type, in channel order.
    const std::optional<std::vector<std::uint8_t>> flags = vek::ReadAutoFlags(*this, kType, boxes, autoTimeoutMs);
    if (!flags) {
        autoRead_.Forget();  // the boxes show unknown: a click has no flags to send
        return false;
    }
    std::copy(flags->begin(), flags->end(), autoFlags_.begin());
    // The mark is set only after the flags are stored. It names IP and port, so after a change of
    // unit the click handler finds no match and sends nothing.
    autoRead_.Note(GetIp(), GetPort());
    return true;
}

// Takes a channel from 1 to 4; any other number makes at() throw. A click is either refused, with
// the box put back, or sent as a full set of flags and followed by a fresh read.
void TfmEn_Mul::fmEnParamsChkAutoClick(int channel)
{
    QCheckBox* clicked = pages_.at(static_cast<std::size_t>(channel - 1))->chkAuto;
    // The request carries all four flags: the others must be the unit's.
    if (!autoRead_.Is(GetIp(), GetPort())) {
        // A box shown unknown is unknown again once its own click is done.
        if (clicked->isTristate())
            QTimer::singleShot(0, clicked, [clicked] { ShowValue(clicked, std::nullopt); });
        else
            SetCheckedQuiet(clicked, !clicked->isChecked());
        ShowMessage(CatalogText(MsgId::GettingFailure), this);
        return;
    }
    // A click changes its own channel's flag; the others go back as read.
    autoFlags_.at(static_cast<std::size_t>(channel - 1)) = clicked->isChecked() ? 1 : 0;
    // The flags follow the three command bytes in channel order. If the unit reported 1, 0, 0, 1
    // and channel 3 is ticked, 47 48 14 01 00 01 01 goes out.
    std::vector<std::uint8_t> request = {0x47, kType, 0x14};
    request.insert(request.end(), autoFlags_.begin(), autoFlags_.end());
    if (Ask(request, autoTimeoutMs).empty())
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
    // The unit is read again whether or not it answered. autoFlags_ already holds the clicked
    // value at this point, so without the read a failed set would leave it differing from the
    // unit.
    btnGetClick();
}

void TfmEn_Mul::btnPsiEditorClick() { ShowPsiEditor(QString::fromStdString(GetIp()), 2); }

// --- program trees and monitor -------------------------------------------------------------------

void TfmEn_Mul::ReadAll()
{
    btnGetClick();
    RefreshInputTree();
    multiplex->mux->btnRefreshOutClick();
}

void TfmEn_Mul::RefreshInputTree()
{
    // The channels are the children of the single root item looked at here. A tree that has no
    // root yet is left alone.
    QTreeWidgetItem* root = multiplex->mux->tvInputProgram->topLevelItem(0);
    if (!root)
        return;
    for (int i = 0; i < root->childCount(); ++i)
        multiplex->mux->Helper().RefreshInputChannel(root->child(i));
    root->setExpanded(true);
}

void TfmEn_Mul::RefreshMonitor() { multiplex->RefreshMonitor(online_); }

// --- configuration file --------------------------------------------------------------------------

std::optional<EnMulConfigFile> TfmEn_Mul::ReadImage()
{
    // The block comes from the controls, so they must show this unit's block.
    if (!Block().HasLastRead())
        return std::nullopt;
    EnMulConfigFile file;
    // Build starts from the last block read and takes the controls on top, so values edited but
    // not yet confirmed end up in the saved file too.
    const std::vector<std::uint8_t> block = Block().Build(Block().LastRead());
    // The image's block has a fixed size, and the copy below relies on both sizes being equal.
    if (block.size() != file.block.size())
        return std::nullopt;
    std::copy(block.begin(), block.end(), file.block.begin());
    // The multiplexer has its own channel count, kEnMulChannels, which is not the encoder's
    // kChannels. Its calls count from 1 and the image from 0, so channel 5 lands in outputs[4].
    for (int c = 1; c <= kEnMulChannels; ++c) {
        if (!multiplex->mux->ReadOutputList(c, 0))
            return std::nullopt;
        file.outputs[c - 1] = *multiplex->mux->OutputTable(c);
    }
    std::optional<ProgramOnOff> onOff = ReadProgramOnOff(*this, kType);
    if (!onOff)
        return std::nullopt;
    file.onOff = *onOff;
    for (int c = 1; c <= kEnMulChannels; ++c) {
        const auto items = multiplex->ReadPidPassList(c);
        if (!items)
            return std::nullopt;
        PidPassList& list = file.pidPass[static_cast<std::size_t>(c - 1)];
        // Each item carries two 16-bit numbers, high byte first: 01 23 02 34 becomes 0x0123 and
        // 0x0234.
        for (const std::vector<std::uint8_t>& item : *items) {
            // Items the unit sent carry no output selector.
            list.items[list.count++] = PidPassItem{0xFF, static_cast<std::uint16_t>(item[0] << 8 | item[1]),
                                                   static_cast<std::uint16_t>(item[2] << 8 | item[3])};
        }
    }
    return file;
}

ConfigFileResult TfmEn_Mul::SaveConfigFile(const QString& path)
{
    const std::string file = path.toStdString();
    // The version picks the format: without it neither is written.
    const std::optional<int> version = GetDeviceVersion(GetIp(), GetPort());
    if (!version)
        return ConfigFileResult::VersionUnknown;
    if (*version == kBlobVersion)
        return SaveDeviceConfigToFile2(file, GetIp(), GetPort());
    // ReadImage makes the same test but could only answer nullopt, which would be reported as a
    // failed device. Asking here tells the operator that the page has not been read.
    if (!Block().HasLastRead())
        return ConfigFileResult::NotRead;
    const std::optional<EnMulConfigFile> image = ReadImage();
    if (!image)
        return ConfigFileResult::DeviceFailed;
    // The file is touched only now, with the image complete, so a failed read leaves an existing
    // file as it was.
    const std::vector<std::uint8_t> bytes = BuildEnMulConfigFile(*image);
    return WriteFileReplacing(file, bytes.data(), bytes.size()) ? ConfigFileResult::Done
                                                                 : ConfigFileResult::FileError;
}

// Callers of the override get the result alone; the list of unanswered steps is dropped here.
ConfigFileResult TfmEn_Mul::LoadConfigFile(const QString& path) { return ReplayConfigFile(path).result; }

EnMulReplay TfmEn_Mul::ReplayConfigFile(const QString& path)
{
    // A unit that takes its configuration whole: the base uploads it and
    // forgets what the page read of the unit before. Without the version
    // neither format is sent.
    const std::optional<int> version = GetDeviceVersion(GetIp(), GetPort());
    if (!version)
        return {ConfigFileResult::VersionUnknown, {}};
    if (*version == kBlobVersion)
        return {TfmBlockFrame::LoadConfigFile(path), {}};
    // A regular file only: the open of a pipe would hold the window until a
    // writer came. One byte more than an image: a longer file is no image.
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(QFile::encodeName(path).toStdString(), kEnMulFileSize + 1, bytes))
        return {ConfigFileResult::FileError, {}};
    const std::optional<EnMulConfigFile> file = ParseEnMulConfigFile(bytes);
    if (!file)
        return {ConfigFileResult::FileError, {}};
    // A program that fits no request is refused before anything is sent.
    for (int c = 0; c < kEnMulChannels; ++c)
        for (std::uint32_t i = 0; i < file->outputs[c].programCount; ++i)
            if (ProgramChangeRequest(kType, file->outputs[c].programs[i]).empty())
                return {ConfigFileResult::FileError, {}};
    // Up to here the unit has only been asked for its version, so a FileError means its
    // configuration is unchanged. From here on a failure can leave it partly written.
    return Replay(*file);
}

EnMulReplay TfmEn_Mul::Replay(const EnMulConfigFile& file)
{
    // A sequence of writes: it stops at the first the unit does not take.
    // The reads between them only refresh what the unit shows of itself.
    EnMulReplay replay;
    std::vector<std::uint8_t> list(MulHelper::kInputListBytes, 0);
    // A missed read is noted and the replay goes on, unlike a missed write, which ends it.
    if (multiplex->mux->ReadInputChannel(kEnMulChannels, list) <= 0)
        replay.unanswered << CatalogFormat(MsgId::FmtReplayInputListStep, kEnMulChannels);
    if (!WriteProgramOnOff(*this, kType, file.onOff, replayWaits.onOffMs)) {
        replay.unanswered << CatalogText(MsgId::ReplayProgramSelectionStep);
        return StoppedAt(std::move(replay));
    }
    // For each of the two values, the first row that has it among its first 32 entries decides
    // which output list is read, and the break skips the rest. If value 1 first turns up in row 2,
    // the list of channel 3 is read. A value found in no row causes no read.
    for (std::uint8_t value : {1, 2}) {
        for (int row = 0; row < kEnMulChannels; ++row) {
            const auto first = file.onOff.table.begin() + static_cast<std::ptrdiff_t>(row * kOnOffStride);
            if (std::find(first, first + 32, value) == first + 32)
                continue;
            if (!multiplex->mux->ReadOutputList(row + 1, 1))
                replay.unanswered << CatalogFormat(MsgId::FmtReplayOutputListStep, row + 1);
            break;
        }
    }
    // The order counts: if a program is not taken, the short circuit keeps the PID pass lists from
    // being sent at all.
    if (!SendStoredPrograms(file, replay) || !SendStoredPidPassLists(file, replay))
        return StoppedAt(std::move(replay));
    RefreshInputTree();
    multiplex->mux->btnRefreshOutClick();
    multiplex->btnGetTransparentTransmitTableClick();
    // The file's parameters stand as the unit's only once it took them:
    // until then the page shows what it read of the unit.
    Block().Adopt(file.block);
    // Anything but Sent counts as not taken. The trees were refreshed just above, so this last
    // step does not go through StoppedAt.
    if (WriteUnit() != BlockBinding::SetResult::Sent) {
        replay.unanswered << CatalogText(MsgId::ReplayParametersStep);
        // Whether the unit holds them or its own is not known.
        Block().ShowUnknown();
        // With no last read, HasLastRead is false and saving an image answers NotRead until the
        // unit has been read again.
        Block().DropLastRead();
    }
    // One missed read is enough for DeviceFailed, even if the unit took all the writes.
    if (!replay.unanswered.isEmpty())
        replay.result = ConfigFileResult::DeviceFailed;
    return replay;
}

EnMulReplay TfmEn_Mul::StoppedAt(EnMulReplay replay)
{
    // Some writes may already have been taken, so the block read earlier no longer vouches for the
    // unit. The trees are read again to show what it holds now.
    Block().DropLastRead();
    RefreshInputTree();
    multiplex->mux->btnRefreshOutClick();
    replay.result = ConfigFileResult::DeviceFailed;
    return replay;
}

bool TfmEn_Mul::SendStoredPrograms(const EnMulConfigFile& file, EnMulReplay& replay)
{
    for (int c = 0; c < kEnMulChannels; ++c)
        for (std::uint32_t i = 0; i < file.outputs[c].programCount; ++i)
            if (SendProgramChange(*this, kType, file.outputs[c].programs[i], replayWaits.programChangeMs) !=
                ProgramChangeSent::Taken) {
                // Steps are named from 1: c = 0 and i = 4 name the fifth program of channel 1.
                replay.unanswered << CatalogFormat(MsgId::FmtReplayProgramStep, c + 1, static_cast<int>(i) + 1);
                return false;
            }
    return true;
}

bool TfmEn_Mul::SendStoredPidPassLists(const EnMulConfigFile& file, EnMulReplay& replay)
{
    // This loop counts from 1 because the write and the step text both take the channel that way;
    // only the index into the file needs the 1 taken off.
    for (int c = 1; c <= kEnMulChannels; ++c)
        if (!WriteEnMulPidPassList(*this, c, file.pidPass[static_cast<std::size_t>(c - 1)], kType,
                                   replayWaits.pidPassMs)) {
            replay.unanswered << CatalogFormat(MsgId::FmtReplayPidPassStep, c);
            return false;
        }
    return true;
}

}  // namespace vek
