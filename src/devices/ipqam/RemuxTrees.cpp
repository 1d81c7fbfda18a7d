/*
 * Fills and empties the input and output program trees from what RemuxCommands reads. Both fill
 * functions take one path: ask for the count, read each record into node data, keep in its read
 * flag whether the record came, and let AddRemuxProgramNode build the node. A program whose read
 * failed thus still takes its place in the tree, and ProgramRecordWasRead can later turn it away
 * by the same flag.
 */
#include "devices/ipqam/RemuxTrees.h"

#include "devices/ipqam/RemuxCommands.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "widgets/ItemData.h"
#include "widgets/NumberText.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/TreeHelpers.h"

#include <QItemSelectionModel>
#include <QTreeWidget>

namespace vek {

QString RemuxProgramText(const MuxProgramNodeData& data)
{
    return data.read ? MuxProgramNodeText(data.record) : QStringLiteral("Program (not read)");
}

QTreeWidgetItem* AddRemuxProgramNode(QTreeWidget* tree, QTreeWidgetItem* parent, const MuxProgramNodeData& data,
                                     MuxRecordLayout layout)
{
    QTreeWidgetItem* program = AddMuxProgramNode(parent ? nullptr : tree, parent, data, layout);
    if (!data.read) {
        // The node was built from a record that was never filled, so what hangs under it is
        // removed and its title replaced.
        ClearTreeNode(program);
        program->setText(0, RemuxProgramText(data));
    }
    return program;
}

bool ProgramRecordWasRead(const MuxProgramNodeData& data, QWidget* parent)
{
    if (data.read)
        return true;
    ShowMessage(CatalogText(MsgId::ProgramRecordNotRead), parent);
    return false;
}

void FillInputChannel(QTreeWidget* tree, QTreeWidgetItem* node, const RemuxCommands& cmd, int output,
                      MuxRecordLayout layout)
{
    const int ch = ChannelNumberOf(node);
    ClearTreeNode(node);
    // Taken after the clear, so the position refers to the tree without this channel's old
    // programs; with no current item it is 0.
    const int selected = tree->currentItem() ? AbsoluteIndexOf(tree, tree->currentItem()) : 0;
    const int count = cmd.ReadInputProgramCount(output, ch);
    for (int idx = 0; idx < count; ++idx) {
        MuxProgramNodeData data{ch, idx, {}};
        data.read = cmd.ReadInputProgram(output, ch, idx, data.record);
        QTreeWidgetItem* program = AddRemuxProgramNode(tree, node, data, layout);
        const auto pids = cmd.ReadProgramList(ch, idx);
        if (!pids.empty())
            program->setText(0, RemuxProgramText(data).trimmed() + QStringLiteral(" ->") + IntListToText(pids));
        node->setExpanded(true);
        // Set again after each program added; a channel without programs never gets here and
        // leaves the selection alone.
        SelectAbsolute(tree, selected);
    }
    node->setExpanded(true);
}

int FillOutputPrograms(QTreeWidget* tree, const RemuxCommands& cmd, int output, MuxRecordLayout layout,
                       bool markSource)
{
    tree->clear();
    const int count = cmd.ReadOutputProgramCount(output);
    for (int idx = 0; idx < count; ++idx) {
        MuxProgramNodeData data{output, idx, {}};
        data.read = cmd.ReadOutputProgram(output, idx, data.record);
        // Titles count source channels from 1: a stored source of 2 shows as " <-3".
        QTreeWidgetItem* program = AddRemuxProgramNode(tree, nullptr, data, layout);
        // An unread record names no source.
        if (markSource && data.read)
            program->setText(0, MuxProgramNodeText(data.record).trimmed() + QStringLiteral(" <-") +
                                    QString::number(static_cast<qint64>(data.record.source) + 1));
    }
    // Includes programs whose record did not come, as they have nodes too.
    return count;
}

void DropProgramTrees(QTreeWidget* input, QTreeWidget* output)
{
    if (QTreeWidgetItem* root = input->topLevelItem(0))
        for (int i = 0; i < root->childCount(); ++i)
            ClearTreeNode(root->child(i));
    // A node the operator chose on the last unit is no choice on this one.
    if (QItemSelectionModel* chosen = input->selectionModel())
        chosen->clear();
    output->clear();
}

// Works on the tree as refilled after the removal: of programs 0 to 3, taking out 1 selects the
// new 1, while taking out 3 finds no match and falls to the last, 2. An empty tree gets no
// selection.
void SelectOutputAfterRemoval(QTreeWidget* tree, int removedIndex)
{
    const int count = tree->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        const MuxProgramNodeData* d = MuxNodeDataOf(tree->topLevelItem(i));
        if (d && d->index == removedIndex) {
            tree->setCurrentItem(tree->topLevelItem(i));
            return;
        }
    }
    if (count > 0)
        tree->setCurrentItem(tree->topLevelItem(count - 1));
}

}  // namespace vek
