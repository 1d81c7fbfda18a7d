/*
 * Keeps the program lists of twelve input and twelve output channels in step with a unit and with
 * two trees. A refresh requests a list, records whether it came, parses it into the channel's
 * tables and rebuilds that channel's nodes. Routing takes the selected nodes, changes one entry of
 * a freshly read route table, writes it back and re-reads the lists. Both paths share the unread
 * marks: a list that did not arrive blocks routing from that channel until a read succeeds.
 * Channel numbers run from 1 in requests and trees, from 0 in the tables.
 */
#include "devices/mux/IpDecoderMul.h"

#include "core/DeviceLink.h"
#include "core/MultiDatagram.h"
#include "core/ProgramListCodecs.h"
#include "core/Registry.h"
#include "frames/UnitAddress.h"
#include "widgets/ItemData.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/TreeHelpers.h"

#include <QTreeWidget>

#include <array>
#include <stdexcept>

namespace vek {
namespace {

constexpr std::size_t kIpDecoderListCapacity = 65536;
constexpr char kDecoderFrameTimeoutName[] = "DecoderFrame59";

// Takes an index from 0, so callers holding channel number n pass n - 1; 12 already throws, with
// the table's name in the message.
template <class T>
T& ChannelEntry(std::array<T, kIpDecoderChannels>& tables, int ch, const char* what)
{
    if (ch < 0 || ch >= kIpDecoderChannels)
        throw std::out_of_range(std::string("ChId<=ELEM_COUNT(") + what + ")");
    return tables[static_cast<std::size_t>(ch)];
}

// Detaches the child nodes and deletes them, so a pointer to one of them is dead afterwards.
void DropChildren(QTreeWidgetItem* node) { qDeleteAll(node->takeChildren()); }

}  // namespace

int DecoderFrameTimeoutMs() { return ReadRegTimeout(kDecoderFrameTimeoutName); }
void SetDecoderFrameTimeoutMs(int ms) { WriteRegInt(kDecoderFrameTimeoutName, ms); }

void BuildChannelTree(QTreeWidget* tree, const QString& rootText)
{
    if (!tree)
        return;
    tree->clear();
    // The tree owns the root. ReadOutputs later finds it as top-level item 0 and takes its child n
    // - 1 as output n, so the channel nodes have to stay in this order.
    auto* root = new QTreeWidgetItem(tree, {rootText});
    for (int channel = 1; channel <= kIpDecoderChannels; ++channel)
        AddTreeNode(QStringLiteral("CH%1").arg(channel), root, kChannelNodeImage, 0);
    root->setExpanded(true);
}

void PaintNodeImages(QTreeWidget* tree, const TImageList* images)
{
    if (!tree || !images)
        return;
    for (QTreeWidgetItem* node : AllNodes(tree)) {
        const int image = NodeImage(node);
        // A node whose image number lies outside the list keeps the icon it has.
        if (image >= 0 && image < images->size())
            node->setIcon(0, images->at(image));
    }
}

// About 1.5 MB: the tables live on the heap, once per frame.
struct TIpDecoderMul::Tables {
    // Index 0 is channel 1, and one parse fills the program table and the CA list at the same
    // index.
    std::array<CaSystemList, kIpDecoderChannels> inCas{};
    std::array<CaSystemList, kIpDecoderChannels> outCas{};
    std::array<ProgramTable, kIpDecoderChannels> inCh{};
    std::array<ProgramTable, kIpDecoderChannels> outCh{};
};

// Keeps a reference to the unit and plain pointers to the trees, so they must stay alive while the
// model is used. Either tree may be null; the reads that need it then send no request.
TIpDecoderMul::TIpDecoderMul(std::uint8_t typeCode, const UnitAddress& unit, QTreeWidget* inputTree,
                             QTreeWidget* outputTree)
    : type_(typeCode), unit_(unit), inputTree_(inputTree), outputTree_(outputTree),
      tables_(std::make_unique<Tables>())
{
}

// Defined here because the unique_ptr needs the complete Tables type to delete it, and the header
// only declares it.
TIpDecoderMul::~TIpDecoderMul() = default;

ProgramTable& TIpDecoderMul::out_ch(int ch) { return ChannelEntry(tables_->outCh, ch, "out_ch"); }
ProgramTable& TIpDecoderMul::in_ch(int ch) { return ChannelEntry(tables_->inCh, ch, "in_ch"); }
CaSystemList& TIpDecoderMul::in_cas(int ch) { return ChannelEntry(tables_->inCas, ch, "in_cas"); }
CaSystemList& TIpDecoderMul::out_cas(int ch) { return ChannelEntry(tables_->outCas, ch, "out_cas"); }

std::optional<std::vector<std::uint8_t>> TIpDecoderMul::ReadList(std::uint8_t command, int channel,
                                                                 int timeoutMs) const
{
    const std::vector<std::uint8_t> request = {0x47, type_, command, static_cast<std::uint8_t>(channel)};
    auto reply = ReadMultiDatagram(unit_.GetIp(), unit_.GetPort(), request, MultiDatagramLayout{},
                                   kIpDecoderListCapacity, Timeout(timeoutMs));
    // A list cut short by a timeout is not the unit's list.
    if (!reply || !reply->complete || reply->bytes.empty())
        return std::nullopt;
    return std::move(reply->bytes);
}

void TIpDecoderMul::RefreshInput(bool rescan) { TellUnread(ReadInput(rescan), inputTree_); }

// True also when there is nothing to read, such as no selection, so that no failure is told; false
// only when a request brought no list.
bool TIpDecoderMul::ReadInput(bool rescan)
{
    QTreeWidgetItem* channelNode = inputTree_ ? ChannelNodeOf(inputTree_->currentItem()) : nullptr;
    if (!channelNode)
        return true;
    const int n = ChannelNumberOf(channelNode);
    if (n < 1 || n > kIpDecoderChannels)
        return true;
    const auto reply = ReadList(rescan ? 0x03 : 0x04, n, DecoderFrameTimeoutMs());
    // Marked before the return, so a failed read blocks routing from this channel while its old
    // nodes and tables stay.
    inputUnread_.Mark(n, reply.has_value());
    if (!reply)
        return false;
    ParseProgramList(*reply, in_ch(n - 1), in_cas(n - 1));
    FillInputChannel(channelNode, n);
    return true;
}

void TIpDecoderMul::FillInputChannel(QTreeWidgetItem* channelNode, int channel)
{
    DropChildren(channelNode);
    const ProgramTable& table = in_ch(channel - 1);
    // Limits the loop to kMaxPrograms, whatever count the table holds.
    const int count = static_cast<int>(std::min<std::size_t>(table.programCount, kMaxPrograms));
    for (int i = 0; i < count; ++i) {
        const ProgramRecord& record = table.programs[i];
        QString text = ProgramNameText(record).trimmed();
        // The route byte names the output channel the program feeds.
        if (record.outputSelection != 0)
            text += QStringLiteral(" --> ") + QString::number(record.outputSelection);
        AddProgramSubtree(channelNode, record.outputSelection != 0 ? kRoutedProgramImage : kFreeProgramImage, record,
                          text, static_cast<int>(record.index) + 1);
    }
    // Set after the loop, because the text takes its count from the nodes just added.
    channelNode->setText(0, ChannelCountText(channel, channelNode->childCount()));
    channelNode->setExpanded(true);
}

void TIpDecoderMul::RefreshOutputs() { TellUnread(ReadOutputs(), outputTree_); }

bool TIpDecoderMul::ReadOutputs()
{
    QTreeWidgetItem* root = outputTree_ ? outputTree_->topLevelItem(0) : nullptr;
    if (!root)
        return true;
    // Stays true for a root without channel nodes, since no read failed.
    bool read = true;
    const int outputs = std::min(root->childCount(), kIpDecoderChannels);
    for (int n = 1; n <= outputs; ++n) {
        const auto reply = ReadList(0x09, n, kOutputListTimeoutMs);
        outputUnread_.Mark(n, reply.has_value());
        // The first silent output ends the refresh; later outputs keep their
        // nodes but were not read either.
        read = reply.has_value();
        if (!read) {
            // With output 4 silent, outputs 1 to 3 are fresh, 4 to 12 count as unread, and the
            // user does not wait for the other eight.
            outputUnread_.MarkRestUnread(n);
            break;
        }
        ParseProgramList(*reply, out_ch(n - 1), out_cas(n - 1));
        QTreeWidgetItem* node = root->child(n - 1);
        DropChildren(node);
        FillProgramTree(out_ch(n - 1), node, n);
        node->setExpanded(true);
    }
    root->setExpanded(true);
    return read;
}

std::optional<RouteTable> TIpDecoderMul::ReadRouteTable() const
{
    const u8 header[3] = {0x47, type_, 0x05};
    std::array<u8, 3 + kRouteTableSize + 1000> reply{};
    const int n = UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), header, 3, reply.data(), int(reply.size()),
                                Timeout(kRouteReadTimeoutMs));
    // The length test also keeps the subspan below valid. DecodeRouteTable then wants 36 bytes
    // more, so a reply under 39 bytes gives nothing.
    if (n < 3 || !EchoMatches(reply.data(), n, header, 3))
        return std::nullopt;
    return DecodeRouteTable(Received(reply.data(), n).subspan(3));
}

void TIpDecoderMul::WriteRouteTable(const RouteTable& table) const
{
    const u8 header[3] = {0x47, type_, 0x06};
    std::array<u8, 64> reply{};
    // The echo is not used: the re-reads that follow show what the unit did.
    SendWithEchoReply(unit_.GetIp(), unit_.GetPort(), header, 3, table.data(), int(table.size()), reply.data(),
                      int(reply.size()), Timeout(kRouteWriteTimeoutMs));
}

void TIpDecoderMul::SelectProgram()
{
    if (!inputTree_ || !outputTree_)
        return;
    QTreeWidgetItem* program = inputTree_->currentItem();
    QTreeWidgetItem* output = outputTree_->currentItem();
    if (!IsProgramNode(program) || !IsChannelNode(output))
        return;
    // Input, position and output are copied out of the nodes here, because the re-reads below
    // delete and rebuild program nodes.
    const int input = ChannelOfNode(program);
    const int position = ProgramDataOf(program);
    const int c = ChannelNumberOf(output);
    // The range tests come first, so Refuse sees only inputs 1 to 12 and RouteProgram below cannot
    // throw.
    if (c < 1 || c > kIpDecoderChannels || input < 1 || input > kIpDecoderChannels ||
        inputUnread_.Refuse(input, inputTree_))
        return;
    // The write replaces the routes of all outputs, so an edit based on an older table could undo
    // routes changed since.
    std::optional<RouteTable> table = ReadRouteTable();
    if (!table)
        return;
    RouteProgram(*table, c, input, position);
    WriteRouteTable(*table);
    // ReadInput stands left of the && so that a failed output read does not skip it. Both results
    // go into one TellUnread call, which keeps it to one message.
    const bool outputsRead = ReadOutputs();
    TellUnread(ReadInput(false) && outputsRead, inputTree_);
}

void TIpDecoderMul::UnselectProgram()
{
    if (!outputTree_)
        return;
    QTreeWidgetItem* program = outputTree_->currentItem();
    if (!IsProgramNode(program))
        return;
    // Taken before ReadOutputs deletes the program's node.
    const int c = ChannelOfNode(program);
    if (c < 1 || c > kIpDecoderChannels || outputUnread_.Refuse(c, outputTree_))
        return;
    std::optional<RouteTable> table = ReadRouteTable();
    if (!table)
        return;
    RouteOff(*table, c);
    WriteRouteTable(*table);
    const bool outputsRead = ReadOutputs();
    // Re-reads the channel selected in the input tree, which need not be the one that fed this
    // output; other input channels show their old route until they are refreshed.
    TellUnread(ReadInput(false) && outputsRead, inputTree_);
}

}  // namespace vek
