/*
 * Checks which page a member type gets, then how the input and output trees follow an emulated
 * unit. The input tree has one root with channels, programs and program details below it; a read
 * fills it through commands 0x16, 0x17 and 0x99. The output list is filled through 0x13 and 0x14.
 * Select and Unselect act on the current item of one tree and then move the selection in both, so
 * the order in which a test sets current items and clicks matters. Channel and program numbers in
 * the frames start at 1, while child indexes start at 0.
 */
#include "RemuxPageFixture.h"

#include "devices/ipqam/EmptyCardPlugs.h"
#include "devices/ipqam/RemuxScramblerPage.h"
#include "support/qt/DialogScript.h"
#include "widgets/TreeHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace vek;
using namespace vek::test;

TEST(RemuxPageFactory, SecondGenerationMembersGetTheRemuxPageOthersTheEmptyOne)
{
    struct Case {
        int type;
        const char* scrambler;  // nullptr: the empty page
    };
    for (const Case& c : {Case{0x91, "fmD91Scrambler1"}, Case{0x4A, "fmD4AScrambler1"}, Case{0x4D, "fmD4DScrambler1"},
                          Case{0x4F, "fmD4FScrambler1"}, Case{0x86, nullptr}, Case{0x90, nullptr},
                          Case{0x4C, nullptr}}) {
        // Created without a parent, so the unique_ptr is the page's only owner and frees it at the
        // end of each case. The dynamic_cast gives null for the empty page, which is what the
        // first branch checks.
        std::unique_ptr<RemuxPagePlug> plug(CreateRemuxPage(IpqamMemberOf(c.type), nullptr));
        auto* page = dynamic_cast<IpqamRemuxPage*>(plug.get());
        if (!c.scrambler) {
            EXPECT_EQ(page, nullptr) << c.type;  // the first generation has pages of its own
            continue;
        }
        ASSERT_NE(page, nullptr) << c.type;
        EXPECT_EQ(page->scrambler->objectName(), c.scrambler);
        QStringList tabs;
        // Hidden tabs still count in count(), so only visible ones are collected. The list
        // comparison also fixes their order.
        for (int i = 0; i < page->pgcMul->count(); ++i)
            if (page->pgcMul->isTabVisible(i))
                tabs << page->pgcMul->tabText(i);
        EXPECT_EQ(tabs, (QStringList{"Mux", "Scrambler", "Transparent Transport Pass", "Parameters", "NIT"}));
    }
}

class RemuxTreesTest : public RemuxPageTest {};

TEST_F(RemuxTreesTest, InputChannelsListTheirProgramsWithDetailsAndPidLists)
{
    struct Case {
        int type;
        int channels;
        const char* firstDetail;  // layout A starts with the service type
        const char* firstStream;
    };
    // 0x4D differs in two ways: it has 8 channels instead of 12, and its program details start
    // with the program number instead of the service type.
    for (const Case& c : {Case{0x4A, 12, "service type: 0x0001", "MPEG2 Video 0x0121"},
                          Case{0x91, 12, "service type: 0x0001", "MPEG2 Video 0x0121"},
                          Case{0x4D, 8, "Prg Num: 0x03F3", "MPEG2 Video 0x0121"}}) {
        SCOPED_TRACE(c.type);
        Start(c.type);
        QTreeWidgetItem* root = page->TreeView1->topLevelItem(0);
        EXPECT_EQ(root->text(0), "Input Program Information");
        ASSERT_EQ(root->childCount(), c.channels);
        EXPECT_EQ(Channel(c.channels)->text(0), QString("CH%1").arg(c.channels));

        page->btnRefreashInput->click();
        ASSERT_EQ(Channel(1)->childCount(), 2);
        QTreeWidgetItem* program = Channel(1)->child(0);
        EXPECT_EQ(program->text(0), "Program 1011 CH1 Program 1 ->288,289,289,290");
        EXPECT_EQ(program->child(0)->text(0), c.firstDetail);
        // The two streams are the last children, after a number of detail lines that depends on
        // the member, so the first stream is found by counting from the end. Its PID 0x0121 is the
        // 289 in the program's text, where the list is in decimal.
        EXPECT_EQ(program->child(program->childCount() - 2)->text(0), c.firstStream);
        EXPECT_EQ(Sent(0x16).size(), static_cast<std::size_t>(c.channels));
        EXPECT_EQ(Sent(0x16)[0], B({0x47, c.type, 0x16, 1, 1}));
        EXPECT_EQ(Sent(0x17)[0], B({0x47, c.type, 0x17, 1, 1, 1}));
        EXPECT_EQ(Sent(0x99)[1], B({0x47, c.type, 0x99, 1, 1, 2}));
    }
}

TEST_F(RemuxTreesTest, AnEmptyPidListLeavesTheNodeTextAsMade)
{
    Start(0x4A);
    // The reply echoes the request and then holds only zeros. The program node must then have no
    // "->" at all, while program 2, which has a normal answer, still gets its list.
    unit->AnswerAlso(B({0x47, 0x4A, 0x99, 1, 1, 1}), B({0x47, 0x4A, 0x99, 1, 1, 1, 0, 0, 0, 0}));
    page->RefreshInputChannel(Channel(1));
    EXPECT_EQ(Channel(1)->child(0)->text(0), "Program 1011 CH1 Program 1");
    EXPECT_EQ(Channel(1)->child(1)->text(0), "Program 1012 CH1 Program 2 ->304,305,305,306");
}

TEST_F(RemuxTreesTest, OutputProgramsNameTheirSourceChannelExceptOnTheInputListMember)
{
    Start(0x4A);
    page->btnRefreshOut->click();
    ASSERT_EQ(page->tvOut->topLevelItemCount(), 1);
    EXPECT_EQ(OutputNode(0)->text(0), "Program 1011 CH1 Program 1 <-1");
    EXPECT_EQ(page->lblTotal->text(), "Total:1");
    EXPECT_EQ(Sent(0x13), (std::vector<Bytes>{B({0x47, 0x4A, 0x13, 1, 1})}));
    EXPECT_EQ(Sent(0x14), (std::vector<Bytes>{B({0x47, 0x4A, 0x14, 1, 1, 1})}));

    // The emulated unit has no programs on output 2, so the refresh must remove the node left from
    // output 1 and bring the total back to 0.
    page->SetOutput(2);
    page->btnRefreshOut->click();
    EXPECT_EQ(page->tvOut->topLevelItemCount(), 0);
    EXPECT_EQ(page->lblTotal->text(), "Total:0");

    Start(0x4F);
    page->btnRefreshOut->click();
    ASSERT_EQ(page->tvOut->topLevelItemCount(), 1);
    EXPECT_EQ(OutputNode(0)->text(0), "Program 1011 CH1 Program 1");
}

TEST_F(RemuxTreesTest, SelectSendsTheProgramAndMovesOnToTheNextProgramOfTheChannel)
{
    Start(0x4A);
    page->SetOutput(2);
    page->btnRefreashInput->click();
    page->TreeView1->setCurrentItem(Channel(2)->child(0));
    Forget();
    page->btnSel->click();
    // The payload is card 1, output 2, source channel 2, program 1. The selection then moves on by
    // itself, so the second click below sends program 2 without the tree being touched.
    EXPECT_EQ(Sent(0x0C), (std::vector<Bytes>{B({0x47, 0x4A, 0x0C, 1, 2, 2, 1})}));
    EXPECT_EQ(page->TreeView1->currentItem(), Channel(2)->child(1));
    ASSERT_EQ(page->tvOut->topLevelItemCount(), 1);
    EXPECT_EQ(OutputNode(0)->text(0), "Program 1021 CH2 Program 1 <-2");

    page->btnSel->click();
    EXPECT_EQ(Sent(0x0C).back(), B({0x47, 0x4A, 0x0C, 1, 2, 2, 2}));
    EXPECT_EQ(page->TreeView1->currentItem(), Channel(2)->child(0)) << "the last program wraps to the first";

    // A channel with one program keeps it selected.
    unit->AnswerAlso(B({0x47, 0x4A, 0x16, 1, 3}), B({0x47, 0x4A, 0x16, 1, 3, 1}));
    page->btnRefreashInput->click();
    page->TreeView1->setCurrentItem(Channel(3)->child(0));
    page->btnSel->click();
    EXPECT_EQ(page->TreeView1->currentItem(), Channel(3)->child(0));
}

TEST_F(RemuxTreesTest, ButtonsWithoutAProgramNodeSendNothing)
{
    Start(0x4A);
    DialogScript dialogs;  // no dialog may open
    page->btnRefreashInput->click();
    Forget();
    // The root and a channel node are not programs, so Select has nothing to send for them.
    // Unselect and the edit button look at the output list, which has not been read here and has
    // no current item.
    for (QTreeWidgetItem* node : {page->TreeView1->topLevelItem(0), Channel(1)}) {
        page->TreeView1->setCurrentItem(node);
        page->btnSel->click();
    }
    page->btnUnSel->click();
    page->btnModifPrg->click();
    // Parse works the other way round: it needs a channel node, so a program node must make it do
    // nothing.
    page->TreeView1->setCurrentItem(Channel(1)->child(0));
    page->btnParse->click();
    EXPECT_EQ(SentCount(), 0u);
}

TEST_F(RemuxTreesTest, UnselectRemovesTheProgramAndSelectsItsChannelAndTheNextOutputProgram)
{
    Start(0x4A);
    page->btnRefreashInput->click();
    page->TreeView1->setCurrentItem(Channel(3)->child(0));
    page->btnSel->click();
    ASSERT_EQ(page->tvOut->topLevelItemCount(), 2);
    EXPECT_EQ(OutputNode(1)->text(0), "Program 1031 CH3 Program 1 <-3");

    page->tvOut->setCurrentItem(OutputNode(1));
    // Moves the input selection to an unrelated channel, so that finding Channel(3) current
    // afterwards can only be the work of Unselect. The last byte of the 0x0D frame is the
    // program's position in the output list, starting at 1.
    page->TreeView1->setCurrentItem(Channel(7));
    Forget();
    page->btnUnSel->click();
    EXPECT_EQ(Sent(0x0D), (std::vector<Bytes>{B({0x47, 0x4A, 0x0D, 1, 1, 2})}));
    EXPECT_EQ(page->TreeView1->currentItem(), Channel(3));
    ASSERT_EQ(page->tvOut->topLevelItemCount(), 1);
    EXPECT_EQ(page->tvOut->currentItem(), OutputNode(0)) << "the new last program";

    // The first Unselect left the remaining program current, so this click needs no new selection.
    // It removes the last program and must leave the list without a current item.
    page->btnUnSel->click();
    EXPECT_EQ(page->TreeView1->currentItem(), Channel(1)) << "source channel 0 is CH1";
    EXPECT_EQ(page->tvOut->topLevelItemCount(), 0);
    EXPECT_EQ(page->tvOut->currentItem(), nullptr);
}

TEST_F(RemuxTreesTest, ParseSendsTheChannelAndReadsTheInputsAgainWhenEchoed)
{
    Start(0x4A);
    page->TreeView1->setCurrentItem(Channel(3));
    page->btnParse->click();
    EXPECT_EQ(Sent(0x15), (std::vector<Bytes>{B({0x47, 0x4A, 0x15, 1, 3})}));
    EXPECT_EQ(Sent(0x16).size(), 12u);
    EXPECT_EQ(page->TreeView1->currentItem(), Channel(3));

    // Answers with 9, 9 where card and channel were sent. Without a matching echo the parse does
    // not count as done, so no input is read again.
    unit->AnswerAlso(B({0x47, 0x4A, 0x15}), B({0x47, 0x4A, 0x15, 9, 9}));
    Forget();
    page->btnParse->click();
    EXPECT_EQ(Sent(0x15).size(), 1u);
    EXPECT_TRUE(Sent(0x16).empty()) << "a reply that does not echo leaves the tree";
}

TEST_F(RemuxTreesTest, ParseTimeoutFollowsTheLinksRuleAndRefusesText)
{
    Start(0x4A);
    struct Case {
        const char* seconds;
        int ms;
    };
    // Values up to 600 seconds are taken as given. 0, negative numbers and anything above 600 fall
    // back to 60 seconds instead of being moved to the nearest limit: 601 gives 60000 ms, not
    // 600000. 99999999 seconds would also overflow a 32-bit count of milliseconds.
    for (const Case& c : {Case{"2", 2000}, Case{"0", 60000}, Case{"600", 600000}, Case{"601", 60000},
                          Case{"-5", 60000}, Case{"99999999", 60000}}) {
        page->edtTimeout->setText(c.seconds);
        page->edtTimeoutExit();
        EXPECT_EQ(page->ParseTimeoutMs(), c.ms) << c.seconds;
    }

    DialogScript dialogs;
    page->edtTimeout->setText("1m");
    page->TreeView1->setCurrentItem(Channel(1));
    // The box is checked again on the click itself, since edtTimeoutExit() was not called for this
    // text. The refusal has to come before the request is sent.
    page->btnParse->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"'1m' is not a valid integer value"});
    EXPECT_TRUE(Sent(0x15).empty());
}

TEST_F(RemuxTreesTest, InputListMemberCarriesTheOutputInItsInputCommands)
{
    Start(0x4F);
    page->SetOutput(3);
    // The input list fills the channel nodes on this member.
    auto* entry = new QTreeWidgetItem(page->TreeView1->topLevelItem(0), QStringList{"CH1"});
    page->RefreshInputChannel(entry);
    EXPECT_EQ(entry->childCount(), 2);
    // On this member the output, 3, stands between card and entry in 0x16, 0x17 and 0x15. The 0x99
    // request has no output and keeps card, entry and program, as on the other members.
    EXPECT_EQ(Sent(0x16)[0], B({0x47, 0x4F, 0x16, 1, 3, 1}));
    EXPECT_EQ(Sent(0x17)[0], B({0x47, 0x4F, 0x17, 1, 3, 1, 1}));
    EXPECT_EQ(Sent(0x99)[0], B({0x47, 0x4F, 0x99, 1, 1, 1}));

    page->TreeView1->setCurrentItem(entry);
    page->btnParse->click();
    EXPECT_EQ(Sent(0x15), (std::vector<Bytes>{B({0x47, 0x4F, 0x15, 1, 3, 1})}));
}
