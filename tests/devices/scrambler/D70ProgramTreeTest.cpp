/*
 * Drives the scrambler page against an emulated unit and checks that what the operator sees and
 * marks agrees with the bytes the unit ends up holding. The first test calls the reply parsers
 * directly, the others use the D70Test fixture. In the mask tests Refresh reads the program list
 * and the parameter block, clicks or check boxes change the marks, and Confirm writes the block
 * back, after which storedBlock() is compared. Confirm lays the marks over the masks last read, so
 * a read has to come before the marks.
 */
#include "D70Fixture.h"
#include "core/ScramblerReplies.h"
#include "devices/scrambler/D70ProgramTree.h"
#include "platform/Colors.h"
#include "support/RequestsSent.h"
#include "support/qt/DialogScript.h"
#include "widgets/TYesNoShape.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <array>
#include <functional>

using namespace vek;
using namespace vek::test;

namespace {

// The entries lie back to back with ids counted from 1 and the same two streams each, so a test
// can choose the length of a list through n alone.
Bytes Entries(int n)
{
    Bytes list;
    for (int i = 0; i < n; ++i) {
        const Bytes e = ScramblerEntry(static_cast<std::uint16_t>(i + 1), 0x100, 0x101, {0x02, 0x04}, {0x100, 0x101},
                                       "P" + std::to_string(i));
        list.insert(list.end(), e.begin(), e.end());
    }
    return list;
}

// A program's first three children are its number, PMT PID and PCR PID lines, so stream k, counted
// from 0, is child 3 + k.
QTreeWidgetItem* Stream(TfmD70& frame, int program, int k) { return frame.Programs().Program(program)->child(3 + k); }

// The bits a program's stream lines mark, over a mask of none.
std::uint8_t MarkedMask(const D70ProgramTree& tree, int program)
{
    std::array<std::uint8_t, kScramblerMaxPrograms> masks{};
    tree.MarkMasks(masks);
    return masks.at(static_cast<std::size_t>(program));
}

TEST(ScramblerReplies, EntriesStatusRateAndFlags)
{
    Bytes list = Entries(3);
    list.resize(138);
    EXPECT_EQ(ParseScramblerPrograms(list).size(), 3u);
    list.resize(140);
    EXPECT_EQ(ParseScramblerPrograms(list).size(), 3u) << "a trailing part is no entry";
    // The parser caps the count: 300 entries give 256 programs.
    EXPECT_EQ(ParseScramblerPrograms(Entries(300)).size(), 256u);

    // A PID has 13 bits: 0xE005 & 0x1FFF leaves 5, so the three bits above it must not reach the
    // stream list.
    const Bytes top = ScramblerEntry(1, 2, 3, {0x02}, {0xE005}, "");
    EXPECT_EQ(ParseScramblerPrograms(top).at(0).streamPids, (std::vector<std::uint16_t>{5}));

    struct RateCase {
        std::uint16_t packets;
        std::uint32_t kbps;
        const char* text;
    };
    // The figures agree with packets * 1504 / 1024 cut to a whole number, then * 1000 / 1024 cut
    // again: 100 gives 146, then 142, and 1 gives 1, then 0. A single division at the end would
    // give 143 and 1. The text drops trailing zeros.
    for (const RateCase& c : {RateCase{100, 142, "0.142"}, RateCase{0x2000, 11750, "11.75"}, RateCase{1, 0, "0"},
                              RateCase{0xFFFF, 93998, "93.998"}}) {
        EXPECT_EQ(AsiRateKbps(c.packets), c.kbps) << c.packets;
        EXPECT_EQ(AsiRateText(c.kbps), c.text) << c.packets;
    }
    // Five bytes are too short for a status; the sixth, the flags, completes it. The packet count
    // is sent high byte first, so 0x00 0x64 is 100.
    EXPECT_FALSE(DecodeScramblerStatus(B({0x47, 0x70, 0x07, 0x00, 0x64})).has_value());
    EXPECT_EQ(DecodeScramblerStatus(B({0x47, 0x70, 0x07, 0x00, 0x64, 0x0C}))->packets, 100);
    // Each flag bit belongs to one channel: 0x0C faults both lamps of channel 1 and neither of
    // channel 2, while 0x80 faults only the ECMG of channel 4.
    EXPECT_TRUE(ChannelFaults(0x0C, 1).ecmg && ChannelFaults(0x0C, 1).emmg);
    EXPECT_FALSE(ChannelFaults(0x0C, 2).ecmg || ChannelFaults(0x0C, 2).emmg);
    EXPECT_TRUE(ChannelFaults(0x80, 4).ecmg && !ChannelFaults(0x80, 4).emmg);
}

TEST_F(D70Test, RefreshFillsTheTreeAndTheBlockMasksMarkTheStreams)
{
    frame.btnRefresh->click();
    D70ProgramTree& tree = frame.Programs();
    ASSERT_EQ(tree.ProgramCount(), 3);
    QTreeWidgetItem* p0 = tree.Program(0);
    EXPECT_EQ(p0->text(0), "Prg Name: CCTV-1");
    EXPECT_EQ(p0->child(0)->text(0), "Program Select0001");
    EXPECT_EQ(p0->child(1)->text(0), "PMT PID: 0x0100");
    EXPECT_EQ(p0->child(2)->text(0), "PCR PID:0x0101");
    EXPECT_EQ(p0->child(3)->text(0), "MPEG2 Video: 0x101");
    EXPECT_EQ(tree.Program(2)->child(3)->text(0), "MPEG2 Video: 0x121") << "the PID is 13 bits";
    // Mask 0x05: streams 1 and 3 scrambled, the program checked.
    EXPECT_TRUE(tree.IsScrambled(Stream(frame, 0, 0)));
    EXPECT_FALSE(tree.IsScrambled(Stream(frame, 0, 1)));
    EXPECT_TRUE(tree.IsScrambled(Stream(frame, 0, 2)));
    // Stream 2 is clear, yet the box is checked: one scrambled stream is enough to check a
    // program.
    EXPECT_EQ(p0->checkState(0), Qt::Checked);
    EXPECT_EQ(tree.Program(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(frame.Edit45->text(), "CCTV-1");
    EXPECT_EQ(tree.Root()->text(0), "ASI IN (11.75 Mbps)");
}

TEST_F(D70Test, ClicksSpaceAndCheckBoxesChangeTheMasksConfirmSends)
{
    frame.btnRefresh->click();
    D70ProgramTree& tree = frame.Programs();
    tree.Click(Stream(frame, 1, 1));  // program 1's second stream
    EXPECT_TRUE(tree.IsScrambled(Stream(frame, 1, 1)));
    // Clicking a stream line makes its program the current item.
    EXPECT_EQ(frame.TreeView4->currentItem(), tree.Program(1));
    EXPECT_EQ(tree.Program(1)->checkState(0), Qt::Checked);

    // Space: all three of program 0 scrambled (one was clear), then all clear.
    frame.TreeView4->setCurrentItem(tree.Program(0));
    // What Space does depends on whether a shown stream is scrambled: 0x05 goes to 0x00, and the
    // next press takes 0x00 to 0x07, one bit for each of the three streams.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(frame.TreeView4, &space);
    EXPECT_EQ(MarkedMask(tree, 0), 0x00) << "one was scrambled: all clear";
    QCoreApplication::sendEvent(frame.TreeView4, &space);
    EXPECT_EQ(MarkedMask(tree, 0), 0x07);

    // Clearing the box of a checked program clears its streams.
    tree.Program(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(MarkedMask(tree, 0), 0x00);

    clearRequests();
    frame.btnConfirm->click();
    // The masks start at byte 3168, one byte a program and bit 0 for the first stream, so program
    // 1's second stream is 0x02 at 3169.
    const Bytes block = storedBlock();
    EXPECT_EQ(block[3168], 0x00);
    EXPECT_EQ(block[3169], 0x02);
    EXPECT_EQ(block[3170], 0x00);
}

// The unit scrambles streams the list does not show now (a fourth stream of
// CCTV-1, which lists three, and a fifth program): the operator's marks
// change the bits of the streams shown, and only those.
TEST_F(D70Test, TheOperatorsMarksChangeOnlyTheBitsOfTheStreamsShown)
{
    struct Case {
        const char* what;
        std::uint8_t held;  // CCTV-1's mask
        std::function<void(D70ProgramTree&)> mark;
        std::uint8_t sent;
    };
    // CCTV-1 shows three streams, so marks reach only the bits in 0x07. Clearing the box turns
    // 0x0D into 0x0D & ~0x07 = 0x08. Space on 0xF8 finds those three bits clear and sets them,
    // giving 0xFF; the high bits do not count as scrambled streams here, or it would clear
    // instead.
    const Case cases[] = {
        {"CCTV-1's box cleared", 0x0D, [](D70ProgramTree& t) { t.Program(0)->setCheckState(0, Qt::Unchecked); },
         0x08},
        {"CCTV-1's third stream cleared", 0x0D, [](D70ProgramTree& t) { t.Click(t.Program(0)->child(5)); }, 0x09},
        {"CCTV-1's second stream scrambled", 0xF0, [](D70ProgramTree& t) { t.Click(t.Program(0)->child(4)); }, 0xF2},
        {"Space on CCTV-1, none of its streams shown scrambled", 0xF8,
         [](D70ProgramTree& t) { t.Space(t.Program(0)); }, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Each round sets the masks anew, so an earlier Confirm does not carry over. The lock
            // ends before Refresh, whose answers come out of this state.
            const std::lock_guard lock(state->mutex);
            state->block[3168] = c.held;
            state->block[3172] = 0x03;  // a fifth program
        }
        frame.btnRefresh->click();
        ASSERT_EQ(frame.Programs().ProgramCount(), 3);
        c.mark(frame.Programs());
        frame.btnConfirm->click();
        EXPECT_EQ(storedBlock()[3168], c.sent);
        EXPECT_EQ(storedBlock()[3172], 0x03) << "the fifth program's mask";
    }
}

TEST_F(D70Test, AListThatStopsShortLeavesTheTreeEmptyAndTheMasksAsRead)
{
    frame.btnRefresh->click();
    ASSERT_EQ(frame.Programs().ProgramCount(), 3);
    {
        const std::lock_guard lock(state->mutex);
        state->programList = Entries(30);  // two datagrams
        state->block[3171] = 0x03;
    }
    // The second datagram never comes.
    unit.AnswerAlso(B({0x47, 0x70, 0x02}), ScramblerListReply(0x02, Entries(30)).at(0).bytes);
    // The wait for the missing datagram runs to its end, so it is kept short.
    frame.listTimeoutMs = 200;
    DialogScript dialogs;
    dialogs.answerModal(RunUntilClosed);
    frame.btnRefresh->click();
    // The entries of the first datagram are not shown either: a partial list counts as no list.
    EXPECT_EQ(frame.Programs().ProgramCount(), 0);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{CatalogText(MsgId::GettingFailure)});

    clearRequests();
    frame.btnConfirm->click();
    EXPECT_EQ(storedBlock()[3168], 0x05) << "without a list the masks go back as read";
    // This mask was set after the first Refresh, so a Confirm that sent the block of that earlier
    // read would put the older value back.
    EXPECT_EQ(storedBlock()[3171], 0x03);
}

// A second read that refills the tree but loses the block: the tree must not
// show every stream clear, nor Confirm send that over the unit's masks.
TEST_F(D70Test, AReadThatRefillsTheTreeButLosesTheBlockKeepsTheMasks)
{
    struct Case {
        const char* what;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"Refresh", [this] { frame.btnRefresh->click(); }},
        {"Parse Prg", [this] { frame.btnParsePrg->click(); }},
    };
    // Request 0x03 reads the block; losing that exchange alone lets the list still arrive.
    PrefixLoss blockLost(B({0x47, 0x70, 0x03}));
    for (const Case& c : cases) {
        // A complete read comes first, so that there are masks to keep. In the second round the
        // check below also covers what the first round's Confirm stored.
        frame.btnRefresh->click();
        ASSERT_EQ(storedBlock()[3168], 0x05) << c.what;

        unit.SetJudge(&blockLost);
        frame.Block().Exchange().getTimeoutMs = 200;
        {
            DialogScript dialogs;
            dialogs.answerModal(RunUntilClosed);
            c.read();
        }
        // Confirm needs a working exchange again, so the loss and the short timeout end before it.
        unit.SetJudge(nullptr);
        frame.Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
        ASSERT_EQ(frame.Programs().ProgramCount(), 3) << c.what << ": the list came";
        EXPECT_TRUE(frame.Programs().IsScrambled(Stream(frame, 0, 0))) << c.what;
        EXPECT_FALSE(frame.Programs().IsScrambled(Stream(frame, 0, 1))) << c.what;
        EXPECT_TRUE(frame.Programs().IsScrambled(Stream(frame, 0, 2))) << c.what;
        frame.btnConfirmClick();
        EXPECT_EQ(storedBlock()[3168], 0x05) << c.what << ": the scrambled streams stay scrambled";
    }
}

TEST_F(D70Test, TheStatusLampsShowTheShownChannelAndTurnRedWithoutReply)
{
    {
        const std::lock_guard lock(state->mutex);
        state->statusPackets = 100;
        state->statusFlags = 0x0C;
    }
    const QColor red = BgrColor(bgr::Red);
    const QColor green = BgrColor(bgr::Green);
    frame.ReadStatus();
    EXPECT_EQ(frame.Programs().Root()->text(0), "ASI IN (0.142 Mbps)");
    EXPECT_EQ(frame.shpEcmg1->brushColor(), red);
    EXPECT_EQ(frame.shpEmmg1->brushColor(), red);
    frame.pgc->setCurrentIndex(1);
    frame.ReadStatus();
    // The same pair of lamps serves whichever channel's tab is shown. The flags are still 0x0C,
    // which leaves channel 2 without a fault.
    EXPECT_EQ(frame.shpEcmg1->brushColor(), green);
    EXPECT_EQ(frame.shpEmmg1->brushColor(), green);
    EXPECT_EQ(frame.Label155->text(), "ECMG2");
    frame.pgc->setCurrentIndex(2);
    for (std::size_t c = 0; c < 4; ++c)
        EXPECT_EQ(frame.edtEcmPid[c]->palette().color(QPalette::Base),
                  frame.palette().color(c == 2 ? QPalette::Window : QPalette::Button))
            << "the shown channel's boxes stand out";
    // Back to a channel whose lamps were green, so the red below can come only from the missing
    // reply and not from the flags of 0x0C.
    frame.pgc->setCurrentIndex(1);

    unit.SetSilent(true);
    frame.statusTimeoutMs = 100;
    frame.ReadStatus();
    EXPECT_EQ(frame.shpEcmg1->brushColor(), red);
    EXPECT_EQ(frame.shpEmmg1->brushColor(), red);
    EXPECT_EQ(frame.Programs().Root()->text(0), "ASI IN (0.142 Mbps)") << "the rate stays";
}

TEST_F(D70Test, ThePerProgramBoxesStoreIntoTheCurrentProgram)
{
    frame.btnRefresh->click();
    frame.Programs().Click(frame.Programs().Program(2));
    EXPECT_EQ(frame.CurrentProgram(), 2);
    EXPECT_EQ(frame.Edit45->text(), "Radio");
    EXPECT_EQ(frame.edtEcmPid[0]->text(), "0212");
    EXPECT_EQ(frame.edtEcmId[1]->text(), "0102");

    DialogScript dialogs;
    frame.edtEcmPid[0]->setText("1ff");
    // setText() does not move the focus, so the handler for leaving the box is called by hand; it
    // stores the value and pads it to four digits.
    frame.edtEcmPidExit(0);
    EXPECT_EQ(frame.edtEcmPid[0]->text(), "01ff");
    frame.edtEcmPid[1]->setText("2000");
    frame.edtEcmPidExit(1);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Range Hex(0--1fff)"});
    frame.edtEcmId[3]->setText("BEEF");
    frame.edtEcmIdExit(3);

    clearRequests();
    frame.btnConfirm->click();
    const Bytes block = storedBlock();
    // Channel 0's PID table starts at byte 22 with two bytes a program, low byte first, so program
    // 2 is at 22 + 4 = 26. The next channel's table lies 792 bytes on, and four such steps reach
    // 3168, the first mask byte.
    EXPECT_EQ(LeAt(block, 22 + 2 * 2, 2), 0x01FFu);
    EXPECT_EQ(LeAt(block, 792 + 22 + 2 * 2, 2), 0x0222u) << "2000 stored nothing";
    const std::lock_guard lock(state->mutex);
    // The ECM ids are kept in a table for each channel outside the block, again two bytes a
    // program.
    EXPECT_EQ(LeAt(state->ecmIdTables[3], 2 * 2, 2), 0xBEEFu);
}

}  // namespace
