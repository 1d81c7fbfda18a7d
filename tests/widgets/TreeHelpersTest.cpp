/*
 * Exercises the tree helpers on real widgets: finding channel and program nodes by level,
 * attaching numbers and typed records to nodes, check boxes, and saving and restoring a selection.
 * Most tests start from a three-level tree of root, channels and programs. Record ownership is
 * measured by a shared live-object counter, which must fall to zero once nodes drop their records
 * or are deleted.
 */
#include "widgets/ItemData.h"
#include "widgets/TreeHelpers.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace vek;

namespace {

// Counts its live copies, so a test sees when a node frees it.
struct Entry {
    static inline int alive = 0;
    int pid = 0;
    explicit Entry(int p) : pid(p) { ++alive; }
    // Copies must be counted by hand: the default copy constructor would skip the increment while
    // the destructor still decrements. Declaring it also rules out an implicit move, so a record
    // taken from a temporary is counted here too.
    Entry(const Entry& o) : pid(o.pid) { ++alive; }
    ~Entry() { --alive; }
};

// "Input" > "CH1" (programs 5, 6), "CH2" (program 7 with a record), "CH3"
struct ProgramTree {
    // Declared before root, because root's initializer already needs the tree. The nodes belong to
    // it and go when it is destroyed.
    QTreeWidget tree;
    QTreeWidgetItem* root = new QTreeWidgetItem(&tree, {"Input"});
    QTreeWidgetItem* channel[3];
    ProgramTree()
    {
        for (int i = 0; i < 3; ++i)
            channel[i] = new QTreeWidgetItem(root, {QString("CH%1").arg(i + 1)});
        addProgram(0, 5);
        addProgram(0, 6);
        // This node carries both the number 7 and a record, so a test can free one and see that
        // the other survives.
        SetNodeRecord(addProgram(1, 7), Entry(0x100));
    }
    QTreeWidgetItem* addProgram(int ch, int number)
    {
        auto* node = new QTreeWidgetItem(channel[ch], {QString("Program %1").arg(number)});
        SetNodeValue(node, number);
        return node;
    }
};

}  // namespace

TEST(TreeLevels, ChannelsAndProgramsAreFoundByPosition)
{
    ProgramTree t;
    // Channels count from 1 but programs within a channel from 0, so (1, 1) is CH1's second
    // program, number 6.
    QTreeWidgetItem* program = GetProgramNode(&t.tree, 1, 1);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(ProgramDataOf(program), 6);
    EXPECT_TRUE(IsProgramNode(program));
    EXPECT_EQ(ChannelOfNode(program), 1);
    EXPECT_EQ(ChannelNodeOf(program), t.channel[0]);
    // Only a channel node has a channel number of its own; for a program below it, ask
    // ChannelOfNode, which gives 1 here.
    EXPECT_EQ(ChannelNumberOf(program), -1);

    EXPECT_EQ(GetChannelNode(&t.tree, 3), t.channel[2]);
    EXPECT_TRUE(IsChannelNode(t.channel[2]));
    EXPECT_EQ(ChannelNumberOf(t.channel[2]), 3);
    EXPECT_EQ(ProgramDataOf(t.channel[2]), -1);

    EXPECT_EQ(ChannelOfNode(t.root), 0);
    EXPECT_EQ(ChannelNodeOf(t.root), nullptr);
    EXPECT_FALSE(IsChannelNode(nullptr));
    EXPECT_EQ(GetChannelNode(&t.tree, 0), nullptr);
    EXPECT_EQ(GetChannelNode(&t.tree, 4), nullptr);
    EXPECT_EQ(GetProgramNode(&t.tree, 3, 0), nullptr);
    // By data, not by position: CH1's second node holds 6.
    EXPECT_EQ(GetPrgNode(&t.tree, 1, 6), program);
    EXPECT_EQ(GetPrgNode(&t.tree, 1, 1), nullptr);
    EXPECT_EQ(GetPrgNode(&t.tree, 4, 6), nullptr);
    QTreeWidget empty;
    EXPECT_EQ(GetChannelNode(&empty, 1), nullptr);  // no root: nothing, no crash
}

TEST(ItemData, ClearingAChannelFreesOnlyTheRecords)
{
    // The counter is static and outlives each test, so it starts again from zero.
    Entry::alive = 0;
    {
        ProgramTree t;
        EXPECT_EQ(Entry::alive, 1);
        QTreeWidgetItem* withRecord = t.channel[1]->child(0);
        EXPECT_EQ(NodeRecord<Entry>(withRecord)->pid, 0x100);
        EXPECT_EQ(NodeRecord<int>(withRecord), nullptr);  // another type: nothing

        // The record sits two levels below the root, so freeing has to go past the direct
        // children. The nodes themselves stay, which keeps withRecord valid.
        FreeChildrenData(t.root);
        EXPECT_EQ(Entry::alive, 0);
        EXPECT_EQ(NodeValue(withRecord), 7);  // numbers stay

        SetNodeRecord(withRecord, Entry(1));
        // This deletes the program nodes as well as their records, so withRecord must not be used
        // after it.
        ClearTreeNode(t.channel[1]);
        EXPECT_EQ(Entry::alive, 0);
        EXPECT_EQ(t.channel[1]->childCount(), 0);
        EXPECT_EQ(t.channel[0]->childCount(), 2);

        // One record is left in place on purpose, for the tree's destructor to free at the end of
        // the block.
        SetNodeRecord(t.channel[0]->child(0), Entry(2));
    }
    EXPECT_EQ(Entry::alive, 0);  // deleting the tree frees what its nodes own
}

TEST(ItemData, ListRowsOwnTheirRecords)
{
    Entry::alive = 0;
    QTreeWidget list;
    for (int i = 0; i < 3; ++i)
        SetNodeRecord(new QTreeWidgetItem(&list, {QString::number(i)}), Entry(i));
    // Removes the row together with its record: three entries become two, and two rows remain.
    DeleteListItem(list.topLevelItem(1));
    EXPECT_EQ(Entry::alive, 2);
    // Frees the records but leaves the rows, unlike ClearListItems below.
    FreeListItemsData(&list);
    EXPECT_EQ(Entry::alive, 0);
    EXPECT_EQ(list.topLevelItemCount(), 2);
    EXPECT_FALSE(HasNodeRecord(list.topLevelItem(0)));
    ClearListItems(&list);
    EXPECT_EQ(list.topLevelItemCount(), 0);
}

TEST(NodeChecks, StateFollowsTheCheckBox)
{
    ProgramTree t;
    QTreeWidgetItem* node = GetProgramNode(&t.tree, 1, 0);
    // A node that was never given a check state reports -1, which keeps it apart from an unchecked
    // one at 0.
    EXPECT_EQ(GetNodeChecked(node), -1);
    SetNodeChecked(node, true);
    EXPECT_EQ(GetNodeChecked(node), 1);
    EXPECT_TRUE(node->flags() & Qt::ItemIsUserCheckable);
    SetNodeChecked(node, false);
    EXPECT_EQ(GetNodeChecked(node), 0);
}

TEST(TTreePath, RestoresTheSelectionAsFarAsTheTreeStillMatches)
{
    ProgramTree t;
    t.tree.setCurrentItem(GetProgramNode(&t.tree, 1, 1));
    TTreePath path;
    path.Save(&t.tree);
    // The depth counts the nodes from the root down to the selection: Input, CH1 and Program 6.
    EXPECT_EQ(path.depth(), 3);

    t.tree.setCurrentItem(t.root);
    path.Restore();
    EXPECT_EQ(t.tree.currentItem(), GetProgramNode(&t.tree, 1, 1));

    delete GetProgramNode(&t.tree, 1, 1);  // the saved program is gone
    // CH1 now has one child, so its second position no longer exists and the walk ends at the
    // channel.
    path.Restore();
    EXPECT_EQ(t.tree.currentItem(), t.channel[0]);

    t.tree.clear();
    path.Restore();  // empty tree: nothing to select, no crash
    EXPECT_EQ(t.tree.currentItem(), nullptr);

    TTreePath unsaved;
    unsaved.Restore();
}

TEST(TTreePath, KeepsTheTop64LevelsOfADeeperSelection)
{
    QTreeWidget tree;
    QTreeWidgetItem* node = new QTreeWidgetItem(&tree, {"0"});
    QTreeWidgetItem* level63 = nullptr;
    for (int level = 1; level < 70; ++level) {
        // A decoy at position 0 on each level: a restore that ignored the saved positions and took
        // first children would leave the chain at once.
        new QTreeWidgetItem(node, {"first"});
        node = new QTreeWidgetItem(node, {QString::number(level)});  // second child
        if (level == 63)
            level63 = node;
    }
    tree.setCurrentItem(node);
    TTreePath path;
    path.Save(&tree);
    EXPECT_EQ(path.depth(), 64);
    // Dropping the selection first makes sure the node found below comes from Restore. Levels 0 to
    // 63 make the 64 kept, so the walk ends at level 63.
    tree.setCurrentItem(nullptr);
    path.Restore();
    EXPECT_EQ(tree.currentItem(), level63);
}
