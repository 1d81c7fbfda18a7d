/*
 * Drives the transmux frame's input and output program trees through their buttons and compares
 * two things: what the trees show afterwards and which requests reached the emulated unit. A
 * refresh fills the nodes under a channel, select() makes one of them current, and the button
 * under test then acts on that item. Requests are picked out of the unit's log by their leading
 * bytes. The log keeps growing during a test, so a test that counts requests clears it after its
 * set-up or allows for the earlier ones.
 */
#include "TransmuxFixture.h"
#include "support/qt/DialogScript.h"
#include "widgets/ItemData.h"

#include <QPushButton>

using namespace vek;
using namespace vek::test;

namespace {

// A null node gives an empty list, since the loop tests the pointer before childCount(), so a
// missing node shows up as a failed comparison and not as a crash.
QStringList ChildTexts(const QTreeWidgetItem* node)
{
    QStringList out;
    for (int i = 0; node && i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

// Channels count from 1 here and children from 0, so Channel(tree, 1) is child(0).
// QTreeWidgetItem::child() gives null beyond the last one.
QTreeWidgetItem* Channel(QTreeWidget* tree, int c) { return tree->topLevelItem(0)->child(c - 1); }

// The 512 bytes of the last on/off table written.
Bytes LastOnOffWrite(const std::vector<Bytes>& writes) { return Bytes(writes.back().begin() + 9, writes.back().end()); }

}  // namespace

TEST_F(TransmuxFrameTest, TreesShowTheFourInputs)
{
    for (QTreeWidget* tree : {frame.tvInputProgram, frame.tvOut1Program})
        EXPECT_EQ(ChildTexts(tree->topLevelItem(0)), (QStringList{"QPSK IN 1", "ASI  IN 1", "QPSK IN 2", "ASI  IN 2"}));
    EXPECT_EQ(frame.tvInputProgram->topLevelItem(0)->text(0), "Input Program Information");
    EXPECT_EQ(frame.tvOut1Program->topLevelItem(0)->text(0), "Output Program Information");
}

TEST_F(TransmuxFrameTest, RefreshInputListsThatInputsPrograms)
{
    refreshInput(1);
    QTreeWidgetItem* channel = Channel(frame.tvInputProgram, 1);
    EXPECT_EQ(ChildTexts(channel), (QStringList{"Program 1 CCTV-1", "Program 2 CCTV-2", "Program 3 CCTV-3"}));
    EXPECT_EQ(channel->text(0), "QPSK IN 1 Program Count3");
    EXPECT_EQ(NodeImage(channel->child(0)), 4) << "passed to the output";
    EXPECT_EQ(NodeImage(channel->child(1)), 6);
    EXPECT_EQ(NodeValue(channel->child(2)), 2);
    EXPECT_EQ(requests(B({0x47, 0x85, 0x07})), std::vector<Bytes>{B({0x47, 0x85, 0x07, 0x01, 0x00})});

    // A second refresh of the same channel has to start from the bare name and an empty node.
    // Appending would give six children and a text with two counts.
    refreshInput(1);
    EXPECT_EQ(channel->text(0), "QPSK IN 1 Program Count3") << "the count replaces the last one";
    EXPECT_EQ(channel->childCount(), 3);
}

TEST_F(TransmuxFrameTest, RefreshInputNeedsAChannelNode)
{
    refreshInput(1);
    unit.device().clearReceived();
    // The root and then a program node are made current. Neither is a channel, so neither click
    // has an input to ask for.
    frame.tvInputProgram->setCurrentItem(frame.tvInputProgram->topLevelItem(0));
    frame.btnRefreshInput->click();
    select(frame.tvInputProgram, 1, 0);
    frame.btnRefreshInput->click();
    EXPECT_TRUE(requests(B({0x47, 0x85, 0x07})).empty());
}

TEST_F(TransmuxFrameTest, SelectTurnsTheProgramOnAndWalksDownTheList)
{
    refreshInput(1);
    select(frame.tvInputProgram, 1, 1);
    frame.btnSelectPrg->click();

    const auto writes = requests(B({0x47, 0x85, 0x02, 0x02, 0x00}));
    // LastOnOffWrite() calls back() on this vector, so the test must stop here if no write
    // arrived.
    ASSERT_EQ(writes.size(), 1u);
    // The table starts behind nine head bytes: table[1] is byte 10 of the request and belongs to
    // the program at index 1, the one selected above.
    const Bytes table = LastOnOffWrite(writes);
    EXPECT_EQ(table[0], 1) << "the program already on stays on";
    EXPECT_EQ(table[1], 1);
    EXPECT_EQ(requests(B({0x47, 0x85, 0x09, 0x01, 0x01})).size(), 1u) << "the output is rebuilt";
    EXPECT_EQ(ChildTexts(Channel(frame.tvOut1Program, 1)), (QStringList{"Program 1 CCTV-1", "Program 2 CCTV-2"}));
    EXPECT_EQ(NodeImage(Channel(frame.tvInputProgram, 1)->child(1)), 4);
    EXPECT_EQ(frame.tvInputProgram->currentItem(), Channel(frame.tvInputProgram, 1)->child(2));

    // The last program has no next sibling: the selection stays there.
    frame.btnSelectPrg->click();
    EXPECT_EQ(frame.tvInputProgram->currentItem(), Channel(frame.tvInputProgram, 1)->child(2));
    // Three children show that this click turned on the third program, the one the first click had
    // moved to.
    EXPECT_EQ(Channel(frame.tvOut1Program, 1)->childCount(), 3);
}

TEST_F(TransmuxFrameTest, ASelectionWhoseTableReadFailsChangesNothing)
{
    refreshInput(1);
    unit.device().clearReceived();
    // One byte short of the table: the unit's table is not known.
    Bytes shortReply = B({0x47, 0x85, 0x01, 0x02, 0x00, 0, 0, 0, 0});
    // A whole reply is 9 head bytes and 512 table bytes, 521 in all.
    shortReply.resize(520, 0);
    unit.AnswerAlso(B({0x47, 0x85, 0x01, 0x02, 0x00}), shortReply);
    select(frame.tvInputProgram, 1, 2);
    DialogScript dialogs;
    frame.btnSelectPrg->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    // A write carries the whole table, so sending one without knowing the present entries could
    // switch other programs as well.
    EXPECT_TRUE(requests(B({0x47, 0x85, 0x02})).empty()) << "no table goes back";
    EXPECT_TRUE(requests(B({0x47, 0x85, 0x09})).empty());
    EXPECT_EQ(NodeImage(Channel(frame.tvInputProgram, 1)->child(2)), 6);
}

TEST_F(TransmuxFrameTest, CancelTurnsTheProgramOffAndKeepsTheNeighbourSelected)
{
    refreshInput(1);
    // Turning on the second program first leaves output 1 with two, so a neighbour remains once
    // the first is cancelled.
    select(frame.tvInputProgram, 1, 1);
    frame.btnSelectPrg->click();
    unit.device().clearReceived();

    select(frame.tvOut1Program, 1, 0);
    frame.btnUnSelect->click();
    const auto writes = requests(B({0x47, 0x85, 0x02, 0x02, 0x00}));
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(LastOnOffWrite(writes)[0], 0);
    EXPECT_EQ(LastOnOffWrite(writes)[1], 1);
    // The button belongs to the output tree, yet the input tree must follow: its first program
    // goes back from image 4 to 6.
    EXPECT_EQ(NodeImage(Channel(frame.tvInputProgram, 1)->child(0)), 6);
    EXPECT_EQ(ChildTexts(Channel(frame.tvOut1Program, 1)), QStringList{"Program 2 CCTV-2"});
    EXPECT_EQ(frame.tvOut1Program->currentItem(), Channel(frame.tvOut1Program, 1)->child(0));

    // A channel node is no program: nothing happens.
    unit.device().clearReceived();
    select(frame.tvOut1Program, 1);
    frame.btnUnSelect->click();
    EXPECT_EQ(unit.device().receivedCount(), 0u);
}

TEST_F(TransmuxFrameTest, ModifyProgramSendsTheEditedRecord)
{
    frame.btnRefreshOut->click();
    select(frame.tvOut1Program, 1);
    {
        DialogScript dialogs;
        frame.btnModifPrg->click();
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"Please Select Program Number"});
    }
    unit.device().clearReceived();
    select(frame.tvOut1Program, 1, 0);
    DialogScript dialogs;
    // The answer is queued before the click because the modal dialog keeps click() from returning
    // until it is closed.
    dialogs.acceptModal();
    frame.btnModifPrg->click();
    const auto sent = requests(B({0x47, 0x85, 0x08, 0x01}));
    ASSERT_EQ(sent.size(), 1u);
    const Bytes& r = sent[0];
    ASSERT_GE(r.size(), 8u);
    // Bytes 4 and 5 hold the length, high byte first, of what follows the eight-byte head: 0x01
    // 0x04 would mean 260 bytes.
    EXPECT_EQ(std::size_t(r[4] << 8 | r[5]), r.size() - 8) << "the TLV length";
    EXPECT_EQ(r[6], 0x00);
    EXPECT_EQ(r[7], 0x01) << "index 0 goes as 1";
    EXPECT_EQ(r[8], 0xA0);
    EXPECT_EQ(requests(B({0x47, 0x85, 0x09, 0x01, 0x00})).size(), 1u) << "the output is read again";
}

TEST_F(TransmuxFrameTest, ClickingTheRootShowsNoCaList)
{
    frame.btnRefreshOut->click();
    frame.tvOut1Program->setCurrentItem(frame.tvOut1Program->topLevelItem(0));
    frame.tvOut1ProgramClick();
    EXPECT_EQ(frame.lvOutCa->topLevelItemCount(), 0);
    frame.btnModifCAClick();
    // The log was not cleared, so a request from the click on the root or from the CA button would
    // raise the count above four.
    EXPECT_EQ(unit.device().receivedCount(), 4u) << "only the four output reads";
}

TEST_F(TransmuxFrameTest, ModifyCaSendsTheListOfTheChosenOutput)
{
    frame.btnRefreshOut->click();
    unit.device().clearReceived();
    select(frame.tvOut1Program, 2);
    frame.tvOut1ProgramClick();
    DialogScript dialogs;
    dialogs.acceptModal();
    frame.btnModifCA->click();
    // The head names output 2 and the length 2, followed by 00 00 where a program's record carries
    // its number from 1. The two bytes counted are A4 00, a list of length 0.
    EXPECT_EQ(requests(B({0x47, 0x85, 0x08})),
              std::vector<Bytes>{B({0x47, 0x85, 0x08, 0x02, 0x00, 0x02, 0x00, 0x00, 0xA4, 0x00})});
}

namespace {

// Output 2 of the unit carries one scrambled program and the CA system
// 0x0B00 on EMM PID 0x0123 behind it.
void GiveOutput2ACaList(HeadEndUnit& unit)
{
    unit.device().onPrefix(B({0x47, 0x85, 0x09, 0x02, 0x00}), [](const Bytes& request) {
        ProgramRecord p = TransmuxProgram(2, 0);
        p.outputSelection = 1;
        p.scrambled = 1;
        p.ecmPidCount = 1;
        p.ecmPids[0] = 0x0200;
        std::vector<FakeDevice::Reply> replies = ProgramListReply(request, {p});
        Bytes& last = replies.back().bytes;
        // Tag 0xA4, then length 4: two bytes for the CA system 0x0B00 and two for PID 0x0123, high
        // bytes first.
        last.insert(last.end(), {0xA4, 0x04, 0x0B, 0x00, 0x01, 0x23});
        return replies;
    });
}

}  // namespace

TEST_F(TransmuxFrameTest, AnOutputsCaListIsShownAndSentOnlyForTheUnitItWasReadFrom)
{
    GiveOutput2ACaList(unit);
    frame.btnRefreshOut->click();
    select(frame.tvOut1Program, 2);
    frame.tvOut1ProgramClick();
    ASSERT_EQ(frame.lvOutCa->topLevelItemCount(), 1);
    EXPECT_EQ(frame.lvOutCa->topLevelItem(0)->text(1), "0B00");

    HeadEndUnit other{TransmuxUnit(), "127.0.0.5"};
    const struct {
        const char* what;
        bool activate;            // selected in the tree, or only its address edited
        bool refreshWithOutput2Lost;
    } cases[] = {
        {"another unit selected", true, false},
        {"the unit's address edited", false, false},
        {"another unit whose output 2 did not come", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round goes back to the first unit and reads its outputs again, so there is a list
        // of that unit's that could wrongly be kept.
        selection.selectUnit(0x85, unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.SetActive(true);
        frame.btnRefreshOut->click();

        selection.selectUnit(0x85, other.ip(), other.port());
        frame.SetAddress(other.ip(), other.port());
        if (c.activate)
            frame.SetActive(true);
        if (c.refreshWithOutput2Lost) {
            // The other outputs are answered here, so a refresh of the second unit does take place
            // and still leaves output 2 unread.
            other.device().silentTo(B({0x47, 0x85, 0x09, 0x02}), 1);
            DialogScript lost;
            frame.btnRefreshOut->click();
            EXPECT_EQ(lost.messageTexts(), QStringList{"getting failure"});
        }
        unit.device().clearReceived();
        other.device().clearReceived();
        select(frame.tvOut1Program, 2);
        frame.tvOut1ProgramClick();
        EXPECT_EQ(frame.lvOutCa->topLevelItemCount(), 0) << "the first unit's list is not shown";

        DialogScript dialogs;
        frame.btnModifCA->click();
        EXPECT_EQ(dialogs.messageTexts(),
                  QStringList{"This output was not read from this unit: press Refresh Output first. Nothing was sent."});
        EXPECT_EQ(other.device().receivedCount(), 0u);
        EXPECT_EQ(unit.device().receivedCount(), 0u);
    }
}

TEST_F(TransmuxFrameTest, AProgramListCutShortIsNotShown)
{
    refreshInput(1);
    ASSERT_EQ(Channel(frame.tvInputProgram, 1)->childCount(), 3);
    // The head announces three programs; the datagram carries one.
    unit.device().onPrefix(B({0x47, 0x85, 0x07, 0x01, 0x00}), [](const Bytes& request) {
        const Bytes one = PackedProgramTlvs({TransmuxProgram(1, 0)});
        Bytes datagram = {request[0], request[1], request[2], request[3], 0, 0, 0, 3, 0x01, 0x01, 0x01};
        datagram.insert(datagram.end(), one.begin(), one.end());
        return std::vector<FakeDevice::Reply>{{datagram, {}, {}}};
    });
    DialogScript dialogs;
    refreshInput(1);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    EXPECT_EQ(Channel(frame.tvInputProgram, 1)->childCount(), 3) << "the last whole list stays";
}
