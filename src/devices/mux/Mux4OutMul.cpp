/*
 * Keeps one table per input for each of two list kinds and redraws a channel node from its table
 * after a successful read. Channel number and program index, not node pointers, tie together tree
 * nodes, tables and route matrix, because a refill deletes the nodes below a channel. A route
 * change reads the matrix, writes it back with one entry changed and then rereads the routed list.
 * Each read marks its list as read or unread, and these marks decide whether routing and editing
 * may go on.
 */
#include "devices/mux/Mux4OutMul.h"

#include "core/DeviceIdentity.h"
#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "core/MultiDatagram.h"
#include "devices/mux/FourOutMuxTimeout.h"
#include "devices/mux/Mux60Trees.h"
#include "devices/mux/UnreadLists.h"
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

constexpr std::size_t kFourOutListCapacity = 65536;

// The sibling step places after (or before) node; nullptr past either end.
QTreeWidgetItem* FourOutSibling(QTreeWidgetItem* node, int step)
{
    QTreeWidgetItem* parent = node->parent();
    return parent->child(parent->indexOfChild(node) + step);
}

// A tree of exactly this shape can be refilled channel by channel; any other is rebuilt first.
bool FourOutHasChannelNodes(const QTreeWidget* tree)
{
    return tree->topLevelItemCount() == 1 && tree->topLevelItem(0)->childCount() == kFourOutInputs;
}

}  // namespace

void ResetFourOutTree(QTreeWidget* tree, const QString& rootText)
{
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, {rootText});
    SetNodeImage(root, 0);
    for (int n = 1; n <= kFourOutInputs; ++n)
        AddTreeNode(QStringLiteral("CH%1").arg(n), root, kFourOutChannelImage, n);
    root->setExpanded(true);
}

// The trees and the dialog parent are borrowed: they must outlive the model, which never deletes
// them.
Mux4OutMul::Mux4OutMul(QTreeWidget* inputTree, QTreeWidget* outputA, QTreeWidget* outputB, QWidget* dialogParent)
    : inputTree_(inputTree), outputA_(outputA), outputB_(outputB), dialogParent_(dialogParent),
      inputTables_(std::make_unique<Tables>()), routedTables_(std::make_unique<Tables>()),
      inputUnread_(std::make_unique<UnreadLists>(kFourOutInputs)),
      routedUnread_(std::make_unique<UnreadLists>(kFourOutInputs))
{
}

// Defined here because the header only forward-declares UnreadLists, and unique_ptr needs the
// complete type to delete it.
Mux4OutMul::~Mux4OutMul() = default;

// Fifteen characters hold the longest dotted IPv4 address, such as 255.255.255.255. The format and
// the tables are left alone, so ReadListFormat has to follow when the unit changes: KnowListFormat
// asks only while the format is unknown.
void Mux4OutMul::SetDevice(const std::string& ip, int port) { unit_.Set(ip.substr(0, 15), port); }

void Mux4OutMul::ReadListFormat()
{
    std::array<u8, DeviceIdentity::kSize> identity{};
    const int got = GetDeviceInfo(unit_.GetIp(), unit_.GetPort(), identity.data());
    // The echo 47 0F, then the block up to the end of its format word.
    constexpr int kReplyWithFormat = 2 + 12;
    // A reply of 14 bytes is enough; with 13, or none, the format becomes unknown even if it was
    // known before.
    listFormat_ = got >= kReplyWithFormat ? FourOutListFormat(ReplyBytes(identity.data(), identity.size()))
                                          : kFourOutUnknownFormat;
}

bool Mux4OutMul::KnowListFormat()
{
    if (listFormat_ == kFourOutUnknownFormat)
        ReadListFormat();
    return listFormat_ != kFourOutUnknownFormat;
}

std::optional<std::vector<std::uint8_t>> Mux4OutMul::ReadList(const std::vector<std::uint8_t>& request) const
{
    std::optional<MultiDatagramReply> reply = ReadMultiDatagram(unit_.GetIp(), unit_.GetPort(), request,
                                                                MultiDatagramLayout{}, kFourOutListCapacity,
                                                                FourOutMuxTimeout());
    // A partly received list counts as no list, so callers never replace a table with half of one.
    if (!reply || !reply->complete)
        return std::nullopt;
    return std::move(reply->bytes);
}

void Mux4OutMul::RefreshInputChannel()
{
    QTreeWidgetItem* node = inputTree_->currentItem();
    if (!IsChannelNode(node))
        return;
    const int n = ChannelNumberOf(node);
    // The number serves both as a request byte and, less one, as a table index, so it is checked
    // before either use.
    if (n < 1 || n > kFourOutInputs)
        return;
    KnowListFormat();
    const std::optional<std::vector<std::uint8_t>> list = ReadList({0x47, kFourOutType, 0x03, u8(n)});
    // Marked on success as well, which lifts the refusal left by an earlier failed read.
    inputUnread_->Mark(n, list.has_value());
    if (!list) {
        TellUnread(false, dialogParent_);
        return;
    }
    // A list of a format the page does not know shows no programs.
    auto fresh = std::make_unique<ProgramTable>();
    ParseFourOutList(listFormat_, *list, *fresh);
    // The count comes from the unit's reply; capping it at the table's capacity keeps later loops
    // over the programs inside the array.
    fresh->programCount = std::min<std::uint32_t>(fresh->programCount, kMaxPrograms);
    (*inputTables_)[std::size_t(n - 1)] = *fresh;
    ClearTreeNode(node);
    FillTwoOutputInputChannel(*fresh, node, n);
    node->setExpanded(true);
}

void Mux4OutMul::RefreshOutputA() { RefreshOutput(outputA_); }

void Mux4OutMul::RefreshOutputB() { RefreshOutput(outputB_); }

void Mux4OutMul::RefreshOutput(QTreeWidget* tree)
{
    // An intact tree is kept, so a channel whose read fails goes on showing its earlier programs.
    if (!FourOutHasChannelNodes(tree))
        ResetFourOutTree(tree, tree == outputA_ ? QStringLiteral("Output A") : QStringLiteral("Output B"));
    KnowListFormat();
    bool read = true;
    // The refill stands to the left of &&, so a failure does not skip the remaining channels: if
    // CH2 fails, CH3 and the rest are still read. The failure is told once, after the loop.
    for (int n = 1; n <= kFourOutInputs; ++n)
        read = RefillOutputChannel(n, 0, {tree}) && read;
    tree->topLevelItem(0)->setExpanded(true);
    TellUnread(read, dialogParent_);
}

bool Mux4OutMul::RefillOutputChannel(int n, std::uint8_t flag, std::initializer_list<QTreeWidget*> trees)
{
    // Nothing was read, so there is no failure for the caller to tell.
    if (n < 1 || n > kFourOutInputs)
        return true;
    // The last byte is the caller's flag: 0 for a full refresh and after an edit, 1 after a route
    // change.
    const std::optional<std::vector<std::uint8_t>> list = ReadList({0x47, kFourOutType, 0x08, u8(n), flag});
    routedUnread_->Mark(n, list.has_value());
    if (!list)
        return false;
    // The older lists overwrite only what they announce; a list of a format
    // the page does not know leaves the table as it was.
    auto fresh = std::make_unique<ProgramTable>((*routedTables_)[std::size_t(n - 1)]);
    ParseFourOutList(listFormat_, *list, *fresh);
    fresh->programCount = std::min<std::uint32_t>(fresh->programCount, kMaxPrograms);
    (*routedTables_)[std::size_t(n - 1)] = *fresh;
    // One read serves all the given trees; the route passed for each tree tells the filler which
    // output it is drawing.
    for (QTreeWidget* tree : trees) {
        QTreeWidgetItem* node = GetChannelNode(tree, n);
        if (!node)
            continue;
        ClearTreeNode(node);
        FillTwoOutputOutputChannel(*fresh, node, n, RouteOfTree(tree));
        node->setExpanded(true);
    }
    return true;
}

ProgramRoute Mux4OutMul::RouteOfTree(const QTreeWidget* tree) const
{
    // Any tree other than output A counts as B, so this is meaningful only for the two output
    // trees.
    return tree == outputA_ ? ProgramRoute::A : ProgramRoute::B;
}

bool Mux4OutMul::IsOutputTree(const QTreeWidget* tree) const
{
    return tree && (tree == outputA_ || tree == outputB_);
}

bool Mux4OutMul::RouteProgram(QTreeWidgetItem* programNode, ProgramRoute route)
{
    // Channel and index are taken at the start, since the refill at the end may delete the node
    // they come from.
    const int n = ChannelNumberOf(programNode->parent());
    const int k = NodeValue(programNode);
    if (n < 1 || n > kFourOutInputs)
        return false;
    // The program's column comes from the list its tree shows: never from
    // one whose last read failed.
    const UnreadLists& unread = programNode->treeWidget() == inputTree_ ? *inputUnread_ : *routedUnread_;
    if (unread.Refuse(n, dialogParent_))
        return false;
    const u8 request[5] = {0x47, kFourOutType, 0x01, 0x06, 0x00};
    std::vector<u8> reply(kRouteMatrixCapacity, 0);
    const int got = UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), request, int(sizeof request), reply.data(),
                                  int(reply.size()), timings_.routeReadMs);
    // The whole matrix goes back: only this unit's own, with one byte changed.
    std::optional<std::vector<u8>> matrix = RouteMatrixOfReply(Received(reply.data(), got));
    // A program without a place in the matrix ends here as well, before anything is sent.
    if (!matrix || !SetRouteMatrixByte(*matrix, n, k, route)) {
        ShowMessage(CatalogText(MsgId::GettingFailure), dialogParent_);
        return false;
    }
    const std::vector<u8> write = RouteMatrixWriteRequest(*matrix);
    std::vector<u8> answer(kRouteMatrixCapacity, 0);
    // The unit answers the Set by echoing its command and item: without that
    // answer (none, or another request's) the trees keep the route read last.
    constexpr int kRouteWriteEcho = 5;
    const int answered = UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), write.data(), int(write.size()),
                                       answer.data(), int(answer.size()), timings_.routeWriteMs);
    if (!EchoMatches(answer.data(), answered, write.data(), kRouteWriteEcho)) {
        ShowMessage(CatalogText(MsgId::SettingFailure), dialogParent_);
        return false;
    }

    // Reached only after the unit confirmed the write, so the input node never shows a route that
    // was not accepted.
    UpdateInputProgramNode(GetChannelNode(inputTree_, n), (*inputTables_)[std::size_t(n - 1)], k, route);
    // Taking a program out redraws only the tree it was taken from. Placing one redraws both,
    // because it may leave one output as it enters the other.
    const bool read = route == ProgramRoute::None ? RefillOutputChannel(n, 1, {programNode->treeWidget()})
                                                  : RefillOutputChannel(n, 1, {outputA_, outputB_});
    TellUnread(read, dialogParent_);
    // True tells that the route was written, even if the list could not be read again afterwards.
    return true;
}

void Mux4OutMul::SelectProgram(ProgramRoute route)
{
    QTreeWidgetItem* node = inputTree_->currentItem();
    if (!IsProgramNode(node) || !RouteProgram(node, route))
        return;
    // The node is still usable here because routing to A or B refills the output trees only; the
    // route must therefore be one of these two. After the last program the selection stays where
    // it is.
    if (QTreeWidgetItem* next = FourOutSibling(node, 1))
        inputTree_->setCurrentItem(next);
}

void Mux4OutMul::UnselectProgram(QTreeWidget* workedTree)
{
    QTreeWidgetItem* node = IsOutputTree(workedTree) ? workedTree->currentItem() : nullptr;
    if (!IsProgramNode(node))
        return;
    const int n = ChannelNumberOf(node->parent());
    QTreeWidgetItem* neighbour = FourOutSibling(node, 1);
    if (!neighbour)
        neighbour = FourOutSibling(node, -1);
    // The neighbour is remembered by index, not by pointer. With programs 2, 5 and 7, taking out 5
    // leads to 7 and taking out 7 leads back to 5; a lone program gives -1 and nothing is selected
    // afterwards.
    const int neighbourData = neighbour ? NodeValue(neighbour) : -1;
    // The refill deletes node and its neighbours.
    if (!RouteProgram(node, ProgramRoute::None) || neighbourData < 0)
        return;
    if (QTreeWidgetItem* again = GetPrgNode(workedTree, n, neighbourData))
        workedTree->setCurrentItem(again);
}

void Mux4OutMul::ModifyProgram(QTreeWidget* workedTree)
{
    QTreeWidgetItem* node = IsOutputTree(workedTree) ? workedTree->currentItem() : nullptr;
    if (!IsProgramNode(node)) {
        ShowMessageBox({.text = CatalogText(MsgId::PleaseSelectProgramNumber), .icon = QMessageBox::Warning},
                       dialogParent_);
        return;
    }
    const int n = ChannelNumberOf(node->parent());
    const int k = NodeValue(node);
    if (n < 1 || n > kFourOutInputs || routedUnread_->Refuse(n, dialogParent_))
        return;
    const ProgramTable& table = (*routedTables_)[std::size_t(n - 1)];
    // The node's index is checked against the table as it stands now, not as it was when the node
    // was drawn.
    if (k < 0 || k >= int(std::min<std::uint32_t>(table.programCount, kMaxPrograms)))
        return;
    if (listFormat_ == kFourOutUnknownFormat)
        return;
    // The dialog gets a copy, so cancelling leaves the table as read. Even an accepted edit
    // reaches the table only through the reread below.
    ProgramRecord record = table.programs[k];
    if (!ShowProgramInfo(record))
        return;
    const std::vector<u8> request = FourOutProgramEditRequest(record, listFormat_);
    if (request.empty()) {
        // The dialog refuses what the packer cannot take; kept as a guard.
        ShowMessage(CatalogText(MsgId::ProgramDoesNotFitDatagram), dialogParent_);
        return;
    }
    std::vector<u8> reply(8192, 0);
    UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), request.data(), int(request.size()), reply.data(), int(reply.size()),
                  timings_.programEditMs);
    // This read, not the answer to the edit, shows whether the change took hold; only the tree
    // worked in is redrawn.
    TellUnread(RefillOutputChannel(n, 0, {workedTree}), dialogParent_);
}

}  // namespace vek
