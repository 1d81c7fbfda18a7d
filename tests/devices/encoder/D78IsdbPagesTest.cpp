// The HD decoder's ISDB output tabs, its four ISDB items and its BISS tab
// against the emulated unit: what a Get shows, what an unchanged Set sends,
// what a failed item read leaves unsent, and the conversions that stop a Set.
#include "devices/encoder/TfmD78.h"

#include "OfferedValueCases.h"
#include "devices/encoder/D78BissPage.h"
#include "devices/encoder/D78IsdbPages.h"
#include "devices/encoder/D78PidPassPage.h"
#include "editors/PidPass2OutList.h"
#include "editors/TransparentTransmitDialogs.h"
#include "SptsEncoderFixture.h"
#include "support/emulator/DecoderUnitD78.h"
#include "support/qt/DialogScript.h"
#include "platform/Colors.h"
#include "widgets/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>

using namespace vek;
using namespace vek::test;

namespace {

// sentAfter cuts a datagram at the length of the head it is given, so these lengths decide where
// the compared data starts: behind four bytes for the layers and intervals, behind three for the
// others.
const Bytes kIsdbLayersSet{0x47, 0x78, 0x54, 0x01};
const Bytes kIsdbSwitchesSet{0x47, 0x78, 0x91};
const Bytes kIsdbIntervalsSet{0x47, 0x78, 0x56, 0x01};
const Bytes kIsdbIdsSet{0x47, 0x78, 0x5D};
const Bytes kIsdbOutSet{0x47, 0x78, 0x4D};
const Bytes kBissSet{0x47, 0x78, 0x49};

// Works one frame against one emulated unit, with every wait set to the same value. The unit is
// declared before the frame because the constructor body gives its address to the frame, and the
// destructor body removes it from the device manager while it still exists.
class D78IsdbTest : public ::testing::Test {
protected:
    D78IsdbTest()
    {
        selection.selectUnit(TfmD78::kTreeKind, unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        // Each block and each item has timeouts of its own, so they are gathered here and set one
        // by one; one left out would keep its built-in waits.
        std::vector<BlockBinding*> blocks{&frame.Block(), &frame.IsdbOut(), &frame.OutputSettings(),
                                          &frame.tabBiss->Block()};
        for (auto item : {D78Items::TableLayers, D78Items::Switches, D78Items::Intervals, D78Items::Identifiers})
            blocks.push_back(&frame.Items().At(item));
        for (BlockBinding* block : blocks) {
            block->Exchange().getTimeoutMs = kAnsweredWaitMs;
            block->Exchange().setTimeoutMs = kAnsweredWaitMs;
        }
        frame.waits = {kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs};
    }
    ~D78IsdbTest() override { GetDevMange().Remove(unit.ip(), TfmD78::kTreeKind); }

    // The data behind the last datagram that began with head; empty when none came.
    Bytes sentAfter(const Bytes& head, std::size_t arrived = 1)
    {
        // Waits until the given number of matching requests has arrived. A timeout gives an empty
        // result, which then fails a comparison with expected data.
        if (!unit.device().waitForRequestsWith(head, arrived, std::chrono::milliseconds(kAnsweredWaitMs)))
            return {};
        Bytes out;
        // Each match overwrites the one before, so the last datagram's data remains, with the head
        // cut off.
        for (const auto& r : unit.device().received())
            if (StartsWith(r.bytes, head))
                out.assign(r.bytes.begin() + static_cast<std::ptrdiff_t>(head.size()), r.bytes.end());
        return out;
    }
    // Counts what has arrived so far and does not wait, so a caller expecting a request must first
    // make sure that it has come in.
    std::size_t countOf(const Bytes& head)
    {
        std::size_t n = 0;
        for (const auto& r : unit.device().received())
            n += StartsWith(r.bytes, head);
        return n;
    }
    static QString shown(const RadioGroup* group) { return group->itemText(group->itemIndex()); }
    D78IsdbOutPage& isdb() { return *frame.tabParamOut1; }
    D78IsdbTablesPage& tables() { return *frame.tabIsdbParams; }
    D78IdentifierGroup& ids() { return *frame.gbIsdbIdentifiers; }
    D78BissPage& biss() { return *frame.tabBiss; }

    HeadEndUnit unit{DecoderUnits::D78()};
    SelectionDouble selection;
    TfmD78 frame{nullptr};
};

}  // namespace

TEST_F(D78IsdbTest, GetShowsTheIsdbTabsAndItemsAndAnUnchangedSetSendsThemBack)
{
    frame.btnGet->click();
    EXPECT_TRUE(isdb().chkPartialReception_out1->isChecked());
    EXPECT_EQ(isdb().cbCurrent_guard_interval_out1->currentText(), "1/8");
    EXPECT_EQ(isdb().cbchTransMode_out1->currentText(), "8k(mode 3)");
    EXPECT_EQ(isdb().cbCh00_bandwidth->currentText(), "6M");
    EXPECT_EQ(isdb().layers[1].modulation->currentText(), "64QAM");
    EXPECT_EQ(isdb().layers[1].segments->currentText(), "12");
    EXPECT_EQ(isdb().layers[0].interleave->currentText(), "2") << "code 2 in mode 3";
    // The total is worked out when a segment box emits activated, which Qt does for a user's
    // choice but not when code sets the index, as a Get does.
    EXPECT_TRUE(isdb().editSegNumberTotal_out1->text().isEmpty()) << "a Get does not recount";
    EXPECT_EQ(shown(tables().rgCh00_chPAT), "Auto");
    EXPECT_EQ(shown(tables().rgCh00_chSDT), "Layer A");
    EXPECT_EQ(shown(tables().rgCh00_chCAT), "Off");
    EXPECT_EQ(shown(tables().rgCh00_chNIT), "Layer B");
    EXPECT_EQ(tables().intervals[0]->text(), "5");
    EXPECT_EQ(tables().intervals[4]->text(), "50");
    EXPECT_EQ(ids().edtOriginal_network_id->text(), "1234");
    EXPECT_EQ(ids().edtTransport_stream_id->text(), "ABCD");
    // The switches are inverted: a ticked box is sent as 0. That is why ticking the second box as
    // well makes all four switch bytes 0 in the next test.
    EXPECT_TRUE(ids().chkAsi_descramb_flag->isChecked()) << "0: descrambling on";
    EXPECT_FALSE(ids().chkIp_descramb_flag->isChecked());

    unit.device().clearReceived();
    frame.btnSet->click();
    // Nothing was edited, so each write must carry exactly the bytes the unit gave. Any field lost
    // or changed between reading, showing and storing would appear as a difference here.
    EXPECT_EQ(sentAfter(kIsdbLayersSet), DecoderUnits::D78TableLayers());
    EXPECT_EQ(sentAfter(kIsdbSwitchesSet), DecoderUnits::D78DescrambleSwitches());
    EXPECT_EQ(sentAfter(kIsdbIntervalsSet), DecoderUnits::D78TableIntervals());
    EXPECT_EQ(sentAfter(kIsdbIdsSet), DecoderUnits::D78Identifiers());
    EXPECT_EQ(sentAfter(kIsdbOutSet), DecoderUnits::D78IsdbOutBlock());
}

TEST_F(D78IsdbTest, EditedItemsGoOutByTheirRules)
{
    frame.btnGet->click();
    // Index -1 means that no button of the group is chosen; it goes out as 0xFF, which is -1 in
    // one byte.
    tables().rgCh00_chSDT->setItemIndex(-1);
    tables().rgCh00_chPAT->setItemIndex(3);
    // 255 is the highest interval accepted; 256 is refused further down.
    tables().intervals[1]->setText("255");
    ids().edtOriginal_network_id->setText("a1");
    ids().chkIp_descramb_flag->setChecked(true);
    isdb().layers[2].segments->setCurrentIndex(-1);
    frame.btnSet->click();
    EXPECT_EQ(sentAfter(kIsdbLayersSet), B({3, 0xFF, 255, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sentAfter(kIsdbIntervalsSet), B({5, 255, 10, 50, 50, 0, 0, 0}));
    // The text is read as hexadecimal and sent low byte first: "a1" becomes A1 00, and the
    // untouched ABCD goes out as CD AB.
    EXPECT_EQ(sentAfter(kIsdbIdsSet), B({0xA1, 0, 0xCD, 0xAB, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sentAfter(kIsdbSwitchesSet), B({0, 0, 0, 0}));
    EXPECT_EQ(sentAfter(kIsdbOutSet)[12], 0xFF) << "no segment count chosen";
}

TEST_F(D78IsdbTest, AnItemWhoseReadFailedIsNotWritten)
{
    // Each pair holds the head of an item's read request and the head of the write that must stay
    // away when that read fails.
    const std::pair<Bytes, Bytes> items[] = {
        {{0x47, 0x78, 0x53, 0x01}, kIsdbLayersSet},
        {{0x47, 0x78, 0x90}, kIsdbSwitchesSet},
        {{0x47, 0x78, 0x55, 0x01}, kIsdbIntervalsSet},
        {{0x47, 0x78, 0x5C}, kIsdbIdsSet},
    };
    for (const auto& [read, write] : items) {
        SCOPED_TRACE(testing::PrintToString(read));
        // A new unit for each pair keeps the counts apart: its received list starts empty, and one
        // read alone is spoiled.
        HeadEndUnit failing(DecoderUnits::D78());
        failing.AnswerAlso(read, read);  // the echo alone: no item
        selection.selectUnit(TfmD78::kTreeKind, failing.ip(), failing.port());
        frame.SetAddress(failing.ip(), failing.port());
        frame.btnGet->click();
        frame.btnSet->click();
        // The counts below do not wait. The output block is written whichever item failed, so its
        // arrival is awaited first as the sign that the Set is sending.
        ASSERT_TRUE(failing.device().waitForRequestsWith(kIsdbOutSet, 1, std::chrono::milliseconds(kAnsweredWaitMs)));
        for (const auto& [otherRead, otherWrite] : items) {
            std::size_t n = 0;
            for (const auto& r : failing.device().received())
                n += StartsWith(r.bytes, otherWrite);
            // The failed item must be written zero times and each of the other three exactly once,
            // so one bad read does not hold back the rest.
            EXPECT_EQ(n, otherWrite == write ? 0u : 1u) << testing::PrintToString(otherWrite);
        }
        // The fixture's destructor removes only its own unit, so each unit made in the loop is
        // removed here before it goes.
        GetDevMange().Remove(failing.ip(), TfmD78::kTreeKind);
    }
}

// The table layers and the ISDB output block are written awaiting their
// echo: a unit that gives none kept its own, and Set says so.
TEST_F(D78IsdbTest, AnAwaitedWriteThatIsNotEchoedIsASettingFailure)
{
    for (const Bytes& write : {kIsdbLayersSet, kIsdbOutSet}) {
        SCOPED_TRACE(testing::PrintToString(write));
        HeadEndUnit failing(DecoderUnits::D78());
        // The unit does answer, but with a byte that does not repeat the request's head, so the
        // case is a wrong answer and not silence.
        failing.AnswerAlso(write, {0x00});  // no echo
        selection.selectUnit(TfmD78::kTreeKind, failing.ip(), failing.port());
        frame.SetAddress(failing.ip(), failing.port());
        // The Get has to succeed first: an item that was not read is not written, and then there
        // would be no echo to miss.
        frame.btnGet->click();
        DialogScript dialogs;
        frame.btnSet->click();
        // The whole list is compared, so a second message for the same failed Set would also fail
        // the test.
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"Setting failure"});
        GetDevMange().Remove(failing.ip(), TfmD78::kTreeKind);
    }
}

// The refusal names the field by the label the operator sees beside it.
TEST_F(D78IsdbTest, AValueThatDoesNotFitStopsTheSetBeforeAnythingIsSent)
{
    struct Case {
        const char* what;
        std::function<void()> edit;
        QString told;
    };
    // Intervals run from 1 to 255. Cut to one byte, 256 would become 0 and 300 would become 44, so
    // both must be refused, not shortened. Hexadecimal 12345 needs 17 bits. The nine-digit
    // identifier needs 33, more than a 32-bit integer holds, yet must still be told as out of
    // range; only G1 is told as not a number.
    const Case cases[] = {
        {"interval 0", [this] { tables().intervals[0]->setText("0"); }, "PAT 0 does not fit its field; nothing was stored or sent."},
        {"interval 256", [this] { tables().intervals[2]->setText("256"); }, "SDT 256 does not fit its field; nothing was stored or sent."},
        {"interval 300", [this] { tables().intervals[2]->setText("300"); }, "SDT 300 does not fit its field; nothing was stored or sent."},
        {"interval not a number", [this] { tables().intervals[3]->setText("x"); }, "CAT x does not fit its field; nothing was stored or sent."},
        {"identifier of 17 bits", [this] { ids().edtTransport_stream_id->setText("12345"); },
         "Transport Stream ID(0x) 12345 does not fit its 16-bit field (0 to 65535); nothing was sent or saved."},
        {"identifier of nine digits", [this] { ids().edtTransport_stream_id->setText("123456789"); },
         "Transport Stream ID(0x) 123456789 does not fit its 16-bit field (0 to 65535); nothing was sent or saved."},
        {"identifier not hexadecimal", [this] { ids().edtTransport_stream_id->setText("G1"); },
         "Transport Stream ID(0x): 'G1' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a fresh Get, which puts the unit's values back in the fields.
        // Otherwise the bad value of the case before would still be there and could be the one
        // refused.
        frame.btnGet->click();
        c.edit();
        unit.device().clearReceived();
        DialogScript dialogs;
        frame.btnSet->click();
        EXPECT_EQ(dialogs.messageTexts(), QStringList{c.told});
        // No datagram of any kind may arrive. All values are checked before the first write, so a
        // refusal cannot leave the unit with half of the new settings.
        EXPECT_EQ(unit.device().receivedCount(), 0u);
    }
}

TEST_F(D78IsdbTest, InterleaveTextsFollowTheModeAndKeepTheSelectedIndex)
{
    isdb().layers[0].interleave->setCurrentIndex(2);
    // The same index stands for a different text in each mode, halving from 8 to 4 to 2. The last
    // pair returns to the first mode to show that the texts are made anew each time while index 2
    // stays selected.
    const std::pair<int, const char*> modes[] = {{0, "8"}, {1, "4"}, {2, "2"}, {0, "8"}};
    for (const auto& [index, text] : modes) {
        isdb().cbchTransMode_out1->setCurrentIndex(index);
        EXPECT_EQ(isdb().layers[0].interleave->currentText(), text) << "mode " << index + 1;
        EXPECT_EQ(isdb().layers[0].interleave->currentIndex(), 2);
    }
}

TEST_F(D78IsdbTest, TheSegmentTotalIsRedUnlessItIs13)
{
    // Taken before any choice is made, so it is the page's own background and not a colour set by
    // the count.
    const QColor window = isdb().palette().color(QPalette::Base);
    const std::pair<int, QColor> cases[] = {{13, window}, {12, BgrColor(bgr::Red)}};
    for (const auto& [a, colour] : cases) {
        // The first layer's list starts at 1, so index a - 1 means a segments, while index 0 in
        // the other two layers means none. The total is therefore a + 0 + 0: 13 in the first case,
        // 12 in the second.
        isdb().layers[0].segments->setCurrentIndex(a - 1);
        isdb().layers[1].segments->setCurrentIndex(0);
        isdb().layers[2].segments->setCurrentIndex(0);
        // Setting an index from code does not emit activated, so the test emits it to start the
        // recount as a user's choice would.
        emit isdb().layers[0].segments->activated(a - 1);
        EXPECT_EQ(isdb().editSegNumberTotal_out1->text(), QString::number(a));
        EXPECT_EQ(isdb().editSegNumberTotal_out1->palette().color(QPalette::Base), colour);
        // The warning colour reaches the segment boxes too, even that of a layer whose box did not
        // send the signal.
        EXPECT_EQ(isdb().layers[2].segments->palette().color(QPalette::Base), colour);
    }
}

TEST_F(D78IsdbTest, BissGetShowsTheKeysKeepsNoneAndFollowsTheModeRules)
{
    biss().btnBissGet->click();
    EXPECT_EQ(biss().edtucDescramblerKey->text(), "1122334455667788");
    EXPECT_EQ(biss().edtucSK->text(), "A1A2A3A4A5A6A7");
    EXPECT_EQ(biss().cbucWordMode->currentText(), "Mode E");
    EXPECT_FALSE(biss().chkucUseBurnedKey->isChecked());
    const std::span<std::uint8_t> kept = biss().Block().LastRead();
    ASSERT_EQ(kept.size(), D78BissPage::kBlockSize);
    // The key field shows 16 hex digits and the SK field 14, which is 8 + 7 = 15 bytes. Those
    // bytes must be zero in the kept block once they have been shown, so the text fields are the
    // place to read them from.
    EXPECT_EQ(Bytes(kept.begin(), kept.begin() + 15), Bytes(15, 0)) << "no copy of the keys";

    struct Rule {
        int mode;
        bool burned;
        bool boxEnabled;
        bool skEnabled;
    };
    // In mode 1 both the box and the SK field are disabled, ticked or not. In mode 2 the box is
    // enabled, and the SK field is enabled only while the box is unticked.
    const Rule rules[] = {{1, false, false, false}, {1, true, false, false}, {2, false, true, true},
                          {2, true, true, false}};
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.mode * 10 + r.burned);
        biss().cbucWordMode->setCurrentIndex(r.mode - 1);
        biss().chkucUseBurnedKey->setChecked(r.burned);
        // The handler is called after both controls are set, so the rule is judged on the finished
        // pair and not on a state in between.
        biss().cbucWordModeChange();
        EXPECT_EQ(biss().chkucUseBurnedKey->isEnabled(), r.boxEnabled);
        EXPECT_EQ(biss().edtucSK->isEnabled(), r.skEnabled);
        EXPECT_EQ(biss().lblucSK->isEnabled(), r.skEnabled);
    }
}

TEST_F(D78IsdbTest, AnotherUnitShowsNoneOfTheLastUnitsKeysNorItsModeRules)
{
    biss().btnBissGet->click();
    biss().cbucWordMode->setCurrentIndex(0);  // "Mode 1": no burned key, no SK
    ASSERT_FALSE(biss().edtucSK->isEnabled());

    HeadEndUnit silent(DecoderUnits::D78());
    // A unit that answers nothing cannot refill the tab, so whatever the fields show after this
    // comes from the change of address alone.
    silent.SetSilent(true);
    selection.selectUnit(TfmD78::kTreeKind, silent.ip(), silent.port());
    frame.SetAddress(silent.ip(), silent.port());
    EXPECT_EQ(biss().edtucDescramblerKey->text(), "");
    EXPECT_EQ(biss().edtucSK->text(), "");
    for (QWidget* w : std::initializer_list<QWidget*>{biss().chkucUseBurnedKey, biss().lblucSK, biss().edtucSK})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString() << " as built";
    EXPECT_FALSE(biss().btnBissSet->isEnabled());
    // The button is disabled until the new unit has been read, so the click does nothing. The
    // empty list below also shows that changing the address sends no request by itself.
    biss().btnBissSet->click();
    EXPECT_TRUE(silent.device().received().empty()) << "no key of the last unit's goes out";
}

TEST_F(D78IsdbTest, BissSetSendsTheKeysAsTypedThenReadsAgain)
{
    biss().btnBissGet->click();
    struct Case {
        const char* key;
        const char* sk;
        Bytes keys;  // bytes 0 to 14 sent
    };
    // Missing digits are filled with zeros on the right. Twelve digits give six bytes and two zero
    // bytes; the odd "abc" becomes AB C0, not 0A BC. The SK starts at byte 8 whatever the length
    // of the key, and an empty one is seven zero bytes.
    const Case cases[] = {
        {"112233445566", "", {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"abc", "0102030405060F", {0xAB, 0xC0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0x0F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        biss().edtucDescramblerKey->setText(QString::fromLatin1(c.key));
        biss().edtucSK->setText(QString::fromLatin1(c.sk));
        biss().cbucWordMode->setCurrentIndex(0);
        biss().chkucUseBurnedKey->setChecked(true);
        // Drops the requests of the Get above or of the case before, so that the single read
        // counted below is the one caused by this Set.
        unit.device().clearReceived();
        biss().btnBissSet->click();
        Bytes expected = c.keys;
        expected.insert(expected.end(), {0, 1, 1, 0, 0});  // mode 1 with the burned key still says 1
        EXPECT_EQ(sentAfter(kBissSet), expected);
        EXPECT_EQ(countOf({0x47, 0x78, 0x48}), 1u) << "the Set reads the unit again";
        // Only 12 or 3 digits were typed, so 16 digits can only come from reading the unit again.
        EXPECT_EQ(biss().edtucDescramblerKey->text().size(), 16) << "shows what the unit holds";
    }

    // G is no hex digit, so the Set stops before the write, and the read that would follow a Set
    // stays away as well.
    biss().edtucDescramblerKey->setText(QStringLiteral("12G4"));
    unit.device().clearReceived();
    DialogScript dialogs;
    biss().btnBissSet->click();
    EXPECT_EQ(unit.device().receivedCount(), 0u);
}

TEST_F(D78IsdbTest, PidPassShowsTheListAndSendsItBackWithAnUnknownOutputKept)
{
    D78PidPassPage& page = *frame.tbsPidTransparentTransport;
    page.fmTransparentTransmit->btnGetTransparentTransmitTable->click();
    QTreeWidget* rows = page.fmTransparentTransmit->lvTransparentTransmit;
    ASSERT_EQ(rows->topLevelItemCount(), 3);
    const QStringList second{rows->topLevelItem(1)->text(0), rows->topLevelItem(1)->text(1),
                             rows->topLevelItem(1)->text(2), rows->topLevelItem(1)->text(3)};
    EXPECT_EQ(second, (QStringList{"0x0001", "A,B", "0x0200", "0x0210"}));
    EXPECT_EQ(rows->topLevelItem(2)->text(1), "") << "output code 4 has no text";

    unit.device().clearReceived();
    page.fmTransparentTransmit->btnSetTransparentTransmitTable->click();
    // The empty text cannot be turned back into code 4, so the row has to keep the code itself
    // beside what it shows.
    EXPECT_EQ(sentAfter({0x47, 0x78, 0x4A, 0x01}), DecoderUnits::D78PidPassList()) << "code 4 goes back as read";

    page.fmTransparentTransmit->btnClear->click();
    unit.device().clearReceived();
    page.fmTransparentTransmit->btnSetTransparentTransmitTable->click();
    EXPECT_EQ(sentAfter({0x47, 0x78, 0x4A, 0x01}), B({0x00})) << "an empty list is its count alone";
    // The whole list travels in one datagram, and this Set is not followed by another read.
    EXPECT_EQ(unit.device().receivedCount(), 1u);
}

// Modify on the row of output code 4, which the dialog's list lacks: it
// shows unknown, and the row goes back with code 4.
TEST_F(D78IsdbTest, PidPassModifyKeepsAnOutputTheDialogLacks)
{
    D78PidPassPage& page = *frame.tbsPidTransparentTransport;
    page.fmTransparentTransmit->btnGetTransparentTransmitTable->click();
    QTreeWidget* rows = page.fmTransparentTransmit->lvTransparentTransmit;
    ASSERT_EQ(rows->topLevelItemCount(), 3);
    rows->setCurrentItem(rows->topLevelItem(2));
    DialogScript dialogs;
    // The answer is set up before the click because a modal dialog holds the click until it is
    // closed.
    dialogs.answerModal(ModifyOnlyTheNewPid("0301"));
    page.fmTransparentTransmit->btnModify->click();
    unit.device().clearReceived();
    page.fmTransparentTransmit->btnSetTransparentTransmitTable->click();
    Bytes expected = DecoderUnits::D78PidPassList();
    // The new PID 0x0301 changes just this byte, to its low byte 0x01. All other bytes, code 4
    // included, must equal the list as read.
    expected[15] = 0x01;
    EXPECT_EQ(sentAfter({0x47, 0x78, 0x4A, 0x01}), expected);
}

// The PID pass dialog refuses a PID above 13 bits, as the shared dialogs do.
TEST_F(D78IsdbTest, PidPassDialogRefusesAPidAbove13Bits)
{
    struct Case {
        const char* oldPid;
        const char* newPid;
        bool taken;
    };
    // 13 bits reach 0x1FFF. 0x2000 is the first value above that and is tried as the old PID,
    // 0xFFFF as the new one; the last case takes both ends of the range, 0x1FFF and 0.
    for (const Case& c : {Case{"2000", "100", false}, Case{"100", "FFFF", false}, Case{"1FFF", "0", true}}) {
        SCOPED_TRACE(std::string(c.oldPid) + " " + c.newPid);
        DialogScript dialogs;
        dialogs.answerModal([&](QDialog& d) {
            auto& dialog = static_cast<TfrmTransparentTransmit&>(d);
            dialog.edtOldPid->setText(QString::fromLatin1(c.oldPid));
            dialog.edtNewPid->setText(QString::fromLatin1(c.newPid));
            return int(QDialog::Accepted);
        });
        TTransparentTransmitEntry entry{1, 0, 1, 0x100, 0x100};
        EXPECT_EQ(EditD78PidPassEntry(&frame, entry), c.taken);
        EXPECT_EQ(dialogs.messageTexts(), c.taken ? QStringList{} : QStringList{"A PID runs from 0x0000 to 0x1FFF"});
        // After a refusal the entry must still hold the 0x100 it came with, even though the dialog
        // itself was accepted.
        EXPECT_EQ(int(entry.oldPid), c.taken ? 0x1FFF : 0x100);
    }
}

TEST_F(D78IsdbTest, PidPassSendsNothingUnreadNorMoreThan64Rows)
{
    D78PidPassPage& page = *frame.tbsPidTransparentTransport;
    TfmPidPass2Out& list = *page.fmTransparentTransmit;
    // The row is added before any Get, so the list is not empty and the missing read is what must
    // stop the Set.
    list.AddItem(TTransparentTransmitEntry{1, 0, 1, 0x100, 0x100});
    {
        DialogScript dialogs;
        list.btnSetTransparentTransmitTable->click();
    }
    EXPECT_EQ(countOf({0x47, 0x78, 0x4A}), 0u) << "the unit's list was never read";

    list.btnGetTransparentTransmitTable->click();
    // The Get replaces the row added by hand with the unit's three, and 3 + 62 = 65 is one more
    // than the limit of 64. The old PIDs run from 0x400 to 0x43D, so no two added rows are alike.
    for (int i = 0; i < 62; ++i)
        list.AddItem(TTransparentTransmitEntry{1, 0, 1, static_cast<std::uint16_t>(0x400 + i), 0});
    ASSERT_EQ(list.lvTransparentTransmit->topLevelItemCount(), 65);
    {
        DialogScript dialogs;
        list.btnSetTransparentTransmitTable->click();
        EXPECT_EQ(dialogs.messages().size(), 1u);
    }
    // The received list is not cleared in this test, so this zero covers both attempts.
    EXPECT_EQ(countOf({0x47, 0x78, 0x4A}), 0u);
}
