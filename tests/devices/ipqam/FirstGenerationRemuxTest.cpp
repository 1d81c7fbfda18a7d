/*
 * Drives the first-generation remux pages against an emulated unit and judges them by the requests
 * the unit received and by what the widgets show. Apart from the factory test, a test starts a
 * page for a member code, usually calls Forget to drop earlier traffic, acts through a button or a
 * loader, then compares Commands() or Sent() with exact bytes. A request is 0x47, the member code,
 * the command, the card number and then the output or input number, counted from 1. The unit keeps
 * what is written to it, so a later read in the same test sees earlier writes and the order of the
 * steps matters.
 */
#include "FirstGenerationRemuxFixture.h"

#include "devices/ipqam/TfmD86Mul.h"
#include "editors/TransparentTransmitDialogs.h"
#include "editors/TransparentTransmitList.h"
#include "platform/CatalogText.h"
#include "support/RequestsSent.h"
#include "support/qt/DialogScript.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace vek;
using namespace vek::test;

namespace {

QStringList TabTexts(const QTabWidget* tabs)
{
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i)
        out << tabs->tabText(i);
    return out;
}

}  // namespace

TEST(FirstGenerationRemuxFactory, EachFirstGenerationMemberGetsItsPageOthersNone)
{
    struct Case {
        int type;
        const char* name;  // nullptr: not a first-generation member
        QStringList tabs;
    };
    // The lists are compared in order and with letter case, so the 0x86 page needs its own: its
    // transparent transport tab comes third instead of second, and its last caption is "Nit"
    // instead of "NIT".
    const QStringList older = {"Mux", "Transparent Transport Pass", "Parameters", "NIT"};
    for (const Case& c : {Case{0x90, "TfmD90Mul", older}, Case{0x4C, "TfmD4CMul", older},
                          Case{0x86, "TfmD86Mul", {"Mux", "Parameters", "Transparent Transport Pass", "Nit"}},
                          Case{0x91, nullptr, {}}, Case{0x4A, nullptr, {}}, Case{0x4D, nullptr, {}},
                          Case{0x4F, nullptr, {}}}) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<RemuxPagePlug> plug(CreateFirstGenerationRemuxPage(IpqamMemberOf(c.type), nullptr));
        // A null page is the right answer for these codes, so the loop has to move on here before
        // anything below reads the page.
        if (!c.name) {
            EXPECT_EQ(plug, nullptr);
            continue;
        }
        auto* page = dynamic_cast<FirstGenerationRemuxPage*>(plug.get());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->objectName(), c.name);
        EXPECT_EQ(TabTexts(page->PageControl1), c.tabs);
        // The card page's factory hands out the same pages.
        std::unique_ptr<RemuxPagePlug> viaCard(CreateRemuxPage(IpqamMemberOf(c.type), nullptr));
        EXPECT_EQ(dynamic_cast<QWidget*>(viaCard.get())->objectName(), c.name);
    }
}

class FirstGenerationPageTest : public FirstGenerationRemuxTest<FirstGenerationRemuxPage> {
protected:
    // Takes the input number as the unit counts it, from 1, while tree children count from 0:
    // Channel(3) is child 2, "IN3". The item is looked up again on each call, so a comparison
    // after a refresh uses the item now in the tree.
    QTreeWidgetItem* Channel(int n) const { return page->TreeView1->topLevelItem(0)->child(n - 1); }
};

TEST_F(FirstGenerationPageTest, InputTreeListsTenInChannelsWithTheMembersRecords)
{
    struct Case {
        int type;
        const char* firstDetail;  // the 0x90 record carries the service type
    };
    for (const Case& c : {Case{0x90, "service type: 0x0001"}, Case{0x4C, "Prg Num: 0x03F3"}}) {
        SCOPED_TRACE(c.type);
        Start(c.type);
        QTreeWidgetItem* root = page->TreeView1->topLevelItem(0);
        EXPECT_EQ(root->text(0), "Input Program Information");
        ASSERT_EQ(root->childCount(), 10) << "ten inputs, though the 0x4C cards have eight";
        EXPECT_EQ(Channel(1)->text(0), "IN1");
        EXPECT_EQ(Channel(10)->text(0), "IN10");
        EXPECT_EQ(page->gbChOut->title(), "CH01");
        EXPECT_EQ(page->PageControl1->currentIndex(), 0);

        // The channel nodes were checked without a click; the click asks the unit for each
        // channel's program list, ten 0x16 requests on the 0x4C as well.
        page->btnRefreashInput->click();
        ASSERT_EQ(Channel(1)->childCount(), 2);
        EXPECT_EQ(Channel(1)->child(0)->text(0), "Program 1011 IN1 Program 1 ->288,289,289,290");
        EXPECT_EQ(Channel(1)->child(0)->child(0)->text(0), c.firstDetail);
        EXPECT_EQ(Sent(0x16).size(), 10u);
        EXPECT_EQ(Sent(0x17)[0], B({0x47, c.type, 0x17, 1, 1, 1}));
    }
}

TEST_F(FirstGenerationPageTest, D90OutputChangeReadsModeTreesParametersAndPidPassListInOrder)
{
    // Card 2 with output 1 makes a swap of the two numbers visible in the bytes. The unit also
    // answers per card: the stream ID is 102 here, where the tests on card 1 read 101.
    Start(0x90, 2);
    Forget();
    // What the card page does when the operator picks output 1 while online.
    page->SetOutput(1);
    page->SetCard(2);
    page->LoadMuxState();
    page->GetParams();
    page->GetTransparentTable();

    // The mux mode is read first, then the output tree: 0x13 for its list and one 0x14 for the
    // single program on it.
    std::vector<int> expected = {0x07, 0x13, 0x14};
    // Each input costs five requests, its list and then 0x17 with 0x99 for each of its two
    // programs. The whole sequence is 3 + 10 * 5 + 2 + 10 = 65 commands.
    for (int ch = 1; ch <= 10; ++ch)
        expected.insert(expected.end(), {0x16, 0x17, 0x99, 0x17, 0x99});
    expected.insert(expected.end(), {0x23, 0x0B});
    // This is the count and value form of insert: ten copies of 0x10, one for each input, the last
    // of which ends in 10.
    expected.insert(expected.end(), 10, 0x10);
    EXPECT_EQ(Commands(), expected);
    EXPECT_EQ(Sent(0x07)[0], B({0x47, 0x90, 0x07, 2, 1}));
    EXPECT_EQ(Sent(0x10)[9], B({0x47, 0x90, 0x10, 2, 1, 10}));
    EXPECT_EQ(page->tvOut->topLevelItem(0)->text(0), "Program 2011 IN1 Program 1 <-1");
    EXPECT_EQ(page->lblTotal->text(), "Total:1");
    EXPECT_EQ(page->edtStreamId->text(), "102");
}

TEST_F(FirstGenerationPageTest, ShownMuxModeFollowsTheUnitWithoutWritingIt)
{
    Start(0x90);
    // Checks the button that does not match the unit, so the read has something to correct. Forget
    // follows so that the 0x08 check below judges the read and not this preset.
    page->rbPassthrough->setChecked(true);
    Forget();
    page->LoadMuxState();  // the unit multiplexes output 1
    EXPECT_TRUE(page->rbMultiplexing->isChecked());
    EXPECT_TRUE(page->chkMul_->isChecked());
    EXPECT_TRUE(Sent(0x08).empty());

    page->SetOutput(2);  // the unit passes output 2 through
    page->LoadMuxState();
    EXPECT_TRUE(page->rbPassthrough->isChecked());
    EXPECT_EQ(page->gbChOut->title(), "CH02");
    EXPECT_TRUE(Sent(0x08).empty());
}

// The mux mode byte: 1 checks "Multiplexing", 0 "Passthrough"; any other
// value checks neither, so no button stands for a mode the unit is not in.
TEST_F(FirstGenerationPageTest, AMuxModeNeitherButtonOffersShowsNeither)
{
    struct Case {
        int mode;
        bool multiplexing, passthrough;
    };
    for (const Case& c : {Case{0, false, true}, Case{1, true, false}, Case{2, false, false}, Case{0xFF, false, false}}) {
        SCOPED_TRACE(c.mode);
        Start(0x90);
        // Replaces the unit's answer to the mode request for card 1, output 1: the five request
        // bytes come back, followed by the mode under test.
        unit->AnswerAlso(B({0x47, 0x90, 0x07, 1, 1}), B({0x47, 0x90, 0x07, 1, 1, c.mode}));
        page->LoadMuxState();
        EXPECT_EQ(page->rbMultiplexing->isChecked(), c.multiplexing);
        EXPECT_EQ(page->rbPassthrough->isChecked(), c.passthrough);
        // chkMul_ follows a wider rule than the buttons: it is checked for every mode tried but 0.
        // With mode 2 or FF it is therefore on while both buttons are off.
        EXPECT_EQ(page->chkMul_->isChecked(), c.mode != 0);
        EXPECT_TRUE(Sent(0x08).empty());
    }
}

TEST_F(FirstGenerationPageTest, ClickingAModeSendsItForTheCardAndOutput)
{
    struct Case {
        int type;
        bool multiplexing;
        int value;
    };
    // The 0x4C takes part because it accepts a mode write, although LoadMuxState sends no mode
    // read for it.
    for (const Case& c : {Case{0x90, true, 1}, Case{0x90, false, 0}, Case{0x4C, true, 1}}) {
        SCOPED_TRACE(c.type);
        Start(c.type, 3);
        page->SetOutput(4);
        Forget();
        (c.multiplexing ? page->rbMultiplexing : page->rbPassthrough)->click();
        // Comparing the whole list also proves that one click sends one write. Card 3, output 4
        // and the mode value all differ, so a misplaced byte shows.
        EXPECT_EQ(Sent(0x08), (std::vector<Bytes>{B({0x47, c.type, 0x08, 3, 4, c.value})}));
    }
}

TEST_F(FirstGenerationPageTest, ParametersGetShowsTheBlockAndSetSendsItBigEndian)
{
    Start(0x90);
    // The unit holds "send" for the SDT, so presetting the opposite lets the Get prove that it
    // moves the buttons. The mapping preset agrees with the unit and has to survive the read.
    page->rbPidNotMap->setChecked(true);
    page->rbSDT_Not_Send->setChecked(true);
    Forget();
    page->btnGetParams->click();
    EXPECT_EQ(Commands(), (std::vector<int>{0x23, 0x0B}));
    EXPECT_TRUE(page->rbPidNotMap->isChecked());
    EXPECT_EQ(page->edtStreamId->text(), "101");
    EXPECT_EQ(page->edtOrgNetworkId->text(), "1");
    EXPECT_TRUE(page->rbSDT_Send->isChecked());
    EXPECT_TRUE(page->rbNitInsertDi->isChecked());

    struct Case {
        const char* text;  // the edit holds five characters
        int high;
        int low;
    };
    // The text is read as hexadecimal, in either letter case, with a leading space or a 0x prefix.
    // "0x1FF" is 511 and goes out as 01 FF, while "1FFF" gives 1F FF.
    for (const Case& c : {Case{"1FFF", 0x1F, 0xFF}, Case{" 1fff", 0x1F, 0xFF}, Case{"0x1FF", 0x01, 0xFF}}) {
        SCOPED_TRACE(c.text);
        page->edtStreamId->setText(c.text);
        // An empty ID is no error: it goes out as zero, the second group of four bytes in the
        // block below.
        page->edtOrgNetworkId->setText("");
        page->rbPidMap->setChecked(true);
        page->rbNitInsertEn->setChecked(true);
        Forget();
        page->btnSetParams->click();
        EXPECT_EQ(Commands(), (std::vector<int>{0x24, 0x0F}));
        EXPECT_EQ(Sent(0x24)[0], B({0x47, 0x90, 0x24, 1, 1, 1}));
        // After the five head bytes come four 32-bit words: stream ID, network ID, SDT and NIT.
        // The SDT word is 1 because the Get above checked "send", the NIT word because its button
        // was checked just now.
        EXPECT_EQ(Sent(0x0F)[0], B({0x47, 0x90, 0x0F, 1, 1, 0, 0, c.high, c.low, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}));
    }
    // Reads back what the last case wrote. The stream ID returns as "1FF", without the prefix that
    // was typed.
    page->btnGetParams->click();
    EXPECT_TRUE(page->rbPidMap->isChecked());
    EXPECT_EQ(page->edtStreamId->text(), "1FF");
    EXPECT_TRUE(page->rbNitInsertEn->isChecked());
}

TEST_F(FirstGenerationPageTest, AnUntouchedParameterSetSendsTheUnitsIdsWholeHoweverWide)
{
    // FFFFFFFF needs eight hexadecimal digits and the edit holds five characters, so an untouched
    // Set cannot rebuild the ID from the text; the value read has to be kept beside it. The
    // network ID 12345678 puts the same demand on the second edit.
    for (const std::uint32_t tsId : {0x1234u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(tsId);
        Start(0x4C);
        const Bytes block = BlockOf({tsId, 0x12345678u, 1u, 0u});
        EXPECT_EQ(UntouchedParameterSet(block), block);
    }
}

// An SDT or NIT value neither button stands for shows neither checked and
// goes back as the unit gave it; 1 and 0 show their buttons.
TEST_F(FirstGenerationPageTest, AnSdtOrNitValueNoButtonOffersShowsNeitherAndGoesBackAsGiven)
{
    struct Case {
        std::uint32_t sdt;
        std::uint32_t nit;
        bool sdtOn, sdtOff, nitOn, nitOff;
    };
    // The last row guards the full width of the words: 0x100 has a low byte of 0, so a page that
    // looked at one byte would check the "off" button for NIT.
    const Case cases[] = {
        {0u, 1u, false, true, true, false},
        {2u, 255u, false, false, false, false},
        {0xFFFFFFFFu, 0x100u, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sdt);
        Start(0x4C);
        const Bytes block = BlockOf({0x1234u, 0x5678u, c.sdt, c.nit});
        EXPECT_EQ(UntouchedParameterSet(block), block);
        EXPECT_EQ(page->rbSDT_Send->isChecked(), c.sdtOn);
        EXPECT_EQ(page->rbSDT_Not_Send->isChecked(), c.sdtOff);
        EXPECT_EQ(page->rbNitInsertEn->isChecked(), c.nitOn);
        EXPECT_EQ(page->rbNitInsertDi->isChecked(), c.nitOff);
    }
}

// The PID mapping byte: 1 checks "Yes", 0 "No"; any other value checks
// neither and goes back as the unit gave it until the operator picks one.
TEST_F(FirstGenerationPageTest, APidMappingValueNeitherButtonOffersShowsNeitherAndGoesBackAsGiven)
{
    struct Case {
        int flag;
        bool map, notMap;
    };
    for (const Case& c : {Case{0, false, true}, Case{1, true, false}, Case{2, false, false}, Case{0xFF, false, false}}) {
        SCOPED_TRACE(c.flag);
        Start(0x90);
        unit->AnswerAlso(B({0x47, 0x90, 0x23, 1, 1}), B({0x47, 0x90, 0x23, 1, 1, c.flag}));
        const Bytes block = BlockOf({0x1234u, 0x5678u, 1u, 0u});
        EXPECT_EQ(UntouchedParameterSet(block), block);
        // One mapping write with the flag as given, even for 2 and FF. A value taken from the
        // buttons could not be either of these.
        EXPECT_EQ(Sent(0x24), (std::vector<Bytes>{B({0x47, 0x90, 0x24, 1, 1, c.flag})}));
        EXPECT_EQ(page->rbPidMap->isChecked(), c.map);
        EXPECT_EQ(page->rbPidNotMap->isChecked(), c.notMap);
    }
    // The operator's pick goes out as 1 or 0.
    page->rbPidNotMap->click();
    // The page is still the one started for FF, which checked neither button, so the 0 sent next
    // can come from the click alone.
    Forget();
    page->btnSetParams->click();
    EXPECT_EQ(Sent(0x24), (std::vector<Bytes>{B({0x47, 0x90, 0x24, 1, 1, 0})}));
}

TEST_F(FirstGenerationPageTest, AParameterSetTheUnitDoesNotAnswerSaysSo)
{
    Start(0x90);
    page->btnGetParams->click();
    // The two losses are told apart: a lost mapping write is named as the step that stopped, a
    // lost parameter write gives the general failure text.
    const struct {
        int lost;
        QString told;
    } cases[] = {
        {0x24, CatalogFormat(MsgId::FmtUnitDidNotAnswer, CatalogText(MsgId::PidMappingStepStopped))},
        {0x0F, "Setting failure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lost);
        PrefixLoss judge(B({0x47, 0x90, c.lost}));
        unit->SetJudge(&judge);
        DialogScript dialogs;
        page->btnSetParams->click();
        // The unit holds a pointer to a judge that lives in this loop body, so it has to be taken
        // back before the iteration ends.
        unit->SetJudge(nullptr);
        EXPECT_EQ(dialogs.messageTexts(), QStringList{c.told});
    }
    DialogScript dialogs;
    page->btnSetParams->click();
    EXPECT_TRUE(dialogs.messageTexts().isEmpty()) << "an answered Set says nothing";
}

// Set writes the PID mapping, then the parameters: a mapping the unit did not
// take stops the Set there, so the parameters do not go out behind it.
TEST_F(FirstGenerationPageTest, AParameterSetStopsAtAPidMappingNotTakenAndNamesIt)
{
    Start(0x90);
    page->btnGetParams->click();
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "PID mapping lost" : "PID mapping answered");
        // Set sends no command 0xEE, so this judge loses nothing. The control case thus runs
        // through the same setup as the lost one, and the difference in the result comes from the
        // loss.
        PrefixLoss judge(lost ? B({0x47, 0x90, 0x24}) : B({0x47, 0x90, 0xEE}));
        unit->SetJudge(&judge);
        Forget();
        DialogScript dialogs;
        page->btnSetParams->click();
        unit->SetJudge(nullptr);
        EXPECT_EQ(Sent(0x0F).size(), lost ? 0u : 1u) << "the parameters written past a step not taken";
        EXPECT_EQ(dialogs.messageTexts(),
                  lost ? QStringList{CatalogFormat(MsgId::FmtUnitDidNotAnswer, CatalogText(MsgId::PidMappingStepStopped))}
                       : QStringList{});
    }
}

TEST_F(FirstGenerationPageTest, D4CHasNoPidMappingAndReadsOnlyTheBlock)
{
    Start(0x4C);
    EXPECT_TRUE(page->gbPidMapping->isHidden());
    Forget();
    page->btnGetParams->click();
    page->btnSetParams->click();
    // On the 0x90 the same two clicks also send 0x23 and 0x24; here the mapping read and write are
    // both absent.
    EXPECT_EQ(Commands(), (std::vector<int>{0x0B, 0x0F}));
    // No mode read either: only the trees are re-read.
    Forget();
    page->LoadMuxState();
    EXPECT_TRUE(Sent(0x07).empty());
    EXPECT_EQ(Commands().front(), 0x13);
}

TEST_F(FirstGenerationPageTest, AFailedParameterReadKeepsWhatIsShownAndSaysSo)
{
    Start(0x90);
    // The stream ID, SDT and NIT are set to values the unit does not hold (it has 101, "send" and
    // insertion off), so a page that fell back to the unit's state would be noticed.
    page->edtStreamId->setText("ABC");
    page->rbPidNotMap->setChecked(true);
    page->rbSDT_Not_Send->setChecked(true);
    page->rbNitInsertEn->setChecked(true);
    device->SetTimeoutCap(200);  // the unit never answers
    unit->SetSilent(true);
    DialogScript dialogs;
    page->btnGetParams->click();
    // Get asks for two things on this member, the mapping and the block, yet a silent unit leads
    // to one message, not two.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    EXPECT_EQ(page->edtStreamId->text(), "ABC");
    EXPECT_TRUE(page->rbPidNotMap->isChecked());
    EXPECT_TRUE(page->rbSDT_Not_Send->isChecked());
    EXPECT_TRUE(page->rbNitInsertEn->isChecked());
}

TEST_F(FirstGenerationPageTest, ParseUsesTheTimeoutTextAndRefreshesTheInputs)
{
    Start(0x4C);
    // The current tree item decides which input is parsed: Channel(3) becomes the 3 at the end of
    // the 0x15 request.
    page->TreeView1->setCurrentItem(Channel(3));
    page->edtTimeout->setText("x");
    Forget();
    DialogScript dialogs;
    page->btnParse->click();
    EXPECT_EQ(SentCount(), 0u) << "a timeout that is no number sends nothing";
    EXPECT_EQ(dialogs.messageTexts().size(), 1);

    page->edtTimeout->setText("5");
    page->btnParse->click();
    ASSERT_FALSE(Commands().empty());
    // The timeout does not travel with the request, which holds the card and the input and nothing
    // more. The refused click above sent nothing, so this one request belongs to the second click.
    EXPECT_EQ(Sent(0x15), (std::vector<Bytes>{B({0x47, 0x4C, 0x15, 1, 3})}));
    EXPECT_EQ(Sent(0x16).size(), 10u);
    EXPECT_EQ(page->TreeView1->currentItem(), Channel(3)) << "the selection survives the refresh";

    // On a program node there is nothing to parse.
    page->TreeView1->setCurrentItem(Channel(3)->child(0));
    Forget();
    page->btnParse->click();
    EXPECT_EQ(SentCount(), 0u);
}

TEST_F(FirstGenerationPageTest, SelectAndUnselectMoveAProgramAndKeepTheSelectionsAtHand)
{
    Start(0x90);
    page->btnRefreashInput->click();
    // Program 2 is the last of IN2's two programs, which sets up the wrap checked below: after the
    // move the selection goes to program 1.
    page->TreeView1->setCurrentItem(Channel(2)->child(1));
    Forget();
    page->btnSel->click();
    EXPECT_EQ(Sent(0x0C), (std::vector<Bytes>{B({0x47, 0x90, 0x0C, 1, 1, 2, 2})}));
    ASSERT_EQ(page->tvOut->topLevelItemCount(), 2);
    EXPECT_EQ(page->tvOut->topLevelItem(1)->text(0), "Program 1022 IN2 Program 2 <-2");
    EXPECT_EQ(page->TreeView1->currentItem(), Channel(2)->child(0)) << "after the last program, the first";

    // A detail line below the program is current now, so this click must send nothing; the same
    // button works once the program line itself is current.
    page->tvOut->setCurrentItem(page->tvOut->topLevelItem(1)->child(0));
    Forget();
    page->btnUnSel->click();
    EXPECT_TRUE(Sent(0x0D).empty()) << "only a program line unselects";
    page->tvOut->setCurrentItem(page->tvOut->topLevelItem(1));
    page->btnUnSel->click();
    EXPECT_EQ(Sent(0x0D), (std::vector<Bytes>{B({0x47, 0x90, 0x0D, 1, 1, 2})}));
    EXPECT_EQ(page->tvOut->topLevelItemCount(), 1);
    // Unselecting moves the input selection from the program up to its channel, IN2, where the
    // removed program came from.
    EXPECT_EQ(page->TreeView1->currentItem(), Channel(2));
}

TEST_F(FirstGenerationPageTest, PidPassListReadsTenInputsAndDeleteAllDeletesOnTheUnit)
{
    Start(0x90);
    DialogScript dialogs;
    for (const char* pid : {"10", "20"}) {
        // The answer is queued before the click because the dialog is modal: the click does not
        // return until the dialog is closed. The PID is captured by value for that later call.
        dialogs.answerModal([pid](QDialog& d) {
            auto& dialog = dynamic_cast<TfrmTransparentTransmitTpl&>(d);
            EXPECT_EQ(dialog.lblInChIdRange->text(), "1..10");
            dialog.edtInChId->setText("7");
            dialog.edtOldPid->setText(pid);
            dialog.edtNewPid->setText(pid);
            return int(QDialog::Accepted);
        });
        page->fmTransparentTransmit1->btnAdd->click();
    }
    // PIDs are typed in hexadecimal and sent as two bytes, high first: "20" goes out as 00 20 for
    // the old and again for the new PID, after input 7.
    EXPECT_EQ(Sent(0x11).back(), B({0x47, 0x90, 0x11, 1, 1, 7, 0, 0x20, 0, 0x20}));
    page->GetTransparentTable();
    QTreeWidget* list = page->fmTransparentTransmit1->lvTransparentTransmit;
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "7");

    // Showing the tab reads nothing on these members.
    Forget();
    page->PageControl1->setCurrentWidget(page->tabTransparentTransmit);
    EXPECT_EQ(SentCount(), 0u);

    EXPECT_EQ(page->fmTransparentTransmit1->btnClear->text(), "Delete All");
    page->fmTransparentTransmit1->btnClear->click();
    // There is one delete request per entry, so two entries give two. The table is then read again
    // to show that the unit has dropped them, not just the list on screen.
    EXPECT_EQ(Sent(0x12).size(), 2u);
    page->GetTransparentTable();
    EXPECT_EQ(list->topLevelItemCount(), 0);
}
