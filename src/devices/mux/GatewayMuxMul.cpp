/*
 * Keeps the gateway multiplexer's program tables and the two trees showing them in step with the
 * unit. A refresh reads a channel's list, parses it into that channel's table and rebuilds its
 * node; a failed read marks the channel unread, and selecting, unselecting and modifying refuse
 * such a channel. Selecting and unselecting change one entry of an input's selection table, then
 * read the outputs and that input again. Modifying sends an edited copy of a stored record and
 * fills the output's node from a new list. The position taken from a tree node is used as a table
 * index, so node and table have to change together.
 */
#include "devices/mux/GatewayMuxMul.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "core/MultiDatagram.h"
#include "core/ProgramListCodecs.h"
#include "devices/mux/IpDecoderMul.h"
#include "frames/UnitAddress.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "widgets/ItemData.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/ProgramInfo.h"
#include "widgets/TreeHelpers.h"

#include <QEvent>
#include <QStringList>
#include <QTreeWidget>

#include <array>
#include <stdexcept>

namespace vek {
namespace {

constexpr std::size_t kGatewayListCapacity = 65536;
constexpr int kOutputProgramImage = 0;

// The range check shared by the four channel accessors. It comes before the cast, since -1 would
// become a huge unsigned index. The accessor's name ends up in the exception text: channel 13
// asked of in_ch gives "ChId<=ELEM_COUNT(in_ch)".
template <class T>
T& GatewayChannelEntry(std::array<T, kGatewayMuxChannels>& tables, int ch, const char* what)
{
    if (ch < 0 || ch >= kGatewayMuxChannels)
        throw std::out_of_range(std::string("ChId<=ELEM_COUNT(") + what + ")");
    return tables[static_cast<std::size_t>(ch)];
}

// The children are detached before they are deleted; the channel node itself stays, as it belongs
// to the frame.
void DropGatewayChildren(QTreeWidgetItem* node) { qDeleteAll(node->takeChildren()); }

// Capped at kMaxPrograms so that loops and index checks stay inside the programs array even if the
// count is larger.
int ProgramsHeld(const ProgramTable& table)
{
    return static_cast<int>(std::min<std::size_t>(table.programCount, kMaxPrograms));
}

}  // namespace

void BuildGatewayMuxTree(QTreeWidget* tree, const QString& rootText, const QStringList& channelTexts)
{
    if (!tree)
        return;
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, {rootText});
    for (const QString& text : channelTexts)
        AddTreeNode(text, root, kChannelNodeImage, 0);
    root->setExpanded(true);
}

// About 1.6 MB: the tables live on the heap, once per frame.
struct TD69Mul::Tables {
    std::array<CaSystemList, kGatewayMuxChannels> inCas{};
    std::array<CaSystemList, kGatewayMuxChannels> outCas{};
    std::array<ProgramTable, kGatewayMuxChannels> inCh{};
    std::array<ProgramTable, kGatewayMuxChannels> outCh{};
};

TD69Mul::TD69Mul(const UnitAddress& unit, QTreeWidget* inputTree, QTreeWidget* outputTree, QWidget* parent)
    : unit_(unit), inputTree_(inputTree), outputTree_(outputTree), parent_(parent),
      tables_(std::make_unique<Tables>())
{
    // Clicking Modify takes the focus from the tree: the tree focused last counts.
    for (QTreeWidget* tree : {inputTree_, outputTree_})
        if (tree)
            tree->installEventFilter(this);
}

// Defined here, where Tables is a complete type: unique_ptr cannot delete one that is only
// declared.
TD69Mul::~TD69Mul() = default;

ProgramTable& TD69Mul::out_ch(int ch) { return GatewayChannelEntry(tables_->outCh, ch, "out_ch"); }
ProgramTable& TD69Mul::in_ch(int ch) { return GatewayChannelEntry(tables_->inCh, ch, "in_ch"); }
CaSystemList& TD69Mul::in_cas(int ch) { return GatewayChannelEntry(tables_->inCas, ch, "in_cas"); }
CaSystemList& TD69Mul::out_cas(int ch) { return GatewayChannelEntry(tables_->outCas, ch, "out_cas"); }

// Only a gain of focus is recorded, so a button taking the focus away leaves the last tree
// remembered. The event is passed on, and the tree still handles it itself.
bool TD69Mul::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        focusedTree_ = watched == outputTree_ ? outputTree_ : inputTree_;
    return QObject::eventFilter(watched, event);
}

// No reply, an incomplete one and one without bytes all give an empty result, so callers have a
// single failure to handle: the channel counts as unread.
std::optional<std::vector<std::uint8_t>> TD69Mul::ReadList(const std::vector<std::uint8_t>& request) const
{
    auto reply = ReadMultiDatagram(unit_.GetIp(), unit_.GetPort(), request, MultiDatagramLayout{},
                                   kGatewayListCapacity, Timeout(DecoderFrameTimeoutMs()));
    // A list cut short by a timeout is not the unit's list.
    if (!reply || !reply->complete || reply->bytes.empty())
        return std::nullopt;
    return std::move(reply->bytes);
}

void TD69Mul::RefreshInput(bool rescan, int n) { TellUnread(ReadInput(rescan, n), parent_); }

// True also when there is nothing to read, as without a tree or a node for channel n, so that this
// raises no failure message. False leaves both the table and the node as they were.
bool TD69Mul::ReadInput(bool rescan, int n)
{
    QTreeWidgetItem* root = inputTree_ ? inputTree_->topLevelItem(0) : nullptr;
    if (!root || n < 1 || n > kGatewayMuxChannels || n > root->childCount())
        return true;
    const auto reply = ReadList({0x47, kGatewayMuxType, std::uint8_t(rescan ? 0x03 : 0x04), std::uint8_t(n)});
    // Marked on either outcome and before the early return: a whole list lifts an earlier unread
    // mark, while a failure sets it although the old programs stay visible.
    inputUnread_.Mark(n, reply.has_value());
    if (!reply)
        return false;
    ParseProgramList(*reply, in_ch(n - 1), in_cas(n - 1));
    QTreeWidgetItem* node = root->child(n - 1);
    DropGatewayChildren(node);
    const ProgramTable& table = in_ch(n - 1);
    for (int i = 0; i < ProgramsHeld(table); ++i) {
        const ProgramRecord& record = table.programs[i];
        QString text = ProgramNameText(record).trimmed();
        // A program with outputSelection 3 reads "name --> 3"; with 0 it is not selected, and
        // keeps its plain name and the free image.
        if (record.outputSelection != 0)
            text += QStringLiteral(" --> ") + QString::number(record.outputSelection);
        AddProgramSubtree(node, record.outputSelection != 0 ? kRoutedProgramImage : kFreeProgramImage, record, text,
                          static_cast<int>(record.index) + 1);
    }
    node->setText(0, ChannelCountText(n, node->childCount()));
    node->setExpanded(true);
    return true;
}

// Fills the table and the unread mark but touches no tree node, so the caller has to rebuild the
// node afterwards. after is 0x00 for a plain refresh and 0x01 following a program edit.
bool TD69Mul::ReadOutputInto(int n, std::uint8_t after)
{
    const auto reply = ReadList({0x47, kGatewayMuxType, 0x06, std::uint8_t(n), after});
    outputUnread_.Mark(n, reply.has_value());
    if (!reply)
        return false;
    ParseProgramList(*reply, out_ch(n - 1), out_cas(n - 1));
    return true;
}

void TD69Mul::RefreshOutputs() { TellUnread(ReadOutputs(), parent_); }

bool TD69Mul::ReadOutputs()
{
    QTreeWidgetItem* root = outputTree_ ? outputTree_->topLevelItem(0) : nullptr;
    if (!root)
        return true;
    bool read = true;
    // The cap keeps surplus nodes from asking out_ch for a channel that does not exist, which
    // would throw.
    const int outputs = std::min(root->childCount(), kGatewayMuxChannels);
    for (int n = 1; n <= outputs && read; ++n) {
        // The first silent output ends the refresh; later outputs keep their
        // nodes but were not read either.
        read = ReadOutputInto(n, 0x00);
        if (!read) {
            // If output 4 is silent, outputs 1 to 3 are fresh, and 4 and those after it refuse
            // changes until they are read.
            outputUnread_.MarkRestUnread(n);
            break;
        }
        QTreeWidgetItem* node = root->child(n - 1);
        DropGatewayChildren(node);
        const ProgramTable& table = out_ch(n - 1);
        int shown = 0;
        for (int i = 0; i < ProgramsHeld(table); ++i) {
            const ProgramRecord& record = table.programs[i];
            // Programs without a selection stay in the table but get no node. The number counts
            // the nodes shown: if only entries 0 and 2 are selected, they are numbered 1 and 2.
            if (record.outputSelection != 0)
                AddProgramSubtree(node, kOutputProgramImage, record, ProgramNameText(record), ++shown);
        }
        node->setText(0, ChannelCountText(n, shown));
        node->setExpanded(true);
    }
    root->setExpanded(true);
    return read;
}

std::optional<SelectionTable> TD69Mul::ReadSelection(int input) const
{
    const u8 request[4] = {0x47, kGatewayMuxType, 0x13, static_cast<u8>(input)};
    std::array<u8, 2048> reply{};
    const int n = UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), request, 4, reply.data(), int(reply.size()),
                                Timeout(kSelectionReadTimeoutMs));
    if (n <= 0)
        return std::nullopt;
    return DecodeSelectionTable(Received(reply.data(), n));
}

void TD69Mul::WriteSelection(int input, const SelectionTable& table) const
{
    const std::vector<u8> request = SelectionTableWrite(input, table);
    std::array<u8, 2048> reply{};
    // The re-reads that follow show what the unit did.
    UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), request.data(), int(request.size()), reply.data(),
                  int(reply.size()), Timeout(kSelectionWriteTimeoutMs));
}

void TD69Mul::Refused(const QString& text) const { ShowMessage(text, parent_); }

// False means that nothing was written and the operator has been told. True means only that the
// write went out, not that the unit took it, which is why callers read the lists again.
bool TD69Mul::ChangeSelection(int input, int position, bool selected)
{
    std::optional<SelectionTable> table = ReadSelection(input);
    if (!table) {
        Refused(CatalogFormat(MsgId::FmtSelectionTableUnreadable, input));
        return false;
    }
    // A table without the program's byte is not the list the tree shows.
    if (!MarkSelection(*table, position, selected)) {
        // Positions count from 0 while the message counts from 1: position 4 is told as program 5.
        Refused(CatalogFormat(MsgId::FmtInputHoldsNoProgram, input, position + 1));
        return false;
    }
    WriteSelection(input, *table);
    return true;
}

void TD69Mul::SelectProgram()
{
    QTreeWidgetItem* program = inputTree_ ? inputTree_->currentItem() : nullptr;
    if (!IsProgramNode(program))
        return;
    const int input = ChannelOfNode(program);
    const int position = ProgramDataOf(program);
    // The unread check has to come before the change: a position from an outdated tree could mark
    // a different program in the unit's present table.
    if (input < 1 || input > kGatewayMuxChannels || inputUnread_.Refuse(input, parent_) ||
        !ChangeSelection(input, position, true))
        return;
    // The unit rebuilds the output; the list read here is not kept.
    ReadList({0x47, kGatewayMuxType, 0x06, std::uint8_t(input), 0x01});
    // Finished before the && below is evaluated, so neither read is skipped when the other fails,
    // and one message covers both.
    const bool outputsRead = ReadOutputs();
    TellUnread(ReadInput(false, input) && outputsRead, parent_);
}

// The output tree does not tell which input a program comes from. The unit is asked for the source
// first, and the entry is then cleared in that input's selection table.
void TD69Mul::UnselectProgram()
{
    QTreeWidgetItem* program = outputTree_ ? outputTree_->currentItem() : nullptr;
    if (!IsProgramNode(program))
        return;
    const int output = ChannelOfNode(program);
    const int q = ProgramDataOf(program);
    // The request carries q + 1 in one byte: 254 goes out as 0xFF, while 255 would wrap to 0.
    if (output < 1 || output > kGatewayMuxChannels || q < 0 || q >= 0xFF || outputUnread_.Refuse(output, parent_))
        return;
    const u8 request[5] = {0x47, kGatewayMuxType, 0x15, static_cast<u8>(output), static_cast<u8>(q + 1)};
    std::array<u8, 2048> reply{};
    const int n = UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), request, 5, reply.data(), int(reply.size()),
                                Timeout(kSourceLookupTimeoutMs));
    const std::optional<ProgramSource> source = n > 0 ? DecodeProgramSource(Received(reply.data(), n)) : std::nullopt;
    if (!source) {
        Refused(CatalogFormat(MsgId::FmtProgramSourceUnknown, output));
        return;
    }
    if (!ChangeSelection(source->input, source->position, false))
        return;
    const bool outputsRead = ReadOutputs();
    TellUnread(ReadInput(false, source->input) && outputsRead, parent_);
}

void TD69Mul::ModifyProgram()
{
    QTreeWidgetItem* program = outputTree_ ? outputTree_->currentItem() : nullptr;
    if (focusedTree_ != outputTree_ || !IsProgramNode(program)) {
        ShowMessageBox({.text = CatalogText(MsgId::PleaseSelectProgramNumber), .icon = QMessageBox::Warning}, parent_);
        return;
    }
    // Taken from the program node up front, because that node is not to be used once the channel
    // node is cleared below.
    QTreeWidgetItem* node = program->parent();
    const int output = ChannelOfNode(program);
    const int q = ProgramDataOf(program);
    if (output < 1 || output > kGatewayMuxChannels || outputUnread_.Refuse(output, parent_))
        return;
    const ProgramTable& table = out_ch(output - 1);
    if (q < 0 || q >= ProgramsHeld(table))
        return;
    // A copy, so that neither a cancelled dialog nor a refused datagram changes the stored table.
    ProgramRecord record = table.programs[q];
    if (!ShowProgramInfo(record))
        return;
    const std::vector<u8> request = ModifyProgramDatagram(output, q, record);
    if (request.empty()) {
        // The dialog refuses what the packer cannot take; kept as a guard.
        Refused(CatalogText(MsgId::ProgramDoesNotFitDatagram));
        return;
    }
    std::array<u8, 64> reply{};
    // The result is not looked at, given the wait of 1 ms; the list read below shows what the unit
    // holds.
    UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), request.data(), int(request.size()), reply.data(), int(reply.size()),
                  kModifyProgramTimeoutMs);
    // Cleared before the read, unlike in ReadOutputs, which keeps the old nodes of an output whose
    // list does not come.
    ClearTreeNode(node);
    if (!ReadOutputInto(output, 0x01)) {
        TellUnread(false, parent_);
        return;
    }
    FillProgramTree(out_ch(output - 1), node, output);
    node->setExpanded(true);
}

}  // namespace vek
