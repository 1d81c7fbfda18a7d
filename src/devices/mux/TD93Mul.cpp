/*
 * Runs the program lists of a tuner multiplexer: an input tree and two output trees, each backed
 * by one ProgramTable per input. Reads go into a fresh table that replaces the stored one only on
 * success, and the outcome is marked per channel in the UnreadLists, which route and edit commands
 * consult before using a node's place. The Read functions return success, and the Refresh
 * functions add the message. Route commands change only the unit, so SelectAndRefresh and
 * CancelAndRefresh read the lists again afterwards. InitTrees builds the channel nodes that the
 * input refreshes depend on.
 */
#include "devices/mux/TD93Mul.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "devices/mux/Mux60Lists.h"
#include "devices/mux/Mux60Trees.h"
#include "devices/mux/TunerMuxReplies.h"
#include "devices/mux/UnreadLists.h"
#include "frames/BlockBinding.h"
#include "frames/TreeImages.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "widgets/ItemData.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/ProgramInfo.h"
#include "widgets/TreeHelpers.h"

#include <QTreeWidget>

#include <algorithm>

namespace vek {

namespace {

// Shared by all TD93Mul objects and looked up at each list request, so a change takes effect with
// the next read.
int g_tunerMuxListTimeoutMs = 20000;
constexpr int kD93RouteTimeoutMs = 1000;
// The unit's answer to a program edit is not used: the next list read shows it.
constexpr int kD93EditTimeoutMs = 1;
constexpr int kD93EditBuffer = 8192;

int D93Listed(const ProgramTable& table) { return int(std::min<std::size_t>(table.programCount, kMaxPrograms)); }

// Route 3 stands for both outputs here, a value for which RouteSuffix gives no text.
QString D93RouteSuffix(std::uint8_t route)
{
    switch (route) {
    case 1: return QStringLiteral("-->A");
    case 2: return QStringLiteral("-->B");
    case 3: return QStringLiteral("-->A,B");
    default: return {};
    }
}

void D93FillInputChannel(const ProgramTable& table, QTreeWidgetItem* node, int channel)
{
    const int count = D93Listed(table);
    for (int i = 0; i < count; ++i) {
        const ProgramRecord& record = table.programs[i];
        const std::uint8_t route = record.outputSelection;
        AddProgramSubtree(node, route != 0 ? kTwoOutputRoutedImage : kTwoOutputUnroutedImage, record,
                          ProgramNameText(record).trimmed() + D93RouteSuffix(route), int(record.index) + 1);
    }
    node->setText(0, ChannelCountText(channel, count));
}

void D93FillOutputChannel(const ProgramTable& table, QTreeWidgetItem* node, int channel, int output)
{
    int shown = 0;
    for (int i = 0; i < D93Listed(table); ++i) {
        const ProgramRecord& record = table.programs[i];
        if (!RoutedTo(record, output))
            continue;
        // Numbered by place in the table rather than by shown: if entry 0 is skipped, the first
        // node can at lowest be numbered 2.
        AddProgramSubtree(node, 0, record, ProgramNameText(record), i + 1);
        ++shown;
    }
    node->setText(0, ChannelCountText(channel, shown));
}

void D93RebuildTree(QTreeWidget* tree, const QString& rootText)
{
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, {rootText});
    SetNodeImage(root, 0);
    for (int channel = 1; channel <= TD93Mul::kInputs; ++channel)
        AddTreeNode(QStringLiteral("CH%1").arg(channel), root, kTwoOutputChannelImage, channel);
    root->setExpanded(true);
}

bool D93HasChannelNodes(const QTreeWidget* tree)
{
    return tree->topLevelItemCount() == 1 && tree->topLevelItem(0)->childCount() == TD93Mul::kInputs;
}

QString D93RootText(int output)
{
    switch (output) {
    case 1: return QStringLiteral("Output A");
    case 2: return QStringLiteral("Output B");
    default: return QStringLiteral("Input Program Information");
    }
}

}  // namespace

int TunerMuxListTimeout() { return g_tunerMuxListTimeoutMs; }

void SetTunerMuxListTimeout(int ms) { g_tunerMuxListTimeoutMs = ms; }

TD93Mul::TD93Mul(const UnitAddress& page, QTreeWidget* input, QTreeWidget* outputA, QTreeWidget* outputB)
    : page_(page), input_(input), outputA_(outputA), outputB_(outputB)
{
    for (std::size_t i = 0; i < kInputs; ++i) {
        inputs_[i] = std::make_unique<ProgramTable>();
        routedA_[i] = std::make_unique<ProgramTable>();
        routedB_[i] = std::make_unique<ProgramTable>();
        inputs_[i]->programCount = routedA_[i]->programCount = routedB_[i]->programCount = 0;
    }
}

TD93Mul::~TD93Mul() = default;

void TD93Mul::InitTrees()
{
    D93RebuildTree(input_, D93RootText(0));
    D93RebuildTree(outputA_, D93RootText(1));
    D93RebuildTree(outputB_, D93RootText(2));
    for (QTreeWidget* tree : {input_, outputA_, outputB_})
        ShowTreeImages(tree, images_);
    // The lists belong to the unit the trees showed.
    for (std::size_t i = 0; i < kInputs; ++i)
        inputs_[i]->programCount = routedA_[i]->programCount = routedB_[i]->programCount = 0;
    for (UnreadLists* lists : {&inputUnread_, &routedAUnread_, &routedBUnread_})
        lists->Clear();
}

QTreeWidget* TD93Mul::OutputTree(int output) const { return output == 1 ? outputA_ : output == 2 ? outputB_ : nullptr; }

int TD93Mul::OutputOf(const QTreeWidget* tree) const
{
    if (!tree)
        return 0;
    return tree == outputA_ ? 1 : tree == outputB_ ? 2 : 0;
}

const ProgramTable& TD93Mul::RoutedTable(int output, int n) const
{
    // An output other than 1 gives B, so callers must have ruled out 0 first; n counts from 1, and
    // n = 0 makes at() throw.
    return *(output == 1 ? routedA_ : routedB_).at(std::size_t(n - 1));
}

ProgramTable& TD93Mul::Routed(int output, int n) { return *(output == 1 ? routedA_ : routedB_).at(std::size_t(n - 1)); }

bool TD93Mul::ReadInput(int n, bool scan, ProgramTable& into) const
{
    // A scan sends command 03, the plain program list; otherwise 08 asks for the multiplexed list
    // with each program's route.
    return ReadTwoOutputProgramList(page_.GetIp(), page_.GetPort(),
                                    {0x47, kTunerMuxType, std::uint8_t(scan ? 0x03 : 0x08), std::uint8_t(n)},
                                    TunerMuxListTimeout(), into);
}

bool TD93Mul::RefreshInputChannel(QTreeWidgetItem* channelNode, bool scan)
{
    const int n = ChannelNumberOf(channelNode);
    // A node that is no input channel counts as success: nothing was asked, so nothing can be
    // unread.
    if (n < 1 || n > kInputs)
        return true;
    auto fresh = std::make_unique<ProgramTable>();
    const bool read = ReadInput(n, scan, *fresh);
    // Marked for both outcomes, ahead of the early return, so a later good read is recorded as
    // well as a failed one.
    inputUnread_.Mark(n, read);
    if (!read)
        return false;
    *inputs_[std::size_t(n - 1)] = *fresh;
    // The old nodes stay until the read has succeeded, so a failure leaves the last list on show.
    // From here the program nodes are replaced, and callers must not keep pointers to them.
    ClearTreeNode(channelNode);
    D93FillInputChannel(*fresh, channelNode, n);
    ShowNodeImages(channelNode, images_);
    channelNode->setExpanded(true);
    return true;
}

bool TD93Mul::ReadSelectedInput(bool scan)
{
    QTreeWidgetItem* channel = ChannelNodeOf(input_->currentItem());
    return !channel || RefreshInputChannel(channel, scan);
}

bool TD93Mul::ReadAllInputs()
{
    bool read = true;
    QTreeWidgetItem* root = input_->topLevelItem(0);
    // The call stands left of &&, so one failed channel does not keep the others from being read.
    for (int i = 0; root && i < root->childCount(); ++i)
        read = RefreshInputChannel(root->child(i), false) && read;
    return read;
}

bool TD93Mul::ReadOutput(int output)
{
    QTreeWidget* tree = OutputTree(output);
    if (!tree)
        return true;
    // RefillOutputChannel looks up existing channel nodes, and the line after the loop needs a
    // root; this supplies both when the tree lacks them and otherwise keeps the tree as it is.
    if (!D93HasChannelNodes(tree)) {
        D93RebuildTree(tree, D93RootText(output));
        ShowTreeImages(tree, images_);
    }
    bool read = true;
    for (int n = 1; n <= kInputs; ++n)
        read = RefillOutputChannel(output, n) && read;
    tree->topLevelItem(0)->setExpanded(true);
    return read;
}

// The qualifier is needed: inside the class the member hides the free function of the same name.
void TD93Mul::TellUnread(bool read) const { vek::TellUnread(read, input_); }

void TD93Mul::RefreshSelectedInput(bool scan) { TellUnread(ReadSelectedInput(scan)); }

void TD93Mul::RefreshAllInputs() { TellUnread(ReadAllInputs()); }

void TD93Mul::RefreshOutput(int output) { TellUnread(ReadOutput(output)); }

bool TD93Mul::RefillOutputChannel(int output, int n)
{
    // With a negative port no exchange is made; table, mark and nodes then stay as they are and no
    // failure is reported.
    const int port = ExchangePort(page_, BlockExchange::Port::SelectedUnit);
    if (port < 0)
        return true;
    auto fresh = std::make_unique<ProgramTable>();
    const bool read = ReadTunerMuxRoutedList(page_.GetIp(), port, n, output, TunerMuxListTimeout(), *fresh);
    (output == 1 ? routedAUnread_ : routedBUnread_).Mark(n, read);
    if (!read)
        return false;
    Routed(output, n) = *fresh;
    QTreeWidgetItem* node = GetChannelNode(OutputTree(output), n);
    if (!node)
        return true;
    ClearTreeNode(node);
    D93FillOutputChannel(*fresh, node, n, output);
    ShowNodeImages(node, images_);
    node->setExpanded(true);
    return true;
}

bool TD93Mul::RefusedUnread(int output, const QTreeWidgetItem* programNode) const
{
    // A program's place comes from the list its tree shows: never from one
    // whose last read failed.
    const UnreadLists& unread = output == 1 ? routedAUnread_ : output == 2 ? routedBUnread_ : inputUnread_;
    return unread.Refuse(ChannelNumberOf(programNode->parent()), input_);
}

void TD93Mul::SendRoute(QTreeWidgetItem* programNode, int output, bool select)
{
    const int n = ChannelNumberOf(programNode->parent());
    const std::vector<std::uint8_t> request = TunerMuxRouteRequest(n, NodeValue(programNode), output, select);
    std::uint8_t reply[64];
    // A positive result counts as success; the reply bytes are not looked at. The trees are left
    // alone, so the caller has to read the lists again to show the new route.
    if (UdpRequestBuf(page_.GetIp(), page_.GetPort(), request.data(), int(request.size()), reply, int(sizeof reply),
                      kD93RouteTimeoutMs) <= 0)
        ShowMessage(CatalogText(MsgId::SettingFailure), input_);
}

void TD93Mul::SelectProgram(int output)
{
    QTreeWidgetItem* node = input_->currentItem();
    if (!IsProgramNode(node) || RefusedUnread(0, node))
        return;
    SendRoute(node, output, true);
    // Repeated clicks route the programs one after another.
    QTreeWidgetItem* parent = node->parent();
    // For the last program child() gives null and the selection stays where it is.
    if (QTreeWidgetItem* next = parent->child(parent->indexOfChild(node) + 1))
        input_->setCurrentItem(next);
}

void TD93Mul::UnselectProgram(const QTreeWidget* focused)
{
    const int output = OutputOf(focused);
    QTreeWidgetItem* node = output ? focused->currentItem() : nullptr;
    if (IsProgramNode(node) && !RefusedUnread(output, node))
        SendRoute(node, output, false);
}

void TD93Mul::ModifyProgram(const QTreeWidget* focused, QWidget* dialogParent)
{
    const int output = OutputOf(focused);
    QTreeWidgetItem* node = output ? focused->currentItem() : nullptr;
    if (!IsProgramNode(node)) {
        ShowMessageBox({.text = CatalogText(MsgId::PleaseSelectProgramNumber), .icon = QMessageBox::Warning},
                       dialogParent);
        return;
    }
    const int n = ChannelNumberOf(node->parent());
    const int k = NodeValue(node);
    if (n < 1 || n > kInputs)
        return;
    if (RefusedUnread(output, node))
        return;
    const ProgramTable& table = Routed(output, n);
    // The node value serves as index into the routed table; with 5 listed programs 0 to 4 pass.
    if (k < 0 || k >= D93Listed(table))
        return;
    // A copy, so a cancelled dialog leaves the stored list untouched.
    ProgramRecord record = table.programs[k];
    if (!ShowProgramInfo(record))
        return;
    const std::vector<std::uint8_t> request = TunerMuxEditRequest(record, output);
    if (request.empty()) {
        // The dialog refuses what the packer cannot take; kept as a guard.
        ShowMessage(CatalogText(MsgId::ProgramDoesNotFitDatagram), input_);
        return;
    }
    std::vector<std::uint8_t> reply(kD93EditBuffer);
    UdpRequestBuf(page_.GetIp(), page_.GetPort(), request.data(), int(request.size()), reply.data(), int(reply.size()),
                  kD93EditTimeoutMs);
    // The list is read back whatever became of the edit, so the tree takes its records from the
    // unit and not from the dialog.
    TellUnread(RefillOutputChannel(output, n));
}

void TD93Mul::SelectAndRefresh(int output)
{
    QTreeWidgetItem* node = input_->currentItem();
    if (!node)
        return;
    // Taken down as plain values before the refresh, which replaces the node itself.
    const bool wasProgram = IsProgramNode(node);
    const int channel = ChannelOfNode(node);
    const int position = SiblingIndex(node);
    const bool wasLast = node->parent() && position == node->parent()->childCount() - 1;
    SelectProgram(output);
    // SelectProgram may have moved the selection to the next program, but that one is in the same
    // channel, so this still reads the right list.
    const bool inputRead = ReadSelectedInput(false);
    // ReadOutput stands first so that it runs even after a failed input read, and both failures
    // share one message.
    TellUnread(ReadOutput(output) && inputRead);
    if (!wasProgram)
        return;
    QTreeWidgetItem* channelNode = GetChannelNode(input_, channel);
    // Of programs at positions 0 to 4, position 1 moves on to 2 and the last, 4, steps back to 3;
    // a lone program gives -1 and the selection is not set.
    const int next = wasLast ? position - 1 : position + 1;
    if (channelNode && next >= 0 && next < channelNode->childCount())
        input_->setCurrentItem(channelNode->child(next));
}

void TD93Mul::CancelAndRefresh(const QTreeWidget* focused)
{
    UnselectProgram(focused);
    bool read = ReadAllInputs();
    for (int output = 1; output <= 2; ++output) {
        // Refilling replaces the program nodes, so the path is saved before ReadOutput and
        // restored after it.
        TTreePath path;
        path.Save(OutputTree(output));
        read = ReadOutput(output) && read;
        path.Restore();
    }
    TellUnread(read);
}

}  // namespace vek
