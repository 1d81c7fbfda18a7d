/*
 * Builds an input and an output tree of channels, fills them with programs read through the frame
 * interface, and switches or edits single programs. Each channel node has a ProgramTable behind
 * it, found by TableOf() from the node's tree and channel number. Refreshing reads a channel's
 * bytes, parses them into that table and rebuilds the rows from it, so program nodes do not
 * survive a refresh. Init() must run first, as it sets the trees and creates the tables.
 */
#include "widgets/MulHelper.h"

#include "core/MessageCatalog.h"
#include "core/ProgramListCodecs.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "widgets/ItemData.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/ProgramInfo.h"
#include "widgets/TreeHelpers.h"

#include <algorithm>
#include <vector>

namespace vek {

namespace {

// The program node of a channel and index in a tree, or nullptr.
QTreeWidgetItem* FindProgramIn(QTreeWidget* tree, int channel, int index)
{
    QTreeWidgetItem* channelNode = GetChannelNode(tree, channel);
    if (!channelNode)
        return nullptr;
    for (int i = 0; i < channelNode->childCount(); ++i) {
        QTreeWidgetItem* child = channelNode->child(i);
        // Compares the number stored in the node, not its row, because a filtered channel shows
        // only some programs.
        if (NodeValue(child) == index)
            return child;
    }
    return nullptr;
}

void SelectNode(QTreeWidgetItem* node)
{
    // Accepts null, so callers can pass on a failed search or a missing sibling unchecked.
    if (node && node->treeWidget())
        node->treeWidget()->setCurrentItem(node);
}

QTreeWidgetItem* NextSibling(QTreeWidgetItem* node)
{
    // The node must have a parent; SelectProgram calls this only after its program node check.
    QTreeWidgetItem* parent = node->parent();
    const int at = parent->indexOfChild(node);
    return at + 1 < parent->childCount() ? parent->child(at + 1) : nullptr;
}

QTreeWidgetItem* PreviousSibling(QTreeWidgetItem* node)
{
    QTreeWidgetItem* parent = node->parent();
    const int at = parent->indexOfChild(node);
    return at > 0 ? parent->child(at - 1) : nullptr;
}

void ClearTable(ProgramTable& table) { table = ProgramTable{}; }

// A channel node's text before a list first counted its programs there.
constexpr int kBuiltTextRole = Qt::UserRole + 3;

// A channel whose list did not come: no rows and its name alone, never a
// count of 0 the unit did not give.
void ShowChannelUnread(QTreeWidgetItem* channelNode)
{
    qDeleteAll(channelNode->takeChildren());
    // The saved text exists only once FillChannelTree has replaced it with a count; before that
    // the node still shows its plain name.
    if (const QVariant built = channelNode->data(0, kBuiltTextRole); built.isValid())
        channelNode->setText(0, built.toString());
}

}  // namespace

MulHelper::MulHelper(MulInterface& frame) : frame_(frame) {}

MulHelper::~MulHelper() = default;

QTreeWidgetItem* MulHelper::BuildRoot(QTreeWidget* tree, const QString& title)
{
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, QStringList{title});
    for (int channel = 1; channel <= channelCount_; ++channel) {
        QTreeWidgetItem* node =
            AddTreeNode(CatalogText(MsgId::Ch) + QString::number(channel), root, kImageChannel, 0);
        (void)node;
        // Tables are appended in channel order, one tree after the other, and TableOf() relies on
        // this layout.
        tables_.push_back(std::make_unique<ProgramTable>());
    }
    root->setExpanded(true);
    return root;
}

void MulHelper::Init(QTreeWidget* inputTree, QTreeWidget* outputTree, int channelCount)
{
    inputTree_ = inputTree;
    outputTree_ = outputTree;
    channelCount_ = std::max(channelCount, 0);
    // Has to come before both BuildRoot calls: tables left from an earlier Init would shift every
    // index.
    tables_.clear();
    BuildRoot(inputTree_, CatalogText(MsgId::InputProgramInformation));
    BuildRoot(outputTree_, CatalogText(MsgId::OutputProgramInformation));
    // The nodes are new, so an image list set before Init has to be applied to them again.
    SetImages(images_);
}

void MulHelper::SetImages(const QList<QIcon>* images)
{
    images_ = images;
    // Either tree may still be null when the list is set before Init; it is then skipped.
    for (QTreeWidget* tree : {inputTree_, outputTree_})
        for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
            ShowNodeIcons(tree->topLevelItem(i), images_);
}

void MulHelper::ForgetPrograms()
{
    // Drops rows, table contents and counts in both trees without asking the unit, and keeps the
    // channel nodes themselves.
    for (QTreeWidget* tree : {inputTree_, outputTree_})
        for (int r = 0; tree && r < tree->topLevelItemCount(); ++r) {
            QTreeWidgetItem* root = tree->topLevelItem(r);
            for (int c = 0; c < root->childCount(); ++c) {
                QTreeWidgetItem* channelNode = root->child(c);
                qDeleteAll(channelNode->takeChildren());
                if (ProgramTable* table = TableOf(channelNode))
                    *table = ProgramTable{};
                if (const QVariant built = channelNode->data(0, kBuiltTextRole); built.isValid())
                    channelNode->setText(0, built.toString());
            }
        }
}

ProgramTable* MulHelper::TableOf(const QTreeWidgetItem* channelNode) const
{
    if (!IsChannelNode(channelNode))
        return nullptr;
    const int channel = ChannelNumberOf(channelNode);
    if (channel < 1 || channel > channelCount_)
        return nullptr;
    const QTreeWidget* tree = channelNode->treeWidget();
    // Input tables come first, then output tables. With 4 channels, output channel 2 is at 4 + 2 -
    // 1 = 5, and input channel 2 at 1. A node of a different tree has no table.
    const int base = tree == inputTree_ ? 0 : tree == outputTree_ ? channelCount_ : -1;
    if (base < 0)
        return nullptr;
    return tables_.at(static_cast<std::size_t>(base + channel - 1)).get();
}

bool MulHelper::SelectProgram(QTreeWidgetItem* node, int stride, std::uint8_t value)
{
    // Switches one program by reading the unit's whole table, changing one byte and writing it
    // back. False means the node was unsuitable or the read or write failed, and the trees are
    // then left as they were.
    if (!IsProgramNode(node))
        return false;
    const int channel = ChannelOfNode(node);
    const int index = NodeValue(node);
    // A byte outside the channel's stride would switch a program of the next channel.
    if (channel < 1 || stride <= 0 || index < 0 || index >= stride)
        return false;
    // Channels start at 1 and each takes stride bytes: channel 3, index 5 and stride 128 give 2 *
    // 128 + 5 = 261.
    const std::size_t offset = static_cast<std::size_t>(channel - 1) * static_cast<std::size_t>(stride) +
                               static_cast<std::size_t>(index);

    // Without the unit's own table nothing is written back: a cleared table
    // would switch every program of every channel off.
    std::vector<std::uint8_t> table(kSwitchTableBytes, 0);
    // Goes in as the buffer's length; after the read it tells how many bytes are valid.
    std::size_t size = table.size();
    if (!frame_.ReadSwitchTable(table, size)) {
        ShowMessage(CatalogText(MsgId::GettingFailure));
        return false;
    }
    // Limits the reported length to the buffer, so neither the offset test nor the write below can
    // go past its end.
    size = std::min(size, table.size());
    if (offset >= size) {
        ShowMessage(CatalogText(MsgId::GettingFailure));
        return false;
    }
    table[offset] = value;
    // The program shows as switched only once the unit answered the write:
    // otherwise the trees keep what was read last.
    if (!frame_.WriteSwitchTable(std::span<const std::uint8_t>(table).first(size))) {
        ShowMessage(CatalogText(MsgId::SettingFailure));
        return false;
    }

    // Only the exact value 1 shows as selected.
    const int image = value == 1 ? kImageSelected : kImageUnselected;
    QTreeWidgetItem* inputNode = frame_.FindProgramNode(channel, index);
    // Both helpers ignore null, so a program missing from the input tree needs no test here.
    SetNodeImage(inputNode, image);
    ShowNodeIcons(inputNode, images_);

    QTreeWidget* rememberedTree = nullptr;
    int siblingChannel = 0;
    int siblingIndex = -1;
    // A click in the input tree moves on to the next program at once. For a node elsewhere the
    // neighbour is remembered by tree, channel and number, because its pointer may not outlive the
    // refresh below; the last program falls back to the one before it.
    if (inputNode == node) {
        SelectNode(NextSibling(node));
    } else {
        QTreeWidgetItem* sibling = NextSibling(node);
        if (!sibling)
            sibling = PreviousSibling(node);
        if (sibling) {
            rememberedTree = node->treeWidget();
            siblingChannel = ChannelOfNode(sibling);
            siblingIndex = NodeValue(sibling);
        }
    }

    frame_.ApplyChannel(channel);
    // The refresh rebuilds the output tree: node may be gone from here on.
    frame_.RefreshOutputTree();

    if (rememberedTree)
        SelectNode(FindProgramIn(rememberedTree, siblingChannel, siblingIndex));
    return true;
}

bool MulHelper::EditProgram(ProgramRecord& record)
{
    // An editor that has been set replaces the standard dialog; either one returns false to drop
    // the edit.
    return editor_ ? editor_(record) : ShowProgramInfo3(record);
}

void MulHelper::ModifyProgram(QTreeWidgetItem* node)
{
    if (!IsProgramNode(node)) {
        ShowMessageBox({.title = {},
                        .text = CatalogText(MsgId::PleaseSelectProgramNumber),
                        .icon = QMessageBox::Warning,
                        .buttons = QMessageBox::Ok});
        return;
    }
    const ProgramTable* table = TableOf(node->parent());
    const int index = NodeValue(node);
    if (!table || index < 0 || index >= static_cast<int>(kMaxPrograms))
        return;
    // Editing works on a copy, so a cancelled dialog leaves the table untouched. After sending,
    // the table is not patched here; the refresh is what brings in new data.
    ProgramRecord copy = table->programs[index];
    if (!EditProgram(copy))
        return;
    frame_.SendProgram(copy);
    frame_.RefreshOutputTree();
}

void MulHelper::RefreshInputChannel(QTreeWidgetItem* channelNode)
{
    ProgramTable* table = TableOf(channelNode);
    if (!table)
        return;
    const int channel = ChannelNumberOf(channelNode);
    // Old rows and table go before the read, so a failed read leaves the channel empty.
    // RefreshOutputChannel instead keeps what it had.
    ClearTreeNode(channelNode);
    ClearTable(*table);
    std::vector<std::uint8_t> buffer(kInputListBytes, 0);
    const int received = frame_.ReadInputChannel(channel, buffer);
    if (received <= 0) {
        ShowChannelUnread(channelNode);
        return;
    }
    // The reported count may exceed the buffer, and the parser must not be given more than the
    // buffer holds.
    const std::size_t n = std::min(static_cast<std::size_t>(received), buffer.size());
    ParseProgramListA(std::span<const std::uint8_t>(buffer).first(n), *table);
    FillChannelTree(*table, channelNode, channel, -1);
    channelNode->setExpanded(true);
}

void MulHelper::RefreshOutputChannel(QTreeWidgetItem* channelNode, int filter)
{
    ProgramTable* table = TableOf(channelNode);
    // A successful read has already rebuilt the rows, so only the failure case continues below.
    if (!table || ReadOutputChannelRows(channelNode, filter))
        return;
    // The programs read before stay; a channel with none read counts nothing.
    if (table->programCount == 0) {
        ShowChannelUnread(channelNode);
        return;
    }
    // Rebuilds from the programs kept in the table, so a changed filter takes effect even though
    // the read failed.
    ClearTreeNode(channelNode);
    FillChannelTree(*table, channelNode, ChannelNumberOf(channelNode), filter);
    channelNode->setExpanded(true);
}

bool MulHelper::ReadOutputChannelRows(QTreeWidgetItem* channelNode, int filter)
{
    ProgramTable* table = TableOf(channelNode);
    if (!table)
        return false;
    const int channel = ChannelNumberOf(channelNode);
    std::vector<std::uint8_t> buffer(kOutputListBytes, 0);
    const int received = frame_.ReadOutputChannel(channel, buffer);
    // Returns before table or rows are touched; RefreshOutputChannel depends on this to fall back
    // on the earlier programs.
    if (received <= 0)
        return false;
    const std::size_t n = std::min(static_cast<std::size_t>(received), buffer.size());
    ParseProgramListA(std::span<const std::uint8_t>(buffer).first(n), *table);
    ClearTreeNode(channelNode);
    FillChannelTree(*table, channelNode, channel, filter);
    channelNode->setExpanded(true);
    return true;
}

int MulHelper::FillChannelTree(const ProgramTable& table, QTreeWidgetItem* channelNode, int channel, int filter)
{
    // The count comes from parsed data, so it is limited to the size of the programs array.
    const std::size_t programs = std::min<std::size_t>(table.programCount, kMaxPrograms);
    int count = 0;
    for (std::size_t i = 0; i < programs; ++i) {
        const ProgramRecord& record = table.programs[i];
        // Filter -1 lets all programs through; filter 0 keeps only those whose outputSelection is
        // 0.
        if (filter != -1 && filter != record.outputSelection)
            continue;
        const int image = record.outputSelection != 0 ? kImageSelected : kImageUnselected;
        // The last argument is the position in the table plus one, not the row: if programs 0 and
        // 2 pass the filter, they get 1 and 3.
        frame_.AddProgramNode(channelNode, image, record, ProgramNameText(record).trimmed(),
                              static_cast<int>(i) + 1);
        ++count;
    }
    // Saved once, before the first count replaces the text. Saving on a later fill would store a
    // text that already has a count in it.
    if (!channelNode->data(0, kBuiltTextRole).isValid())
        channelNode->setData(0, kBuiltTextRole, channelNode->text(0));
    // Shows the number of rows that passed the filter, which can be lower than the table's
    // programCount.
    channelNode->setText(0, ChannelCountText(channel, count));
    ShowNodeIcons(channelNode, images_);
    return count;
}

}  // namespace vek
