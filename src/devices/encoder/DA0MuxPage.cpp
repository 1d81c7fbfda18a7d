/*
 * Replaces the base page's list reads and four of its button handlers with this unit's own
 * commands. Refreshes pass through RefreshChannelNode, which reads one channel's list, parses it
 * aside, takes it over only when complete and records the outcome in inputUnread_ or
 * outputUnread_. Select and cancel consult those marks before they send a switch request, then
 * read the lists again to show what the unit made of it. Modify stays with the base page, which
 * asks RefuseModify first. InitDA0Mux has to run before the trees have channel nodes to work on.
 */
#include "devices/encoder/DA0MuxPage.h"

#include "core/DeviceLink.h"
#include "core/MultiDatagram.h"
#include "core/ProgramListCodecs.h"
#include "frames/UnitAddress.h"
#include "widgets/ItemData.h"
#include "widgets/TreeHelpers.h"
#include "widgets/progress/TfrmProgress_.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <vector>

namespace vek {

namespace {

constexpr std::uint8_t kDA0RescanCmd = 0x21;
constexpr std::uint8_t kDA0InputListCmd = 0x23;
constexpr std::uint8_t kDA0OutputListCmd = 0x24;
constexpr std::uint8_t kDA0SelectCmd = 0x25;
constexpr std::uint8_t kDA0CancelCmd = 0x26;
// A list reply must hold 1 in this byte, so one of fewer than 7 bytes is turned down.
constexpr std::size_t kDA0FlagByte = 6;
constexpr std::size_t kDA0JobAt = 4;
// Indexed by channel number - 1 without a check, so it needs at least kChannels entries, in the
// unit's channel order.
constexpr const char* kDA0ChannelNames[] = {"ASI1", "ASI2", "EN CODER", "IP IN"};

MulCommandProfile DA0Profile()
{
    // Fields not named here keep the profile's defaults, among them the stride of 32 and the
    // switch timeouts.
    return {.type = DA0MuxPage::kType,
            .readSwitchCmd = 0x51,
            .writeSwitchCmd = 0x52,
            .readInputCmd = kDA0InputListCmd,
            .sendProgramCmd = 0x22,
            .outputChannelCmd = 0x58,
            .channels = DA0MuxPage::kChannels,
            .packProgram = PackProgramTlvCa2,
            .programByte6 = 1};
}

}  // namespace

DA0MuxPage::DA0MuxPage(const UnitAddress& unit, QWidget* parent) : EncoderMulPage(unit, DA0Profile(), parent)
{
    setObjectName(QStringLiteral("DA0MuxPage"));
    // The lists' wait is the unit's own, not the operator's.
    lblTimeout->hide();
    edtTimeout->hide();
}

void DA0MuxPage::InitDA0Mux()
{
    // The channel nodes have to exist before they can be relabelled, and the unread marks start
    // afresh with them.
    InitMuxPage();
    inputUnread_.Clear();
    outputUnread_.Clear();
    RelabelChannelNodes();
}

void DA0MuxPage::RelabelChannelNodes()
{
    for (QTreeWidget* tree : {tvInputProgram, tvOut1Program})
        for (int n = 1; n <= kChannels; ++n)
            if (QTreeWidgetItem* node = GetChannelNode(tree, n))
                node->setText(0, QString::fromLatin1(kDA0ChannelNames[n - 1]));
}

int DA0MuxPage::ReadChannelList(std::uint8_t command, int channel, std::span<std::uint8_t> buffer)
{
    const std::optional<MultiDatagramReply> reply =
        ReadMultiDatagram(Unit().GetIp(), Unit().GetPort(), {0x47, kType, command, static_cast<std::uint8_t>(channel)},
                          MultiDatagramLayout{}, buffer.size(), channelReadTimeoutMs);
    // Only a list that says it is one, and came whole, replaces the channel's.
    if (!reply || !reply->complete || reply->bytes.size() <= kDA0FlagByte || reply->bytes[kDA0FlagByte] != 1)
        return 0;
    // Bounds the copy by the caller's buffer, whatever length the reply reports.
    const std::size_t n = std::min(reply->bytes.size(), buffer.size());
    std::copy_n(reply->bytes.begin(), n, buffer.begin());
    return static_cast<int>(n);
}

int DA0MuxPage::ReadInputChannel(int channel, std::span<std::uint8_t> buffer)
{
    return ReadChannelList(kDA0InputListCmd, channel, buffer);
}

int DA0MuxPage::ReadOutputChannel(int channel, std::span<std::uint8_t> buffer)
{
    return ReadChannelList(kDA0OutputListCmd, channel, buffer);
}

bool DA0MuxPage::RefreshChannelNode(QTreeWidgetItem* channelNode, std::uint8_t command, std::size_t capacity,
                                    int filter)
{
    // A node without a table returns false but sets no mark, since there is no list of its own to
    // keep.
    ProgramTable* table = Helper().TableOf(channelNode);
    if (!table)
        return false;
    const int channel = ChannelNumberOf(channelNode);
    ClearTreeNode(channelNode);
    std::vector<std::uint8_t> buffer(capacity, 0);
    const int received = ReadChannelList(command, channel, buffer);
    bool read = false;
    if (received > 0) {
        // Parsing goes into a separate table because a list that breaks off midway would otherwise
        // leave the node's own table half overwritten.
        auto fresh = std::make_unique<ProgramTable>();
        CaSystemList ca{};
        read = ParseProgramList(ReplyBytes(buffer.data(), static_cast<std::size_t>(received)), *fresh, ca) ==
               ParseResult::Complete;
        if (read)
            *table = *fresh;
    }
    (command == kDA0InputListCmd ? inputUnread_ : outputUnread_).Mark(channel, read);
    // Runs after a failed read too: the children were cleared above, so this puts the last whole
    // list back on show.
    Helper().FillChannelTree(*table, channelNode, channel, filter);
    channelNode->setExpanded(true);
    return read;
}

bool DA0MuxPage::RefreshInputChannelNode(QTreeWidgetItem* channelNode)
{
    return RefreshChannelNode(channelNode, kDA0InputListCmd, MulHelper::kInputListBytes, -1);
}

bool DA0MuxPage::RefreshInputTree()
{
    bool read = true;
    // The refresh stands left of the && so that it runs for each channel: when channel 2 fails, 3
    // and 4 are still read and the result stays false.
    for (int n = 1; n <= kChannels; ++n)
        if (QTreeWidgetItem* node = GetChannelNode(tvInputProgram, n))
            read = RefreshInputChannelNode(node) && read;
    RelabelChannelNodes();
    return read;
}

bool DA0MuxPage::ReadOutputTree()
{
    bool read = true;
    // As in RefreshInputTree, a failed channel does not keep the later ones from being read.
    for (int n = 1; n <= kChannels; ++n)
        if (QTreeWidgetItem* node = GetChannelNode(tvOut1Program, n))
            read = RefreshChannelNode(node, kDA0OutputListCmd, kOutputListBytes, 1) && read;
    if (QTreeWidgetItem* root = tvOut1Program->topLevelItem(0))
        root->setExpanded(true);
    RelabelChannelNodes();
    return read;
}

void DA0MuxPage::btnRefreshInputClick()
{
    QTreeWidgetItem* node = tvInputProgram->currentItem();
    if (!IsChannelNode(node))
        return;
    const int channel = ChannelNumberOf(node);
    const std::array<std::uint8_t, 4> request = {0x47, kType, kDA0RescanCmd, static_cast<std::uint8_t>(channel)};
    std::array<std::uint8_t, kRequestBytes> reply{};
    // The rescan runs on the unit as a job; this reply only brings the job's number, which the
    // progress window then polls with.
    const int n = UdpRequestBuf(Unit().GetIp(), Unit().GetPort(), request.data(), static_cast<int>(request.size()),
                                reply.data(), static_cast<int>(reply.size()), rescanTimeoutMs);
    // Without a job number there is nothing to follow; the channel is read all the same.
    if (n >= static_cast<int>(kDA0JobAt + 4) && EchoMatches(reply.data(), n, request.data(), 4)) {
        // The job number follows the four echoed bytes, lowest byte first: 2C 01 00 00 gives
        // 0x12C, job 300. The casts come before the shifts so that a top byte of 0x80 or more is
        // not shifted into the sign of an int.
        const std::uint32_t job = static_cast<std::uint32_t>(reply[kDA0JobAt]) |
                                  static_cast<std::uint32_t>(reply[kDA0JobAt + 1]) << 8 |
                                  static_cast<std::uint32_t>(reply[kDA0JobAt + 2]) << 16 |
                                  static_cast<std::uint32_t>(reply[kDA0JobAt + 3]) << 24;
        TfrmProgress_ progress(this);
        progress.setWindowTitle(QStringLiteral("Progress"));
        progress.setPollIntervalMs(progressPollMs);
        // Centres the window on the button's left edge, level with the button's top.
        const QPoint at = btnRefreshInput->mapToGlobal(QPoint(0, 0));
        progress.move(at.x() - progress.width() / 2, at.y());
        progress.Run(job, Unit().GetIp(), Unit().GetPort());
    }
    // Reads the list whatever came of the job, so the tree and the channel's unread mark both come
    // from a fresh read.
    const bool read = RefreshInputChannelNode(node);
    RelabelChannelNodes();
    TellUnread(read, this);
}

void DA0MuxPage::btnRefreshOutClick() { TellUnread(ReadOutputTree(), this); }

void DA0MuxPage::SendSwitch(std::uint8_t command, QTreeWidgetItem* programNode)
{
    // Programs are counted from 1 on the wire and from 0 in the tree: selecting the program with
    // node value 4 on channel 2 sends 47 A0 25 02 05 01.
    const std::array<std::uint8_t, 6> request = {0x47,
                                                 kType,
                                                 command,
                                                 static_cast<std::uint8_t>(ChannelOfNode(programNode)),
                                                 static_cast<std::uint8_t>(NodeValue(programNode) + 1),
                                                 0x01};
    std::array<std::uint8_t, kRequestBytes> reply{};
    // The reply is dropped, but waiting for it holds the following list reads back until the unit
    // has answered or switchTimeoutMs has run out.
    UdpRequestBuf(Unit().GetIp(), Unit().GetPort(), request.data(), static_cast<int>(request.size()), reply.data(),
                  static_cast<int>(reply.size()), switchTimeoutMs);
}

void DA0MuxPage::btnSelectPrgClick()
{
    QTreeWidgetItem* node = tvInputProgram->currentItem();
    if (!IsProgramNode(node))
        return;
    // Fetched before the refresh, which clears this channel's children; the program node itself
    // must not be used after that.
    QTreeWidgetItem* channelNode = node->parent();
    // A program's index in a list that did not come whole may be another's on the unit.
    if (inputUnread_.Refuse(ChannelOfNode(node), this))
        return;
    // The refreshes show the unit's view; the reply says nothing more.
    SendSwitch(kDA0SelectCmd, node);
    const bool inputRead = RefreshInputChannelNode(channelNode);
    // ReadOutputTree stands first in the && so that the output is read even when the input channel
    // failed.
    TellUnread(ReadOutputTree() && inputRead, this);
}

void DA0MuxPage::btnUnSelectClick()
{
    QTreeWidgetItem* node = tvOut1Program->currentItem();
    if (!IsProgramNode(node))
        return;
    if (outputUnread_.Refuse(ChannelOfNode(node), this))
        return;
    SendSwitch(kDA0CancelCmd, node);
    const bool outputRead = ReadOutputTree();
    // Cancelling reads all the input channels again, where selecting reads only the program's own.
    // The output result is stored first, so neither read can skip the other.
    TellUnread(RefreshInputTree() && outputRead, this);
}

bool DA0MuxPage::RefuseModify(QTreeWidgetItem* node)
{
    // A node that is no program is not refused here and goes on to ModifyProgram. The test comes
    // first, so ChannelOfNode is asked only about program nodes.
    return IsProgramNode(node) && outputUnread_.Refuse(ChannelOfNode(node), this);
}

}  // namespace vek
