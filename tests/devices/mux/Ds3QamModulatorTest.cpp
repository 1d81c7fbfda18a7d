/*
 * Works a DS3 QAM modulator page the way an operator would, through its edits, buttons and trees,
 * and compares what it shows with the requests an emulated unit recorded. Set writes the controls
 * over the block last read, so a read has to come before it. Outputs and polls also depend on the
 * device monitor: tests add the unit to its list under kind 23 and take it out again before they
 * end. Program tests first refresh a tree, because its program nodes exist only after that. Tests
 * with a silent unit shorten the timeouts.
 */
#include "Ds3Fixture.h"
#include "frames/TDevMange.h"
#include "support/qt/DialogScript.h"
#include "support/qt/Typing.h"
#include "widgets/ItemData.h"
#include "widgets/ListFill.h"
#include "widgets/TreeHelpers.h"
#include "widgets/RadioGroup.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QFocusEvent>
#include <QTest>

using namespace vek;
using namespace vek::test;

namespace {

// A null node gives an empty list, so a missing branch shows up as a failed comparison and not as
// a crash.
QStringList Ds3ChildTexts(const QTreeWidgetItem* node)
{
    QStringList out;
    for (int i = 0; node && i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

// Channels count from 1 and hang below the tree's single top item, so channel 1 is child 0.
QTreeWidgetItem* Ds3Channel(QTreeWidget* tree, int c) { return tree->topLevelItem(0)->child(c - 1); }

// Leaves an edit the way the operator does: it loses the focus.
void Ds3TypeAndLeave(QLineEdit* edit, const QString& text)
{
    TypeText(edit, text);
    // The event is sent straight to the edit because the page is usually not shown and has no real
    // focus to lose. sendEvent returns after the edit has handled it and does not take ownership,
    // so a local object will do.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &leave);
}

}  // namespace

// --- QAM block and stream parameters ------------------------------------------------------

TEST_F(Ds3FrameTest, RefreshShowsTheBlockThenAsksTheStreamParametersInOrder)
{
    frame.btnGetInput->click();
    EXPECT_EQ(frame.edtFreq->text(), "474");
    EXPECT_EQ(frame.edtSymbol_rate->text(), "6.875");
    EXPECT_EQ(frame.edtRf->text(), "3.5");
    EXPECT_EQ(frame.cbQamMode->currentText(), "64 QAM");
    EXPECT_EQ(frame.cbds3Protocol->currentText(), "DS3-2");
    EXPECT_EQ(frame.cbCenterFreqMode->currentText(), "36 MHz");
    EXPECT_EQ(frame.Ids().edtStreamId->text(), "1");
    EXPECT_EQ(frame.Ids().edtOrgNetworkId->text(), QString::number(0x2011));
    EXPECT_TRUE(frame.Ids().rbPidMap->isChecked());
    // Requests are cut to five bytes, which is enough to tell them apart and to fix their order:
    // block, TS id, PID mapping, network id.
    EXPECT_EQ(heads(5), (std::vector<Bytes>{B({0x47, 0x58, 0x03}), B({0x47, 0x58, 0x01, 0x06, 0x00}),
                                            B({0x47, 0x58, 0x0A, 0x00}), B({0x47, 0x58, 0x01, 0x07, 0x00})}));
}

TEST_F(Ds3FrameTest, SetWritesTheControlsOverTheBlockAsRead)
{
    frame.btnGetInput->click();
    frame.edtFreq->setText("858.25");
    frame.edtSymbol_rate->setText("5.361");
    frame.edtRf->setText("16");
    ValueItems(frame.cbQamMode).selectQuietly(4);
    ValueItems(frame.rgEncodeMode).selectQuietly(1);
    ValueItems(frame.cbds3Protocol).selectQuietly(9);
    unit.device().clearReceived();
    frame.btnSet->click();
    // Numbers go out low byte first: 858.25 MHz is 85825 in steps of 10 kHz, or 0x14F41; 5.361 is
    // 5361, or 0x14F1; and a level of 16 is 160 tenths. The values 4, 1 and 9 picked above stand
    // in bytes 10, 11 and 14 of the block.
    const Bytes expected = {0x47, 0x58, 0x04, 0x41, 0x4F, 0x01, 0x00, 0xF1, 0x14, 0x00, 0x00,
                            0x00, 160,  4,    1,    0,    0x05, 9,    0xA5};
    EXPECT_EQ(requests(B({0x47, 0x58, 0x04})), std::vector<Bytes>{expected}) << "status bits and byte 15 as read";
}

TEST_F(Ds3FrameTest, DecimalEditsClampToWhatTheUnitTakes)
{
    // Values past a limit go to that limit, 48 and 870 for the frequency, and values between two
    // steps go to a step, as 3.7 does to 3.5. An empty edit ends at the lower limit.
    const struct {
        QLineEdit* edit;
        const char* typed;
        const char* shown;
    } cases[] = {
        {frame.edtFreq, "870.3", "870"},  {frame.edtFreq, "47", "48"},          {frame.edtFreq, "474.1", "474"},
        {frame.edtSymbol_rate, "7", "6.952"}, {frame.edtRf, "16.5", "16"},      {frame.edtRf, "3.7", "3.5"},
        {frame.edtFreq, "", "48"},
    };
    for (const auto& c : cases) {
        Ds3TypeAndLeave(c.edit, c.typed);
        EXPECT_EQ(c.edit->text(), c.shown) << c.typed;
    }
}

TEST_F(Ds3FrameTest, DecimalEditsTakeDigitsAndOnePoint)
{
    // The edit can take the focus only on a visible tab of a visible window.
    frame.pgc->setCurrentWidget(frame.tabParameters);
    frame.show();
    frame.edtFreq->clear();
    frame.edtFreq->setFocus();
    // The leading point, the letters and the minus sign are dropped as they are typed, which
    // leaves 47.4.
    QTest::keyClicks(frame.edtFreq, ".4a7.4-e");
    EXPECT_EQ(frame.edtFreq->text(), "47.4");
}

TEST_F(Ds3FrameTest, ShortStreamParameterRepliesChangeNothing)
{
    frame.btnGetInput->click();
    // These two values match nothing the replies could yield, so any change to the edits shows
    // that a short reply was used.
    frame.Ids().edtStreamId->setText("77");
    frame.Ids().edtOrgNetworkId->setText("88");
    // Six to twelve bytes carry no u32 at byte 9.
    for (int size : {5, 6, 12}) {
        Bytes reply = {0x47, 0x58, 0x01, 0x06, 0x00};
        // A u32 at byte 9 needs 13 bytes, so even the longest reply here is one byte short. The
        // filler is not zero, so a partly read value would be noticed.
        reply.resize(std::size_t(size), 0x09);
        unit.device().replyTo(B({0x47, 0x58, 0x01, 0x06}), reply);
        Bytes org = reply;
        org[3] = 0x07;
        unit.device().replyTo(B({0x47, 0x58, 0x01, 0x07}), org);
        frame.Ids().btnGetStreamId->click();
        frame.Ids().btnOrgNetworkIdGet->click();
        EXPECT_EQ(frame.Ids().edtStreamId->text(), "77") << size;
        EXPECT_EQ(frame.Ids().edtOrgNetworkId->text(), "88") << size;
    }
}

TEST_F(Ds3FrameTest, StreamParametersAndMappingRoundTrip)
{
    frame.btnGetInput->click();
    frame.Ids().edtStreamId->setText("4660");
    frame.Ids().btnSetStreamId->click();
    frame.Ids().edtOrgNetworkId->setText("300");
    frame.Ids().btnOrgNetworkIdSet->click();
    frame.Ids().rbPidNotMap->setChecked(true);
    frame.Ids().btnPidMappingSet->click();
    // 4660 is 0x1234 and goes out as 34 12 00 00 behind nine header bytes, the last two of which,
    // 04 00, give the size of the data.
    EXPECT_EQ(requests(B({0x47, 0x58, 0x02, 0x06})),
              std::vector<Bytes>{B({0x47, 0x58, 0x02, 0x06, 0x00, 0x01, 0x00, 0x04, 0x00, 0x34, 0x12, 0x00, 0x00})});
    EXPECT_EQ(requests(B({0x47, 0x58, 0x0A, 0x01})), std::vector<Bytes>{B({0x47, 0x58, 0x0A, 0x01, 0x01})});

    // The controls are moved away from what was sent, so the values checked below can only have
    // come back from the unit.
    frame.Ids().edtStreamId->clear();
    frame.Ids().edtOrgNetworkId->clear();
    frame.Ids().rbPidMap->setChecked(true);
    frame.btnGetInput->click();
    EXPECT_EQ(frame.Ids().edtStreamId->text(), "4660");
    EXPECT_EQ(frame.Ids().edtOrgNetworkId->text(), "300");
    EXPECT_TRUE(frame.Ids().rbPidNotMap->isChecked());
}

TEST_F(Ds3FrameTest, NothingIsSetBeforeARead)
{
    FakeDevice silent("127.0.0.3");
    selection.selectUnit(23, silent.ip(), silent.port());
    // The fixture's page has already read a good unit. The new address never answers, and the
    // short waits keep its failed reads brief.
    frame.QamBlock().Exchange().getTimeoutMs = 100;
    frame.SetParameterTimeout(100);
    frame.SetAddress(silent.ip(), silent.port());
    frame.SetActive(false);
    frame.SetActive(true);
    for (QPushButton* set : {frame.btnSet, frame.Ids().btnSetStreamId, frame.Ids().btnOrgNetworkIdSet, frame.Ids().btnPidMappingSet}) {
        EXPECT_FALSE(set->isEnabled()) << set->objectName().toStdString();
        // Clicking a disabled button does nothing in Qt, so no write may leave even when the click
        // is forced.
        set->click();
    }
    silent.waitForRequests(4, std::chrono::milliseconds(200));
    for (const auto& r : silent.received())
        EXPECT_LE(r.bytes.size(), 5u) << "only reads";
}

// The stream parameters' reads go unanswered: the TS id, the network id and
// the mapping show no value of the unit, never a 0 or "Yes" standing for it;
// a unit that answers shows its own.
TEST_F(Ds3FrameTest, UnansweredStreamParameterReadsShowNoValue)
{
    // The silent round comes first, while the edits still hold what the fixture read, so the page
    // has to blank them itself.
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent" : "answered");
        frame.SetActive(false);
        frame.QamBlock().Exchange().getTimeoutMs = silent ? 100 : 3000;
        frame.SetParameterTimeout(silent ? 100 : 3000);
        unit.SetSilent(silent);
        frame.SetActive(true);
        // The reads run inside SetActive, so the unit may answer again as soon as that returns.
        unit.SetSilent(false);
        const TransMuxStreamIds& ids = frame.Ids();
        EXPECT_EQ(ids.edtStreamId->text(), silent ? "" : "1");
        EXPECT_EQ(ids.edtOrgNetworkId->text(), silent ? "" : QString::number(0x2011));
        EXPECT_EQ(ids.rbPidMap->isChecked(), !silent);
        EXPECT_FALSE(ids.rbPidNotMap->isChecked());
    }
}

// The activation's read goes unanswered once and the next poll's read is
// answered: no list stands at a first item passing for the unit's choice,
// and Set sends the unit's block as it gave it once the operator has typed
// the unit's values into the edits.
TEST_F(Ds3FrameTest, AfterAnUnansweredActivationSetSendsOnlyWhatTheUnitSaid)
{
    frame.SetActive(false);
    frame.QamBlock().Exchange().getTimeoutMs = 100;
    frame.SetParameterTimeout(100);
    unit.SetSilent(true);
    frame.SetActive(true);
    unit.SetSilent(false);
    // An index of -1 means that nothing is chosen. A list left at its first item would be sent by
    // Set as if the unit had said so.
    EXPECT_EQ(frame.cbQamMode->currentIndex(), -1);
    EXPECT_EQ(frame.cbds3Protocol->currentIndex(), -1);
    EXPECT_EQ(frame.cbCenterFreqMode->currentIndex(), -1);
    EXPECT_EQ(frame.rgFreqReverse->itemIndex(), -1);
    EXPECT_EQ(frame.rgEncodeMode->itemIndex(), -1);

    frame.QamBlock().Exchange().getTimeoutMs = 3000;
    // PollTick asks nothing of a unit the monitor does not list under kind 23, so it is listed
    // just for this poll.
    GetDevMange().Add(unit.ip(), 23);
    frame.PollTick();
    GetDevMange().Remove(unit.ip(), 23);
    ASSERT_TRUE(frame.btnSet->isEnabled()) << "the poll read the block";
    const Bytes said(frame.QamBlock().LastRead().begin(), frame.QamBlock().LastRead().end());
    // The failed activation left no usable numbers in the edits, and the poll does not fill them,
    // so they are typed in before Set.
    Ds3TypeAndLeave(frame.edtFreq, "474");
    Ds3TypeAndLeave(frame.edtSymbol_rate, "6.875");
    Ds3TypeAndLeave(frame.edtRf, "3.5");
    unit.device().clearReceived();
    DialogScript dialogs;
    frame.btnSet->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{});
    Bytes sent = B({0x47, 0x58, 0x04});
    sent.insert(sent.end(), said.begin(), said.end());
    EXPECT_EQ(requests(B({0x47, 0x58, 0x04})), std::vector<Bytes>{sent});
}

// --- online, poll and monitor ---------------------------------------------------------

TEST_F(Ds3FrameTest, ActivationReadsTheOutputsOnlyWhenTheMonitorSeesTheUnitUnderKind23)
{
    frame.SetActive(false);
    frame.SetActive(true);
    EXPECT_TRUE(requests(B({0x47, 0x58, 0x09})).empty());

    GetDevMange().Add(unit.ip(), 23);
    frame.SetActive(false);
    // What came before is dropped, so only the activation with the unit listed is compared below.
    unit.device().clearReceived();
    frame.SetActive(true);
    GetDevMange().Remove(unit.ip(), 23);
    EXPECT_EQ(requests(B({0x47, 0x58, 0x09})),
              (std::vector<Bytes>{B({0x47, 0x58, 0x09, 0x01, 0x00}), B({0x47, 0x58, 0x09, 0x02, 0x00})}));
    EXPECT_EQ(Ds3ChildTexts(Ds3Channel(frame.Programs().tvOut1Program, 1)), QStringList{"Program 1 CCTV-1"});
    EXPECT_TRUE(Ds3Channel(frame.Programs().tvOut1Program, 1)->text(0).startsWith("DS3 OUT"));
}

// A unit the monitor lists only after its page showed (silent until then)
// is read at the monitor's wake as one listed when the page showed: its
// outputs too, not its block alone.
TEST_F(Ds3FrameTest, AUnitComingOnlineWhileShownHasItsOutputsReadAsAtAShowing)
{
    // Shows the page with the unit listed or not, wakes it once more, and returns the first
    // output's text and programs as one string for comparison.
    const auto outputReads = [this](bool listedWhenShown) {
        frame.SetActive(false);
        frame.QamBlock().Exchange().getTimeoutMs = 100;
        frame.SetParameterTimeout(100);
        if (listedWhenShown)
            GetDevMange().Add(unit.ip(), 23);
        unit.SetSilent(!listedWhenShown);
        // Going to another address and back makes the page drop what it held, so neither call
        // profits from the one before.
        frame.SetAddress("127.0.0.9", unit.port());  // shown afresh, as after another unit
        frame.SetAddress(unit.ip(), unit.port());
        frame.SetActive(true);
        unit.SetSilent(false);
        frame.QamBlock().Exchange().getTimeoutMs = 3000;
        frame.SetParameterTimeout(3000);
        GetDevMange().Add(unit.ip(), 23);
        unit.device().clearReceived();
        frame.SetActive(true);  // the monitor's wake of the page shown
        GetDevMange().Remove(unit.ip(), 23);
        QTreeWidgetItem* output = Ds3Channel(frame.Programs().tvOut1Program, 1);
        return (QStringList{output->text(0)} + Ds3ChildTexts(output)).join(QStringLiteral(" / ")).toStdString();
    };
    const std::string whenShown = outputReads(true);
    // The first result has to contain a program; otherwise two outputs that were never read would
    // compare as equal.
    ASSERT_NE(whenShown.find("Program 1 CCTV-1"), std::string::npos) << whenShown;
    EXPECT_EQ(outputReads(false), whenShown);
}

TEST_F(Ds3FrameTest, PollRereadsTheBlockQuietlyAndSamplesWhileTheMonitorShows)
{
    frame.btnGetInput->click();
    frame.edtFreq->setText("500");
    unit.device().clearReceived();
    frame.PollTick();
    EXPECT_TRUE(unit.device().received().empty()) << "offline under kind 23: no poll";

    GetDevMange().Add(unit.ip(), 23);
    frame.PollTick();
    frame.pgc->setCurrentWidget(frame.tabMonitor);
    frame.PollTick();
    GetDevMange().Remove(unit.ip(), 23);
    // The first listed poll reads the block only. With the monitor tab in front, the second asks
    // for a sample with 0x10 and then for the block.
    EXPECT_EQ(heads(3), (std::vector<Bytes>{B({0x47, 0x58, 0x03}), B({0x47, 0x58, 0x10}), B({0x47, 0x58, 0x03})}));
    EXPECT_EQ(frame.edtFreq->text(), "500") << "the operator's edit stays";
}

// --- programs ----------------------------------------------------------------------------

TEST_F(Ds3FrameTest, TreesShowTheTwoInputsAndOutputs)
{
    EXPECT_EQ(Ds3ChildTexts(frame.Programs().tvInputProgram->topLevelItem(0)), (QStringList{"DS3 IN", "ASI IN 1"}));
    EXPECT_EQ(Ds3ChildTexts(frame.Programs().tvOut1Program->topLevelItem(0)), (QStringList{"DS3 OUT", "ASI OUT 1"}));
}

TEST_F(Ds3FrameTest, SelectWritesTheTwoRowTableAndStaysOnTheLastProgram)
{
    // The refresh creates the program nodes of the input; select would find no child to pick
    // without it.
    refreshInput(2);
    EXPECT_EQ(requests(B({0x47, 0x58, 0x07})), std::vector<Bytes>{B({0x47, 0x58, 0x07, 0x02, 0x00})});
    ASSERT_EQ(Ds3Channel(frame.Programs().tvInputProgram, 2)->childCount(), 2);

    // A channel node selects nothing.
    select(frame.Programs().tvInputProgram, 2);
    frame.Programs().btnSelectPrg->click();
    EXPECT_TRUE(requests(B({0x47, 0x58, 0x02})).empty());

    select(frame.Programs().tvInputProgram, 2, 1);
    frame.Programs().btnSelectPrg->click();
    const auto writes = requests(B({0x47, 0x58, 0x02, 0x02, 0x00, 0x02, 0x00, 0x00, 0x01}));
    ASSERT_EQ(writes.size(), 1u);
    // The last two header bytes, 00 01, give 256 bytes of data low byte first: two rows of 128
    // flags. With nine header bytes that makes 265.
    ASSERT_EQ(writes[0].size(), 265u);
    EXPECT_EQ(writes[0][9], 1) << "program 0 of row 1 as the unit had it";
    // The new choice is added to the table as the unit held it. A write that began from zeros
    // would deselect program 0 of input 1.
    EXPECT_EQ(writes[0][9 + 128 + 1], 1);
    EXPECT_EQ(requests(B({0x47, 0x58, 0x09, 0x02, 0x01})).size(), 1u);
    EXPECT_EQ(frame.Programs().tvInputProgram->currentItem(), Ds3Channel(frame.Programs().tvInputProgram, 2)->child(1));
    EXPECT_EQ(Ds3ChildTexts(Ds3Channel(frame.Programs().tvOut1Program, 2)), QStringList{"Program 2 CCTV-2"});
}

TEST_F(Ds3FrameTest, AFailedTableReadStopsTheChangeWithAMessage)
{
    refreshInput(1);
    // The table is read again from the unit before each change, and it is this read that gets no
    // answer.
    unit.device().silentTo(B({0x47, 0x58, 0x01, 0x02}));
    DialogScript dialogs;
    select(frame.Programs().tvInputProgram, 1, 1);
    frame.Programs().btnSelectPrg->click();
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(requests(B({0x47, 0x58, 0x02})).empty()) << "no stale or zero table";
    EXPECT_TRUE(requests(B({0x47, 0x58, 0x09})).empty());
    // The tree keeps image 6, not selected, because the change never reached the unit.
    EXPECT_EQ(NodeImage(Ds3Channel(frame.Programs().tvInputProgram, 1)->child(1)), 6);
}

TEST_F(Ds3FrameTest, CancellingTheOnlyProgramSelectsNothing)
{
    refreshInput(1);
    // Both trees are filled: the program is cancelled from the output side, and its mark on the
    // input side has to follow.
    frame.Programs().btnRefreshOut->click();
    ASSERT_EQ(Ds3Channel(frame.Programs().tvOut1Program, 1)->childCount(), 1);
    select(frame.Programs().tvOut1Program, 1, 0);
    frame.Programs().btnUnSelect->click();
    const auto writes = requests(B({0x47, 0x58, 0x02, 0x02}));
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0][9], 0);
    EXPECT_EQ(Ds3Channel(frame.Programs().tvOut1Program, 1)->childCount(), 0);
    EXPECT_EQ(NodeImage(Ds3Channel(frame.Programs().tvInputProgram, 1)->child(0)), 6);
    // The node that was current is gone, and the selection must not land on another program, which
    // a second click would then cancel.
    EXPECT_FALSE(IsProgramNode(frame.Programs().tvOut1Program->currentItem()));
}

TEST_F(Ds3FrameTest, ModifyProgramSendsTheEditedRecordBehindItsHeader)
{
    DialogScript dialogs;
    frame.Programs().btnModifPrg->click();
    EXPECT_EQ(dialogs.messages().size(), 1u) << "no program selected";

    frame.Programs().btnRefreshOut->click();
    select(frame.Programs().tvOut1Program, 1, 0);
    // Arranges for the next dialog to be accepted as it stands, so the record goes out with the
    // values it was opened with.
    dialogs.acceptModal();
    frame.Programs().btnModifPrg->click();
    const auto sent = requests(B({0x47, 0x58, 0x08, 0x01}));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][7], 0x01) << "index + 1";
    // Bytes 4 and 5 hold the record's length, high byte first, and count only what follows the
    // eight header bytes.
    EXPECT_EQ(std::size_t(sent[0][4] << 8 | sent[0][5]) + 8, sent[0].size());
}

TEST_F(Ds3FrameTest, AnotherAddressDropsTheOutputsAndTheirCaLists)
{
    // The outputs have to hold something first, or the empty tree below would prove nothing.
    frame.Programs().btnRefreshOut->click();
    ASSERT_GT(frame.Programs().tvOut1Program->topLevelItem(0)->child(0)->childCount(), 0);

    HeadEndUnit other{Ds3QamModulatorUnit(), "127.0.0.6"};
    selection.selectUnit(23, other.ip(), other.port());
    frame.SetAddress(other.ip(), other.port());
    EXPECT_EQ(frame.Programs().tvOut1Program->topLevelItem(0)->child(0)->childCount(), 0)
        << "the first unit's programs are not offered for the second";
    unit.device().clearReceived();
    // Only the channel node is left to select, so the CA button has no program to work on and
    // answers with a message.
    select(frame.Programs().tvOut1Program, 1);
    DialogScript dialogs;
    frame.Programs().btnModifCA->click();
    EXPECT_EQ(dialogs.messages().size(), 1u);
    // This record was never cleared, so it also shows that taking over the address sent the second
    // unit nothing.
    EXPECT_EQ(other.device().receivedCount(), 0u);
    EXPECT_EQ(unit.device().receivedCount(), 0u);
}
