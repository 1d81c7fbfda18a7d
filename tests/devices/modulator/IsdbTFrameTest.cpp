/*
 * Runs a TfmD83 frame with its layer and PID pass pages against an emulated ISDB-T modulator and
 * checks both sides: what the widgets show and which bytes the unit received or now holds. The
 * fixture points the frame at the unit before each test; a test then presses buttons, or first
 * replaces one of the unit's answers to play a short, foreign or changed reply. Set relies on an
 * earlier good Get, for the parameter block as well as for each layer's PID list, so most write
 * tests read first.
 */
#include "devices/modulator/TfmD83.h"

#include "core/ByteCursor.h"
#include "devices/modulator/IsdbPidPassPage.h"
#include "devices/modulator/IsdbProgramLayerPage.h"
#include "frames/TDevMange.h"
#include "platform/Colors.h"
#include "support/qt/FramePoll.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/emulator/IsdbTModulatorUnit.h"
#include "support/qt/DialogScript.h"
#include "widgets/LineChart.h"
#include "widgets/ListFill.h"
#include "widgets/RadioGroup.h"
#include "widgets/TYesNoShape.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

const Bytes kIsdbGet{0x47, 0x83, 0x03};
const Bytes kIsdbLayers{0x47, 0x83, 0x14};
const Bytes kIsdbPidSet{0x47, 0x83, 0x17};

class IsdbTFrameTest : public ::testing::Test {
protected:
    IsdbTFrameTest()
    {
        selection.selectUnit(TfmD83::kTreeKind, unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.SetAddress(unit.ip(), unit.port());
    }
    // Returns whole requests in the order they arrived, so tests can check count, sequence and
    // exact bytes. The log covers everything since the fixture was built.
    std::vector<Bytes> requestsWith(const Bytes& head)
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (StartsWith(r.bytes, head))
                out.push_back(r.bytes);
        return out;
    }
    // The unit's block with some bytes replaced, answered to Get.
    void unitAnswers(std::size_t offset, const Bytes& bytes)
    {
        // Each call starts from the stock block, so replacements from earlier calls do not add up.
        // The offset counts from the start of the block, without the three head bytes, and the new
        // bytes must fit inside it.
        Bytes block = IsdbTModulatorUnit::Block();
        std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(offset));
        Bytes reply = kIsdbGet;
        reply.insert(reply.end(), block.begin(), block.end());
        unit.AnswerAlso(kIsdbGet, reply);
    }
    // Looks at the Base role, the colour behind the text of edits and lists, not at the text
    // colour.
    static bool IsRed(const QWidget* w) { return w->palette().color(QPalette::Base) == BgrColor(bgr::Red); }
    QTreeWidget* tree() const { return frame.layerPage->TreeView1; }
    QStringList rootTexts() const
    {
        QStringList out;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            out << tree()->topLevelItem(i)->text(0);
        return out;
    }
    // Gives each row as "old->new" exactly as the model displays it, so padding and letter case
    // are part of what the tests compare.
    QStringList pidRows() const
    {
        QStringList out;
        const IsdbPidPassModel& m = frame.pidPassPage->Rows();
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.data(m.index(r, 0)).toString() + "->" + m.data(m.index(r, 1)).toString();
        return out;
    }
    // Goes through the edits and the Add button, so the page's own checks apply: a refused pair
    // adds no row and brings a message.
    void addPid(const QString& oldPid, const QString& newPid)
    {
        frame.pidPassPage->edtOldPid->setText(oldPid);
        frame.pidPassPage->edtNewPid->setText(newPid);
        frame.pidPassPage->btnAdd->click();
    }

    // The unit is declared before the frame so that its address is ready for the constructor and
    // it is destroyed after the frame.
    HeadEndUnit unit{IsdbTModulatorUnit::Unit()};
    SelectionDouble selection;
    TfmD83 frame{nullptr};
};

}  // namespace

TEST_F(IsdbTFrameTest, GetShowsTheBlockAndSetSendsItBackAsReadThenReadsAgain)
{
    frame.btnGet->click();
    const std::pair<QLineEdit*, const char*> edits[] = {
        {frame.edtnsSFNSIPInfor, "4660"},     {frame.edtnsSFNBroadcastAddr, "ABC"},
        {frame.edtnSFNADelayTime, "1.2345"},  {frame.edtnSFNFreqOffset, "-20"},
        {frame.edtnsSFNOuputPower, "100"},    {frame.edtnSFNManualOffset, "-0.5"},
        {frame.edtnRFFreq, "474"},            {frame.edtchRFATT, "3.5"},
        {frame.edtnIFFreq, "36"},             {frame.edtnIFATT, "15"},
        {frame.edtSFN_nEquID, "123"},         {frame.edtSFN_nIIPPID, "1FF0"},
        {frame.edtSFN_nMaxDelay, "1"},        {frame.edtSFN_nTimeOffset, "2.5"},
        {frame.edtSFN_nTSDelay, "0.5"},       {frame.edtSFN_nLocalDelayOffset, "-12.5"},
        {frame.edtnRF_Freq2, "473.142857"},   {frame.edtnRF_ATT2, "-3.5"},
        {frame.edtnRF_LevelOffset, "1.5"},    {frame.editSegNumberTotal, "13"},
    };
    for (const auto& [edit, text] : edits)
        EXPECT_EQ(edit->text(), text) << edit->objectName().toStdString();
    // The segment counts 1, 12 and 0 listed here add up to the 13 expected in editSegNumberTotal
    // above.
    const std::pair<QComboBox*, const char*> lists[] = {
        {frame.cbchTSInputPort, "ASI 2"},         {frame.cbchNetMode, "MFN TS"},
        {frame.cbchEXTCLKSel, "auto"},            {frame.cbchTransMode, "8k(mode 3)"},
        {frame.cbchGuardInter, "1/8"},            {frame.cbchTransBW, "8M"},
        {frame.layers[0].interleave, "2"},        {frame.layers[0].modulation, "64QAM"},
        {frame.layers[0].codeRate, "3/4"},        {frame.layers[0].segments, "1"},
        {frame.layers[1].interleave, "1"},        {frame.layers[1].segments, "12"},
        {frame.layers[2].segments, "0"},
    };
    for (const auto& [list, text] : lists)
        EXPECT_EQ(list->currentText(), text) << list->objectName().toStdString();
    EXPECT_TRUE(frame.layers[0].partial->isChecked());
    EXPECT_TRUE(frame.chkchDeMuxEnable->isChecked());
    EXPECT_TRUE(frame.chkchLinearDPD->isChecked());
    EXPECT_FALSE(frame.chkchSpecInvert->isChecked());
    EXPECT_TRUE(frame.chkSFN_chStaticDelayFlag->isChecked());

    // A click on a disabled button does nothing, and the block comparison below would then pass
    // with nothing written.
    ASSERT_TRUE(frame.btnSetSfn->isEnabled());
    frame.btnSetSfn->click();
    EXPECT_EQ(unit.BlockOf(kIsdbGet), IsdbTModulatorUnit::Block()) << "every byte goes back as read";
    // One Get came from the press at the start, the other from Set itself, which shows the unit's
    // state after the write.
    EXPECT_EQ(requestsWith(kIsdbGet).size(), 2u) << "Set reads the block again";
    // 131 bytes are the three head bytes and a block of 128, so Set sends the block whole and not
    // just changed fields.
    EXPECT_EQ(requestsWith(B({0x47, 0x83, 0x04})).at(0).size(), 131u);
}

TEST_F(IsdbTFrameTest, SetWritesScaledAndSignedFieldsExactly)
{
    frame.btnGet->click();
    // Values go out as scaled little-endian integers, negatives in two's complement. With five
    // decimals -12.5 becomes -1250000, which is FFECED30 and so 30 ED EC FF; 474.000001 becomes
    // 474000001, or 1C40AA81; -16 in tenths becomes -160, or FFFFFF60.
    const struct {
        QLineEdit* edit;
        const char* typed;
        std::size_t offset;
        Bytes bytes;
    } cases[] = {
        {frame.edtSFN_nLocalDelayOffset, "-12.5", 104, {0x30, 0xED, 0xEC, 0xFF}},
        {frame.edtSFN_nLocalDelayOffset, "0.00001", 104, {0x01, 0x00, 0x00, 0x00}},
        {frame.edtnSFNManualOffset, "-0.0001", 20, {0xFF, 0xFF, 0xFF, 0xFF}},
        {frame.edtnRF_Freq2, "474.000001", 108, {0x81, 0xAA, 0x40, 0x1C}},
        {frame.edtnRF_ATT2, "-16", 112, {0x60, 0xFF, 0xFF, 0xFF}},
        {frame.edtnsSFNBroadcastAddr, "FFFF", 6, {0xFF, 0xFF}},
    };
    // The cases share one frame and unit, so edits pile up in the block; only the bytes at the
    // case's own offset are compared.
    for (const auto& c : cases) {
        c.edit->setText(c.typed);
        frame.btnSet->click();
        const Bytes block = unit.BlockOf(kIsdbGet);
        EXPECT_EQ(Bytes(block.begin() + static_cast<std::ptrdiff_t>(c.offset),
                        block.begin() + static_cast<std::ptrdiff_t>(c.offset + c.bytes.size())),
                  c.bytes)
            << c.typed;
    }
}

TEST_F(IsdbTFrameTest, AShortOrForeignReplyChangesNothingAndSetStaysOff)
{
    DialogScript dialogs;
    // The two replies fail for different reasons: the first has the right head but 100 block bytes
    // instead of 128, the second has the full 131 bytes under another command's head. Checking
    // only length or only head would let one through.
    Bytes shortReply = kIsdbGet;
    shortReply.resize(3 + 100, 0x11);
    Bytes foreign{0x47, 0x83, 0x05};
    foreign.resize(131, 0x22);
    for (const Bytes& reply : {shortReply, foreign}) {
        unit.AnswerAlso(kIsdbGet, reply);
        frame.btnGet->click();
        EXPECT_EQ(frame.edtnRF_Freq2->text(), "");
        // Both Set buttons need a block that was read whole, since the bytes without a widget have
        // to come from it.
        EXPECT_FALSE(frame.btnSet->isEnabled());
        EXPECT_FALSE(frame.btnSetSfn->isEnabled());
    }
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"getting failure", "getting failure"}));
    EXPECT_TRUE(requestsWith(B({0x47, 0x83, 0x04})).empty());
}

TEST_F(IsdbTFrameTest, OutputPowerShowsItsValueOnlyUnderPowerControl)
{
    // The two bytes form a little-endian word whose top bit switches power control and whose lower
    // 15 bits are the value. 64 80 is 8064, so on with 100; 64 00 has the bit clear and shows the
    // text instead; FF FF gives 7FFF, which is 32767.
    const std::pair<Bytes, const char*> cases[] = {
        {{0x64, 0x80}, "100"}, {{0x64, 0x00}, "Disable PowerControl"}, {{0xFF, 0xFF}, "32767"}};
    for (const auto& [bytes, shown] : cases) {
        unitAnswers(16, bytes);
        frame.btnGet->click();
        EXPECT_EQ(frame.edtnsSFNOuputPower->text(), shown);
    }
}

TEST_F(IsdbTFrameTest, StatusPollPaintsAlarmsAndPlotsWholeMegabits)
{
    PollOnce(frame);
    for (std::size_t bit = 0; bit < frame.alarmLamps.size(); ++bit) {
        // Not every bit has a lamp; the array holds null for those that have none.
        if (!frame.alarmLamps[bit])
            continue;
        // The little-endian word is 8005, in which bits 0, 2 and 15 are set.
        const bool alarm = bit == 0 || bit == 2 || bit == 15;  // 05 80
        EXPECT_EQ(frame.alarmLamps[bit]->brushColor(), BgrColor(alarm ? bgr::Red : bgr::Green)) << bit;
    }
    EXPECT_EQ(frame.rateEdits[0]->text(), "Input All:18Mbps");
    EXPECT_EQ(frame.rateEdits[1]->text(), "Layer A:12Mbps");
    EXPECT_EQ(frame.rateEdits[2]->text(), "Layer B:4Mbps");
    EXPECT_EQ(frame.rateEdits[3]->text(), "Layer C:2Mbps");
    // Stops the test before points().back() is read from a series that might be empty.
    for (ChartSeries* s : frame.series)
        ASSERT_EQ(s->count(), TfmD83::kChartPoints);
    EXPECT_EQ(frame.series[0]->points().back(), QPointF(TfmD83::kChartPoints, 18));
    EXPECT_EQ(frame.series[2]->pen()->color(), BgrColor(0x00FFFF));

    // Short replies: the lamps keep their colours, no reading is added.
    unit.AnswerAlso(B({0x47, 0x83, 0x15}), B({0x47, 0x83, 0x15, 0x00}));
    unit.AnswerAlso(B({0x47, 0x83, 0x21}), B({0x47, 0x83, 0x21, 1, 2, 3, 4}));
    PollOnce(frame);
    EXPECT_EQ(frame.alarmLamps[0]->brushColor(), BgrColor(bgr::Red));
    // The last point still has x = kChartPoints. Had the short reply been plotted, x would have
    // moved on by one.
    EXPECT_EQ(frame.series[0]->points().back(), QPointF(TfmD83::kChartPoints, 18));
    EXPECT_EQ(frame.rateEdits[0]->text(), "Input All:18Mbps");

    // Showing the monitor tab starts every series over: full length, but without a single reading,
    // so the 18 plotted above is gone.
    frame.TabMonitorShow();
    for (ChartSeries* s : frame.series) {
        ASSERT_EQ(s->count(), TfmD83::kChartPoints);
        for (const QPointF& p : s->points())
            EXPECT_EQ(p.y(), TfmD83::kNoRate);
    }
}

TEST_F(IsdbTFrameTest, SegmentTotalIsNormalOnlyAt13)
{
    // Too many and too few segments are both marked: 13 + 1 gives 14 and 1 alone gives 1. 5 + 4 +
    // 4 shows that only the sum counts, not how the layers share it.
    const struct {
        int a, b, c;
        const char* total;
        bool red;
    } cases[] = {{1, 12, 0, "13", false}, {13, 1, 0, "14", true}, {5, 4, 4, "13", false}, {1, 0, 0, "1", true}};
    for (const auto& c : cases) {
        const int values[] = {c.a, c.b, c.c};
        // The item is looked up by its value, so the test does not depend on the position of the
        // counts in the list.
        for (std::size_t i = 0; i < 3; ++i)
            frame.layers[i].segments->setCurrentIndex(IndexOfValue(frame.layers[i].segments, values[i]));
        EXPECT_EQ(frame.editSegNumberTotal->text(), c.total);
        EXPECT_EQ(IsRed(frame.editSegNumberTotal), c.red) << c.total;
        // Layer B's list stands for the segment lists here: it turns red together with the total
        // and has to lose the colour again when the sum returns to 13.
        EXPECT_EQ(IsRed(frame.layers[1].segments), c.red) << c.total;
    }
}

TEST_F(IsdbTFrameTest, InterleaveTextsFollowTheModeKeepingTheirValues)
{
    // The same stored value reads differently in each mode: value 2 is "8" in mode 1, "4" in mode
    // 2 and "2" in mode 3. Only the texts are refilled, so the selection must neither move nor
    // change what would be written.
    const struct {
        int mode;
        QStringList texts;
    } cases[] = {{1, {"0", "4", "8", "16"}}, {3, {"0", "1", "2", "4"}}, {2, {"0", "2", "4", "8"}}};
    frame.layers[1].interleave->setCurrentIndex(2);
    for (const auto& c : cases) {
        frame.cbchTransMode->setCurrentIndex(IndexOfValue(frame.cbchTransMode, c.mode));
        QComboBox* list = frame.layers[1].interleave;
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        EXPECT_EQ(texts, c.texts) << c.mode;
        EXPECT_EQ(list->currentText(), c.texts[2]);
        EXPECT_EQ(ItemValue(list), 2);
    }
}

// Layer B's interleave is 9, which no item offers: it stays unknown when
// another mode refills the texts, and Set writes it back as read.
TEST_F(IsdbTFrameTest, AnInterleaveNoItemOffersStaysUnknownThroughAModeChange)
{
    // The layer entries start at byte 36 and take eight bytes each, so 36 + 8 + 1 = 45 is the
    // second byte of layer B's entry.
    unitAnswers(36 + 8 + 1, {9});
    frame.btnGet->click();
    QComboBox* list = frame.layers[1].interleave;
    EXPECT_EQ(list->currentIndex(), -1);
    // Picks a mode other than the current one, because setting the same index again would emit no
    // change and refill nothing.
    const int otherMode = ItemValue(frame.cbchTransMode) == 1 ? 2 : 1;
    frame.cbchTransMode->setCurrentIndex(IndexOfValue(frame.cbchTransMode, otherMode));
    ASSERT_EQ(ItemValue(frame.cbchTransMode), otherMode);
    // The refill must not fall back to the first item, or Set would replace the unit's 9 with a
    // value nobody chose.
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(list->placeholderText(), "unknown");
    frame.btnSet->click();
    EXPECT_EQ(unit.BlockOf(kIsdbGet)[36 + 8 + 1], 9);
}

TEST_F(IsdbTFrameTest, NetworkModeDecidesWhichControlsApply)
{
    // Mode 0 opens the layer and transmission controls, mode 2 the SFN ones, and mode 1 neither
    // group. Mode 0 comes last, so its controls must also come back after having been disabled.
    const struct {
        int mode;
        bool layers, sfn, transmission;
    } cases[] = {{2, false, true, false}, {1, false, false, false}, {0, true, false, true}};
    for (const auto& c : cases) {
        frame.cbchNetMode->setCurrentIndex(IndexOfValue(frame.cbchNetMode, c.mode));
        // The element type is spelled out because the pointers are of different widget classes,
        // from which a plain braced list could not deduce one.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 frame.layers[0].segments, frame.layers[2].codeRate, frame.chkchDeMuxEnable,
                 frame.layerPage->btnGetPrgInf, frame.layerPage->btnParse, frame.layerPage->GroupBox1,
                 frame.pidPassPage->btn_tt_set, frame.pidPassPage->btnAdd, frame.pidPassPage->edtNewPid})
            EXPECT_EQ(w->isEnabled(), c.layers) << c.mode << " " << w->objectName().toStdString();
        for (QWidget* w : {frame.edtnSFNADelayTime, frame.edtnsSFNBroadcastAddr, frame.edtnsSFNOuputPower})
            EXPECT_EQ(w->isEnabled(), c.sfn) << c.mode << " " << w->objectName().toStdString();
        EXPECT_EQ(frame.cbchTransMode->isEnabled(), c.transmission) << c.mode;
        EXPECT_EQ(frame.cbchGuardInter->isEnabled(), c.transmission) << c.mode;
        // The SFN page keeps its own states.
        EXPECT_TRUE(frame.edtSFN_nEquID->isEnabled());
        // This edit stays disabled in all three modes, and layer B's partial box stays hidden.
        EXPECT_FALSE(frame.edtSFN_nTSDelay->isEnabled());
        EXPECT_TRUE(frame.layers[1].partial->isHidden());
    }
}

TEST_F(IsdbTFrameTest, BroadcastAddressIsClampedOnLeaving)
{
    // Input above FFFF is cut to FFFF and text that is not hex becomes 0000. A value in range
    // stays as typed, so "1a" is neither padded nor turned to upper case.
    const std::pair<const char*, const char*> cases[] = {{"12345", "FFFF"}, {"G1", "0000"}, {"1a", "1a"}, {"FFFF", "FFFF"}};
    for (const auto& [typed, shown] : cases) {
        frame.edtnsSFNBroadcastAddr->setText(typed);
        // Called directly, since setText() moves no focus and so would not trigger the check made
        // on leaving the edit.
        frame.edtnsSFNBroadcastAddrExit();
        EXPECT_EQ(frame.edtnsSFNBroadcastAddr->text(), shown) << typed;
    }
}

TEST_F(IsdbTFrameTest, PrgInfoListsTheProgramsWithTheirLayers)
{
    frame.layerPage->btnParse->click();
    EXPECT_EQ(requestsWith(B({0x47, 0x83, 0x10})).size(), 1u);
    // A program can be on several layers, listed after one "Layer", or on none, which reads "Layer
    // NO".
    EXPECT_EQ(rootTexts(), (QStringList{"NHK->Layer A", "Sports->Layer A,C", "News->Layer NO"}));
    QTreeWidgetItem* nhk = tree()->topLevelItem(0);
    ASSERT_EQ(nhk->childCount(), 4);
    // The program number is shown in decimal, the PIDs below in hex with 0x.
    EXPECT_EQ(nhk->child(0)->text(0), "PRGNUM:0257");
    EXPECT_EQ(nhk->child(1)->text(0), "PMTPID:0x0110");
    EXPECT_EQ(nhk->child(2)->text(0), "PCRPID:0x0111");
    EXPECT_EQ(nhk->child(3)->text(0), "elementary pids");
    ASSERT_EQ(nhk->child(3)->childCount(), 2);
    EXPECT_TRUE(nhk->child(3)->child(0)->text(0).startsWith("Stream Type:"));
    EXPECT_EQ(nhk->child(3)->child(1)->child(0)->text(0), "Elem PID:0x0112");
    // The first program is selected once the tree is filled, and the layer boxes then show that
    // program's layers: A ticked, C not.
    EXPECT_EQ(tree()->currentItem(), nhk);
    EXPECT_TRUE(frame.layerPage->chkbLayerA->isChecked());
    EXPECT_FALSE(frame.layerPage->chkbLayerC->isChecked());
    const RadioGroup* si = frame.layerPage->rgSiTableLayerSelect;
    EXPECT_EQ(si->itemText(si->itemIndex()), "Layer B");
    EXPECT_TRUE(requestsWith(B({0x47, 0x83, 0x12})).empty()) << "showing the SI layer sends nothing";

    // A node below a program's root leaves the boxes alone.
    tree()->setCurrentItem(tree()->topLevelItem(1)->child(0));
    // "Sports" is on layers A and C, so a tick at C would mean that its child node had been taken
    // for the program.
    EXPECT_TRUE(frame.layerPage->chkbLayerA->isChecked());
    EXPECT_FALSE(frame.layerPage->chkbLayerC->isChecked());
}

TEST_F(IsdbTFrameTest, CheckingLayersSendsTheirCodeAndRereadsThatProgram)
{
    frame.layerPage->btnGetPrgInf->click();
    // The boxes act on the program selected in the tree, so the selection has to come before the
    // clicks.
    tree()->setCurrentItem(tree()->topLevelItem(2));  // "News", no layer
    frame.layerPage->chkbLayerA->click();
    frame.layerPage->chkbLayerC->click();
    const std::vector<Bytes> sent = requestsWith(kIsdbLayers);
    ASSERT_EQ(sent.size(), 2u);
    // The fourth byte is the program's index, 2, and the last one a bit mask of its layers: A is 1
    // and C is 4, so A alone sends 1 and both send 5. Each click sends the full mask, not the
    // change.
    EXPECT_EQ(sent[0], B({0x47, 0x83, 0x14, 2, 0, 0, 0, 1}));
    EXPECT_EQ(sent[1], B({0x47, 0x83, 0x14, 2, 0, 0, 0, 5}));
    EXPECT_EQ(tree()->topLevelItem(2)->text(0), "News->Layer A,C");
    // Rereading the program renews its text, yet it must stay selected, or the next tick would go
    // to another program.
    EXPECT_EQ(tree()->currentItem(), tree()->topLevelItem(2));

    frame.layerPage->chkbLayerA->click();
    frame.layerPage->chkbLayerC->click();
    // Clearing the last box still sends a request, with mask 0, which takes the program off all
    // layers.
    EXPECT_EQ(requestsWith(kIsdbLayers).back(), B({0x47, 0x83, 0x14, 2, 0, 0, 0, 0}));
    EXPECT_EQ(tree()->topLevelItem(2)->text(0), "News->Layer NO");

    frame.layerPage->rgSiTableLayerSelect->button(3)->click();
    // Layers count from 1 on the wire and buttons from 0, so button 3 sends 4. A single request
    // also shows that the earlier clicks on the program's boxes left the SI table layer alone.
    EXPECT_EQ(requestsWith(B({0x47, 0x83, 0x12})), (std::vector<Bytes>{B({0x47, 0x83, 0x12, 4})}));
}

// The summary's SI table layer checks its button; a layer no button offers
// checks none, also once a click the unit refused puts the unit's back.
TEST_F(IsdbTFrameTest, AnSiLayerNoButtonOffersChecksNone)
{
    const RadioGroup* si = frame.layerPage->rgSiTableLayerSelect;
    for (std::uint8_t layer : {0, 9, 3}) {
        SCOPED_TRACE(int(layer));
        // The fourth byte of the summary is the SI layer and the next one the program count, here
        // 3. Layers 0 and 9 have no button; layer 3 checks the button at index 2.
        unit.AnswerAlso(B({0x47, 0x83, 0x11}), B({0x47, 0x83, 0x11, layer, 3, 0, 0, 0}));
        frame.layerPage->btnGetPrgInf->click();
        const QString shown = si->itemIndex() < 0 ? QString("none") : si->itemText(si->itemIndex());
        EXPECT_EQ(shown, layer == 3 ? "Layer C" : "none");

        // The reply repeats the head but lacks the layer byte, so the click counts as refused.
        unit.AnswerAlso(B({0x47, 0x83, 0x12}), B({0x47, 0x83, 0x12}));  // no whole echo
        DialogScript dialogs;
        frame.layerPage->rgSiTableLayerSelect->button(0)->click();
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"Setting failure"});
        EXPECT_EQ(si->itemIndex(), layer == 3 ? 2 : -1) << "the unit's layer again";
    }
}

TEST_F(IsdbTFrameTest, AShortRecordListsOnlyWhatCameAndSaysSo)
{
    // Cuts the record of program index 1, the second one. Listing ends there: "News" is left out
    // too, although the unit would still answer for it, and the message counts 1 of the 3 programs
    // in the summary.
    Bytes shortRecord{0x47, 0x83, 0x13, 1, 0, 0, 0, 0};
    shortRecord.resize(120, 0x33);
    unit.AnswerAlso(B({0x47, 0x83, 0x13, 1}), shortRecord);
    DialogScript dialogs;
    frame.layerPage->btnGetPrgInf->click();
    EXPECT_EQ(rootTexts(), QStringList{"NHK->Layer A"});
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Only 1 of the 3 programs of the input were read."});

    // Without a summary the tree stays.
    unit.AnswerAlso(B({0x47, 0x83, 0x11}), B({0x47, 0x83, 0x11, 1}));
    frame.layerPage->btnGetPrgInf->click();
    EXPECT_EQ(rootTexts(), QStringList{"NHK->Layer A"});
    EXPECT_EQ(dialogs.messageTexts().back(), "Error");
}

TEST_F(IsdbTFrameTest, PidPassGetShowsLowerHexAndSetSendsTheRows)
{
    IsdbPidPassPage& page = *frame.pidPassPage;
    EXPECT_EQ(page.Layer(), 1);
    page.btn_tt_get->click();
    EXPECT_EQ(pidRows(), QStringList{"0100->0200"});
    // The edits take either letter case; the rows show lower case padded to four digits.
    addPid("1FFF", "1fff");
    EXPECT_EQ(pidRows(), (QStringList{"0100->0200", "1fff->1fff"}));
    page.btn_tt_set->click();
    ASSERT_EQ(requestsWith(kIsdbPidSet).size(), 1u);
    // After the head come layer 1, the row count 2 in four little-endian bytes, then old and new
    // PID per row as little-endian words: 0100 goes out as 00 01 and 1fff as FF 1F. The row read
    // by Get is sent along with the added one.
    EXPECT_EQ(requestsWith(kIsdbPidSet)[0],
              B({0x47, 0x83, 0x17, 1, 2, 0, 0, 0, 0x00, 0x01, 0x00, 0x02, 0xFF, 0x1F, 0xFF, 0x1F}));

    // Modify replaces the selected row; the selection fills the edits.
    page.lvTransparentTransmit->selectRow(0);
    EXPECT_EQ(page.edtOldPid->text(), "0100");
    page.edtNewPid->setText("300");
    page.btnModif->click();
    EXPECT_EQ(pidRows(), (QStringList{"0100->0300", "1fff->1fff"}));
    // Delete acts on the selected row, so the selection made before Modify has to survive it; the
    // row left over is the second one.
    page.btnDel->click();
    EXPECT_EQ(pidRows(), QStringList{"1fff->1fff"});
}

TEST_F(IsdbTFrameTest, PidPassTabChangeEmptiesTheListAndSetWaitsForAGet)
{
    IsdbPidPassPage& page = *frame.pidPassPage;
    page.btn_tt_get->click();
    // Taken after the Get, so that any request caused by the tab change alone would raise the
    // count.
    const std::size_t before = unit.device().receivedCount();
    page.TabSet1->setCurrentIndex(2);
    EXPECT_TRUE(pidRows().isEmpty());
    EXPECT_EQ(unit.device().receivedCount(), before) << "the tab change asks nothing";
    EXPECT_EQ(page.Layer(), 3);

    DialogScript dialogs;
    addPid("20", "21");
    page.btn_tt_set->click();
    // The press ends here, telling once: a tell left open would swallow the next test's.
    QCoreApplication::processEvents();
    // Sending now would replace a list the user has never seen with the one row typed here.
    EXPECT_TRUE(requestsWith(kIsdbPidSet).empty()) << "layer C's list was never read";
    EXPECT_EQ(dialogs.messageTexts().size(), 1u);

    page.btn_tt_get->click();
    // Layer C's list is empty, but an empty list that was read counts as read, so the Set below
    // goes through. The Get also leaves no row from before it.
    EXPECT_TRUE(pidRows().isEmpty());
    addPid("20", "21");
    page.btn_tt_set->click();
    EXPECT_EQ(requestsWith(kIsdbPidSet).at(0), B({0x47, 0x83, 0x17, 3, 1, 0, 0, 0, 0x20, 0, 0x21, 0}));
}

TEST_F(IsdbTFrameTest, PidPassRefusesWhatDoesNotFit)
{
    IsdbPidPassPage& page = *frame.pidPassPage;
    DialogScript dialogs;
    // In turn: more than 16 bits, not hex, an empty edit and a negative number. Each must bring
    // exactly one message and no row.
    const std::pair<const char*, const char*> bad[] = {{"10000", "1"}, {"G1", "1"}, {"1", ""}, {"-1", "1"}};
    for (const auto& [oldPid, newPid] : bad)
        addPid(oldPid, newPid);
    EXPECT_TRUE(pidRows().isEmpty());
    EXPECT_EQ(dialogs.messageTexts().size(), std::size(bad));

    // Old PIDs 0 to fd, all different, fill the list to its limit of 254 rows; the next Add must
    // be refused without losing any of them.
    for (int i = 0; i < 254; ++i)
        addPid(QString::number(i, 16), "1");
    EXPECT_EQ(pidRows().size(), 254);
    addPid("FFFF", "1");
    EXPECT_EQ(pidRows().size(), 254);
    EXPECT_EQ(dialogs.messageTexts().back(), "A layer passes at most 254 PIDs");

    // A count beyond 254 or beyond the reply is no list.
    Bytes huge{0x47, 0x83, 0x16, 1, 0xFF, 0, 0, 0};
    huge.resize(8 + 4 * 255, 0);
    Bytes cut{0x47, 0x83, 0x16, 1, 3, 0, 0, 0, 0, 1, 0, 2};
    for (const Bytes& reply : {huge, cut}) {
        unit.AnswerAlso(B({0x47, 0x83, 0x16, 1}), reply);
        page.btn_tt_get->click();
        // A failed Get also empties the list, so the 254 rows from before are not mistaken for the
        // unit's.
        EXPECT_TRUE(pidRows().isEmpty());
        EXPECT_EQ(dialogs.messageTexts().back(), "getting failure");
    }
}

TEST_F(IsdbTFrameTest, AnotherUnitForgetsProgramsAndPidLists)
{
    frame.layerPage->btnGetPrgInf->click();
    frame.pidPassPage->btn_tt_get->click();
    // This unit has the same content as the first, so only the empty tree and list show that the
    // frame dropped what it had read.
    HeadEndUnit other{IsdbTModulatorUnit::Unit()};
    frame.SetAddress(other.ip(), other.port());
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    EXPECT_TRUE(pidRows().isEmpty());

    DialogScript dialogs;
    frame.pidPassPage->btn_tt_set->click();
    // The press ends here, telling once: a tell left open would swallow the next test's.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
    // Neither the change of address nor the refused Set may reach the new unit: its PID list was
    // not read, and the first unit's rows are not its own.
    EXPECT_TRUE(other.device().received().empty());
}

// The layer ticks are the selected program's: another unit shows them as a
// frame that opened it first does.
TEST_F(IsdbTFrameTest, AnotherUnitShowsTheLayerBoxesAsAFreshFrame)
{
    // No answers are registered on this device, so the boxes cannot be filled from a reply and
    // show just the state a frame starts with.
    FakeDevice silent("127.0.0.3");
    TfmD83 fresh(nullptr);
    fresh.LoadCaptions();
    fresh.SetAddress(silent.ip(), silent.port());
    auto ticks = [](const TfmD83& f) {
        return std::vector<bool>{f.layerPage->chkbLayerA->isChecked(), f.layerPage->chkbLayerB->isChecked(),
                                 f.layerPage->chkbLayerC->isChecked()};
    };
    frame.layerPage->btnGetPrgInf->click();
    // Guards the final comparison: if both frames showed equal ticks already here, it would pass
    // without the change of address clearing anything.
    ASSERT_NE(ticks(frame), ticks(fresh)) << "the working unit's program ticks a layer";
    frame.SetAddress(silent.ip(), silent.port());
    EXPECT_EQ(ticks(frame), ticks(fresh));
}

TEST_F(IsdbTFrameTest, ShowingParamsOrLayerReadsOnlyWhileTheUnitIsOnline)
{
    // Goes to the layer page and back, so both pages are shown once while the unit is not listed
    // online, and neither may send its read.
    frame.PageControl1->setCurrentIndex(1);
    frame.PageControl1->setCurrentIndex(0);
    EXPECT_TRUE(requestsWith(B({0x47, 0x83, 0x11})).empty());
    EXPECT_TRUE(requestsWith(kIsdbGet).empty());

    // From here on the same two page changes must read: the layer page lists its three programs,
    // and the parameter page fills its edits from the block.
    GetDevMange().Add(unit.ip(), TfmD83::kTreeKind);
    frame.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(rootTexts().size(), 3);
    frame.PageControl1->setCurrentIndex(0);
    EXPECT_EQ(frame.edtnRF_Freq2->text(), "473.142857");
    // The list is shared through a global accessor, so the entry must not stay behind after this
    // test.
    GetDevMange().Remove(unit.ip(), TfmD83::kTreeKind);
}

TEST_F(IsdbTFrameTest, BothPreDistortionButtonsReadTheBlockFirst)
{
    frame.btnNonLinear->click();
    frame.Button2->click();
    // One block read for each click, with no Get pressed before.
    EXPECT_EQ(requestsWith(kIsdbGet).size(), 2u);
    // The captions run opposite to the member names: btnNonLinear carries "Linear DPD" and Button2
    // "NonLinear DPD".
    EXPECT_EQ(frame.btnNonLinear->text(), "Linear DPD");
    EXPECT_EQ(frame.Button2->text(), "NonLinear DPD");
}

TEST_F(IsdbTFrameTest, TheReadAfterSetAppliesTheModeTheUnitTook)
{
    frame.btnGet->click();
    ASSERT_TRUE(frame.cbchTransMode->isEnabled());
    // Byte 3 of the block is the network mode. Replacing only the answer to Get makes the unit
    // report mode 2 after a write that sent mode 0, so the reread has to win over the frame's own
    // choice.
    unitAnswers(3, {2});  // the unit runs SFN whatever it was sent
    frame.btnSet->click();
    EXPECT_EQ(frame.cbchNetMode->currentText(), "SFN");
    // The enabled states must follow the reread mode as well, not just the text: transmission
    // controls go off and the SFN edits come on.
    EXPECT_FALSE(frame.cbchTransMode->isEnabled());
    EXPECT_TRUE(frame.edtnSFNADelayTime->isEnabled());
}
