/*
 * Runs the D78 page against an emulated unit and checks both what the page shows and the exact
 * bytes it sends. A test usually shapes the unit's replies, presses Get, clears the recorded
 * requests, changes a control and presses Set; what reached the unit is then compared with the
 * block it gave out. The rule behind many of the tests is that a value the page cannot show, or
 * the operator did not touch, goes back as it was read. Searches run from the event loop, so those
 * tests process events until the search has ended.
 */
#include "OfferedValueCases.h"
#include "devices/encoder/TfmD78.h"

#include "SptsEncoderFixture.h"
#include "devices/encoder/D78IsdbPages.h"
#include "devices/encoder/ProgramCardGrid.h"
#include "devices/encoder/TfmD78Nit.h"
#include "support/emulator/DecoderUnitD78.h"
#include "platform/ReplyWait.h"
#include "support/qt/DialogScript.h"
#include "support/qt/EventWait.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

using namespace vek;
using namespace vek::test;

namespace {

// A reply to a read begins with the read's own bytes and the data follows, so these serve both to
// match a request and to build an answer to it.
const Bytes kD78ParamGet{0x47, 0x78, 0x11};
const Bytes kD78StatusGet{0x47, 0x78, 0x17};
const Bytes kD78FlagsGet{0x47, 0x78, 0x27, 0x01};

// Owns one emulated unit, the selection that names it and the page under test. Members are
// destroyed in reverse order, so the page goes first, while the unit and the selection it works
// with still exist.
class D78Test : public ::testing::Test {
protected:
    D78Test()
    {
        selection.selectUnit(TfmD78::kTreeKind, unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        // The three block exchanges keep timeouts of their own, apart from the page's waits below,
        // so both sets are replaced.
        for (BlockBinding* block : {&frame.Block(), &frame.IsdbOut(), &frame.OutputSettings()}) {
            block->Exchange().getTimeoutMs = kAnsweredWaitMs;
            block->Exchange().setTimeoutMs = kAnsweredWaitMs;
        }
        frame.waits = {kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs};
        // Without the pauses a search polls as quickly as the event loop turns, and no test sits
        // through real seconds.
        frame.searchPauseMs = 0;
        frame.searchTotalPauseMs = 0;
    }
    // The device list is reached through a global function and is not part of the fixture, so the
    // unit's entry has to be taken out by hand.
    ~D78Test() override { GetDevMange().Remove(unit.ip(), TfmD78::kTreeKind); }

    // The unit answers this read with its echo alone: a failed read, at once.
    void readFails(const Bytes& request) { unit.AnswerAlso(request, request); }
    void unitHolds(const Bytes& block) { unit.AnswerAlso(kD78ParamGet, Join(kD78ParamGet, block)); }

    // Keeps the datagrams of this device kind that have a command byte, in order of arrival. The
    // length check is what lets the helpers below read r[2] and r.begin() + 3 without a check of
    // their own.
    std::vector<Bytes> requests()
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (r.bytes.size() >= 3 && r.bytes[0] == 0x47 && r.bytes[1] == 0x78)
                out.push_back(r.bytes);
        return out;
    }
    std::vector<int> commands()
    {
        std::vector<int> out;
        for (const Bytes& r : requests())
            out.push_back(r[2]);
        return out;
    }
    int countOf(int cmd)
    {
        const std::vector<int> sent = commands();
        return static_cast<int>(std::count(sent.begin(), sent.end(), cmd));
    }
    // The data sent behind 47 78 cmd, the latest one.
    Bytes sent(std::uint8_t cmd)
    {
        // Each match overwrites the one before, so the last one stays. A command that was not sent
        // gives an empty result, which fails a comparison with a whole block.
        Bytes out;
        for (const Bytes& r : requests())
            if (r[2] == cmd)
                out.assign(r.begin() + 3, r.end());
        return out;
    }
    // The program numbers of the select (0x25) or deselect (0x26) datagrams.
    std::vector<int> selects(std::uint8_t cmd)
    {
        // The program number is the fifth byte of a six-byte datagram. It is one byte wide, so 255
        // is the highest number that can be sent this way.
        std::vector<int> out;
        for (const Bytes& r : requests())
            if (r[2] == cmd && r.size() == 6)
                out.push_back(r[4]);
        return out;
    }
    void clearRequests() { unit.device().clearReceived(); }
    void runSearch()
    {
        // When the search does not end in time, the assertion leaves this helper but not the
        // calling test, which carries on with its own checks.
        frame.btnsearch->click();
        ASSERT_TRUE(ProcessEventsUntil([this] { return !frame.SearchRunning(); }));
    }
    QStringList itemsOf(QComboBox* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }

    // The unit's output mode word (bytes 4-7 of the output settings), then
    // Get and an untouched Set: the word goes back as the unit gave it.
    void expectModeWordBack(const Bytes& mode)
    {
        SCOPED_TRACE(::testing::PrintToString(mode));
        Bytes settings = DecoderUnits::D78OutputSettings();
        // The settings are 12 bytes long and only bytes 4 to 7 change here. Comparing the whole
        // block afterwards also shows that the bitrate before the word and the address behind it
        // came back unchanged.
        std::copy(mode.begin(), mode.end(), settings.begin() + 4);
        unit.AnswerAlso({0x47, 0x78, 0x1A}, Join({0x47, 0x78, 0x1A}, settings));
        frame.btnGet->click();
        clearRequests();
        frame.btnSet->click();
        EXPECT_EQ(sent(0x1B), settings);
    }

    HeadEndUnit unit{DecoderUnits::D78()};
    SelectionDouble selection;
    TfmD78 frame{nullptr};
};

}  // namespace

TEST_F(D78Test, GetShowsTheUnitAndAnUnchangedSetSendsItBackInTheRoadsOrder)
{
    EXPECT_FALSE(frame.btnSet->isEnabled());
    frame.btnGet->click();
    // 0x11 and 0x47 appear twice because a Get also refreshes the status, which asks for the same
    // two.
    EXPECT_EQ(commands(),
              (std::vector<int>{0x37, 0x27, 0x1A, 0x4C, 0x11, 0x47, 0x11, 0x47, 0x13, 0x53, 0x90, 0x55, 0x5C}));
    EXPECT_EQ(frame.edtsrc_ip->GetIP(), 0xC0A80114u);
    EXPECT_EQ(frame.edtsrc_port->text(), "1234");
    EXPECT_EQ(frame.edtdvbcFreq->text(), "474000");
    EXPECT_EQ(frame.cbdvbcConstellation->currentText(), "64 QAM");
    EXPECT_EQ(frame.cbdvbsVolLNB->currentText(), "Vertical(13V)");
    EXPECT_EQ(frame.cbAudioESMode->currentText(), "left Channel");
    EXPECT_EQ(frame.cbresolution->currentText(), "576I");
    EXPECT_EQ(frame.cbtv_standard->currentText(), "PALBDGHI");
    EXPECT_FALSE(frame.cbtv_standard->isHidden()) << "HD hardware has a TV standard";
    EXPECT_EQ(frame.edtdvbtFreq->text(), "586");
    EXPECT_EQ(frame.scbvolume->GetMax(), 25);
    EXPECT_EQ(frame.scbvolume->GetPosition(), 20);
    EXPECT_EQ(itemsOf(frame.cbaudioSelect), (QStringList{"1 English", "2 Deutsch"}));
    EXPECT_EQ(frame.cbaudioSelect->currentText(), "2 Deutsch");
    EXPECT_EQ(itemsOf(frame.cbav_seq), (QStringList{"1 News", "2", "3 Sports HD"}));
    EXPECT_EQ(frame.cbav_seq->currentText(), "2");
    EXPECT_TRUE(frame.chksubtitleEnable->isChecked());
    EXPECT_EQ(frame.edthardwareType->text(), "HD");
    EXPECT_EQ(frame.edttunerType->text(), "DVB-C");
    EXPECT_EQ(frame.edtprg_cnt->text(), "3");
    EXPECT_TRUE(frame.gbDVBC->isEnabled());
    EXPECT_FALSE(frame.gbDVBS->isEnabled());
    EXPECT_FALSE(frame.gbDVBT->isEnabled());
    EXPECT_EQ(frame.ggeSignalStrenth->value(), 80);
    EXPECT_EQ(frame.ggeSignalQuality->value(), 90);
    EXPECT_EQ(frame.lblA_card_status->text(), "Init Ok Conax");
    EXPECT_EQ(frame.lblB_card_status->text(), "Init ... Irdeto");
    // 0 is no card, 1 card A and 2 card B. The unit packs four programs into a byte with the first
    // in the top two bits, so these three cards come from 01 00 10 00, which is 0x48. Picking card
    // B for program 2 turns that into 01 10 10 00, or 0x68.
    EXPECT_EQ(frame.DrawGrid1->CardOf(0), 1);
    EXPECT_EQ(frame.DrawGrid1->CardOf(1), 0);
    EXPECT_EQ(frame.DrawGrid1->CardOf(2), 2);
    ASSERT_EQ(frame.chkbPrgSel->count(), 3);
    EXPECT_EQ(frame.chkbPrgSel->item(0)->text(), "1 News");
    EXPECT_EQ(frame.chkbPrgSel->item(1)->text(), "2");
    EXPECT_EQ(frame.chkbPrgSel->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(frame.chkbPrgSel->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(frame.edtOutputBitrate->text(), "38.5");
    EXPECT_TRUE(frame.rbMultiplexing->isChecked());
    EXPECT_TRUE(frame.chkbPrgSel->isEnabled());
    EXPECT_EQ(frame.edtservice_ip->GetIP(), 0x0A010203u);

    clearRequests();
    frame.btnSet->click();
    const std::vector<int> sentCommands = commands();
    // The count is checked first because the lines below take ten commands off the front and read
    // the eleventh.
    ASSERT_GE(sentCommands.size(), 11u);
    EXPECT_EQ(std::vector<int>(sentCommands.begin(), sentCommands.begin() + 10),
              (std::vector<int>{0x54, 0x91, 0x56, 0x5D, 0x4D, 0x12, 0x25, 0x26, 0x25, 0x1B}))
        << "the ISDB items, the blocks, Program Select, then a Get";
    EXPECT_EQ(sentCommands[10], 0x37);
    Bytes param = DecoderUnits::D78ParamBlock();
    param[92] = param[93] = 0;  // the gauges' bytes go out as 0
    EXPECT_EQ(sent(0x12), param) << "the counters, card states and the unit's own bytes go back as read";
    EXPECT_EQ(sent(0x4D), DecoderUnits::D78IsdbOutBlock());
    EXPECT_EQ(sent(0x1B), DecoderUnits::D78OutputSettings());
    // Both lists follow the marks of the three rows. The 25 26 25 above shows that the page goes
    // program by program and does not group the selects before the deselects.
    EXPECT_EQ(selects(0x25), (std::vector<int>{1, 3}));
    EXPECT_EQ(selects(0x26), (std::vector<int>{2}));
}

TEST_F(D78Test, TheFieldTableReadsAndWritesEachFieldByItsRule)
{
    // Each case starts from a fresh block, so its expectation lists only the bytes that differ
    // from what the unit gave out. block may be left empty and is tested before the call; edit and
    // expect are called as they are, which is why untouched cases pass nothing instead of {}.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> block;  // the unit's block before Get
        std::function<void(TfmD78&)> edit;  // the operator, before Set
        std::function<void(Bytes&)> expect; // what Set sends, from the block read
    };
    // Builds an edit that clears the given list. The pointer to member is captured by value
    // because the edit runs after this call has returned.
    auto none = [](QComboBox* TfmD78::*list) { return [list](TfmD78& f) { (f.*list)->setCurrentIndex(-1); }; };
    auto nothing = [](TfmD78&) {};
    // Some bytes hold two values, and a change must leave the other half alone. Byte 34 has the TV
    // standard in its high half and the resolution in its low half: 0x44 becomes 0x4F without a
    // resolution and 0xF4 without a standard, and SECAM_AUX, number 9, gives 0x94. Byte 33 keeps
    // the card states, 7, in its low half below an ES mode of F. Byte 55 has the track count above
    // the zero-based track, so the first of two tracks is 0x20.
    const Case cases[] = {
        {"ES mode none keeps the card states", {}, none(&TfmD78::cbAudioESMode), [](Bytes& b) { b[33] = 0xF7; }},
        {"resolution none", {}, none(&TfmD78::cbresolution), [](Bytes& b) { b[34] = 0x4F; }},
        {"TV standard none", {}, none(&TfmD78::cbtv_standard), [](Bytes& b) { b[34] = 0xF4; }},
        {"TV standard chosen", {},
         [](TfmD78& f) { f.cbtv_standard->setCurrentIndex(f.cbtv_standard->findText("SECAM_AUX")); },
         [](Bytes& b) { b[34] = 0x94; }},
        {"audio track none fills the byte", {}, none(&TfmD78::cbaudioSelect), [](Bytes& b) { b[55] = 0xFF; }},
        {"audio track keeps the track count", {}, [](TfmD78& f) { f.cbaudioSelect->setCurrentIndex(0); },
         [](Bytes& b) { b[55] = 0x20; }},
        {"no audio track leaves the list empty and the byte as read", [](Bytes& b) { b[55] = 0x00; }, nothing,
         [](Bytes&) {}},
        {"constellation none", {}, none(&TfmD78::cbdvbcConstellation), [](Bytes& b) { b[32] = 0xFF; }},
        {"program count none", {}, none(&TfmD78::cbprg_cnt), [](Bytes& b) { b[12] = b[13] = 0xFF; }},
        {"a value no item carries goes back as read", [](Bytes& b) { b[32] = 9; }, nothing, [](Bytes&) {}},
        {"DVB-T MHz to kHz", {}, [](TfmD78& f) { f.edtdvbtFreq->setText("474.25"); },
         [](Bytes& b) { b[40] = 0x8A; b[41] = 0x3C; b[42] = 0x07; b[43] = 0; }},  // 474250
        {"a program beyond the list goes back as read", [](Bytes& b) { b[14] = 9; }, nothing, [](Bytes&) {}},
        {"a program beyond the list, then picked", [](Bytes& b) { b[14] = 9; },
         [](TfmD78& f) {
             // Setting the index in code does not raise activated, which Qt keeps for choices by
             // the user, so the signal is emitted by hand to count as the operator's pick.
             f.cbav_seq->setCurrentIndex(2);
             emit f.cbav_seq->activated(2);
         },
         [](Bytes& b) { b[14] = 3; b[15] = 0; }},
        {"program select none", {}, none(&TfmD78::cbav_seq), [](Bytes& b) { b[14] = b[15] = 0xFF; }},
        {"code 3 shows no card and goes back as given", [](Bytes& b) { b[56] = 0xC8; }, nothing, [](Bytes&) {}},
        {"code 3 beside a card picked", [](Bytes& b) { b[56] = 0xC8; },
         [](TfmD78& f) { f.DrawGrid1->CellClick(1, 5); }, [](Bytes& b) { b[56] = 0xE8; }},
        {"a card picked", {}, [](TfmD78& f) { f.DrawGrid1->CellClick(1, 5); }, [](Bytes& b) { b[56] = 0x68; }},
        {"IP output off", {}, [](TfmD78& f) { f.chkenableIPOutput->setChecked(false); },
         [](Bytes& b) { b[35] = 0; }},
        {"output address in network order", {}, [](TfmD78& f) { f.edtdest_ip->SetIP(0xE0000102); },
         [](Bytes& b) { b[4] = 224; b[5] = 0; b[6] = 1; b[7] = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes block = DecoderUnits::D78ParamBlock();
        if (c.block)
            c.block(block);
        unitHolds(block);
        // All cases share one page, so this Get also has to replace whatever the edit of the case
        // before left in the controls.
        frame.btnGet->click();
        c.edit(frame);
        clearRequests();
        frame.btnSet->click();
        Bytes expected = block;
        expected[92] = expected[93] = 0;
        c.expect(expected);
        EXPECT_EQ(sent(0x12), expected);
    }
}

TEST_F(D78Test, TheHardwareTypeSetsTheVolumeRangeAndTheResolutions)
{
    struct Case {
        std::uint8_t hardware;
        int volumeMax;
        QString firstResolution;
        bool tvStandardShown;
    };
    // The order of the rows matters: type 5 brings no range or list of its own, so it must show
    // those of type 97 just before it. Placed after type 17 it would have to expect 64 and the PAL
    // list.
    const Case cases[] = {
        {17, 64, "PAL-BDGHI", false},
        {97, 25, "1080I@50", true},
        {5, 25, "1080I@50", true},  // another type leaves both as the HD unit left them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hardware);
        Bytes block = DecoderUnits::D78ParamBlock();
        block[50] = c.hardware;
        // A volume of 60 fits the range up to 64 but lies beyond 25. The range has to follow the
        // hardware type and not stretch to take the value in.
        block[54] = 60;
        unitHolds(block);
        frame.btnGet->click();
        EXPECT_EQ(frame.scbvolume->GetMax(), c.volumeMax);
        EXPECT_EQ(frame.cbresolution->itemText(0), c.firstResolution);
        EXPECT_EQ(!frame.cbtv_standard->isHidden(), c.tvStandardShown);
    }
}

TEST_F(D78Test, TheStatusShowsCardStatesGaugesAndTheTunerInUse)
{
    frame.btnGet->click();
    struct Case {
        std::uint8_t states;
        std::uint8_t tuner;
        QString cardA, cardB;
        QGroupBox* TfmD78::*enabled;
    };
    // The states byte holds two bits per card, A in bits 0-1 and B in bits 2-3: 0 is Empty, 1 Init
    // ..., 2 Unknown and 3 Init Ok. 0x0E is 11 10 in its low half, so A shows Unknown and B shows
    // Init Ok.
    const Case cases[] = {
        {0x0E, 2, "Unknown Conax", "Init Ok Irdeto", &TfmD78::gbDVBT},
        {0x00, 0, "Empty Conax", "Empty Irdeto", &TfmD78::gbDVBS},
        {0x05, 1, "Init ... Conax", "Init ... Irdeto", &TfmD78::gbDVBC},
        {0x0B, 7, "Init Ok Conax", "Unknown Irdeto", &TfmD78::gbDVBT},  // a tuner the list lacks: terrestrial
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.states);
        Bytes block = DecoderUnits::D78ParamBlock();
        block[33] = c.states;
        block[48] = c.tuner;
        block[92] = 41;
        unitHolds(block);
        frame.btnGet->click();
        EXPECT_EQ(frame.lblA_card_status->text(), c.cardA);
        EXPECT_EQ(frame.lblB_card_status->text(), c.cardB);
        EXPECT_EQ(frame.ggeSignalStrenth->value(), 41);
        // The loop also proves that the other two groups are off, since a changed tuner has to
        // disable the group that was in use before.
        for (QGroupBox* TfmD78::*group : {&TfmD78::gbDVBS, &TfmD78::gbDVBC, &TfmD78::gbDVBT})
            EXPECT_EQ((frame.*group)->isEnabled(), group == c.enabled);
    }

    // A poll without a reply, or with card names cut short, changes nothing.
    Bytes block = DecoderUnits::D78ParamBlock();
    // The last case left card A at Init Ok. State 0 would turn the label to Empty if it were
    // redrawn, so the old text below shows that the label was left alone while the gauge took the
    // new 7.
    block[33] = 0x00;
    block[92] = 7;
    unitHolds(block);
    Bytes shortInfo = DecoderUnits::D78InfoReply({"English", "Deutsch"}, "Other", "Other");
    // One missing byte at the end is enough for the whole reply to be passed over, the names
    // before it included.
    shortInfo.resize(shortInfo.size() - 1);
    unit.AnswerAlso({0x47, 0x78, 0x47}, shortInfo);
    frame.RefreshStatus();
    EXPECT_EQ(frame.ggeSignalStrenth->value(), 7);
    EXPECT_EQ(frame.lblA_card_status->text(), "Init Ok Conax") << "a short reply carries no card names";
    readFails(kD78ParamGet);
    frame.RefreshStatus();
    EXPECT_EQ(frame.ggeSignalStrenth->value(), 7);
}

TEST_F(D78Test, ResetRaisesOnlyTheCopyItSendsAndAFailedPressLeavesNothingPending)
{
    frame.btnreset->click();
    EXPECT_TRUE(requests().empty()) << "no Get yet: nothing to count up";
    frame.btnGet->click();
    {
        DialogScript dialogs;
        // The conversion fails after the press, so a counter raised in the page's own block would
        // survive it. The next plain Set would then carry 8 and look like a reset to the unit.
        frame.edtsrc_port->setText("port");
        clearRequests();
        frame.btnreset->click();
        EXPECT_EQ(dialogs.messageTexts().size(), 1) << "the conversion error";
        EXPECT_TRUE(requests().empty()) << "nothing before every control converts";
    }
    frame.edtsrc_port->setText("1234");
    clearRequests();
    frame.btnSet->click();
    EXPECT_EQ(sent(0x12)[TfmD78::kResetCounter], 7) << "the failed reset left no count behind";

    clearRequests();
    frame.btnreset->click();
    // Each button raises its own counter: 7 becomes 8 here while the search's 3 stays, and the
    // search test below turns that 3 into 4.
    EXPECT_EQ(sent(0x12)[TfmD78::kResetCounter], 8);
    EXPECT_EQ(sent(0x12)[TfmD78::kSearchCounter], 3);
    EXPECT_EQ(countOf(0x11), 2) << "the Set road ends with a Get and its status";

    // A counter of 255 wraps.
    Bytes block = DecoderUnits::D78ParamBlock();
    // The counter is one byte, so 255 + 1 = 256 goes out as 0, which still differs from the value
    // the unit holds.
    block[TfmD78::kResetCounter] = 255;
    unitHolds(block);
    frame.btnGet->click();
    clearRequests();
    frame.btnreset->click();
    EXPECT_EQ(sent(0x12)[TfmD78::kResetCounter], 0);
}

TEST_F(D78Test, SearchPollsUntilItsEndThenShowsTheGaugesAndGets)
{
    frame.btnGet->click();
    clearRequests();
    DialogScript dialogs;
    // The click returns with the search still under way, because the polls come later from the
    // event loop. That is what lets the lines below see the buttons locked and the line shown.
    frame.btnsearch->click();
    EXPECT_TRUE(frame.SearchRunning());
    EXPECT_FALSE(frame.btnsearch->isEnabled());
    EXPECT_FALSE(frame.btnreset->isEnabled());
    EXPECT_FALSE(frame.btnSet->isEnabled());
    EXPECT_FALSE(frame.shpLine->isHidden());
    ASSERT_TRUE(ProcessEventsUntil([this] { return !frame.SearchRunning(); }));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Total: 3 Program"});
    EXPECT_EQ(sent(0x12)[TfmD78::kSearchCounter], 4);
    EXPECT_EQ(countOf(0x17), 3) << "states 1, 2, then 3 ends it";
    EXPECT_TRUE(frame.btnsearch->isEnabled());
    EXPECT_TRUE(frame.btnreset->isEnabled());
    EXPECT_TRUE(frame.btnSet->isEnabled());
    EXPECT_TRUE(frame.shpLine->isHidden());
    for (TYesNoShape* shape : frame.shpSearchState)
        EXPECT_TRUE(shape->isHidden());
    const std::vector<int> sentCommands = commands();
    EXPECT_EQ(sentCommands.back(), 0x5C) << "a Get, whose last read is the identifiers, ends the search";
}

TEST_F(D78Test, ASearchAsksNothingWhileAnotherWindowsDialogIsOpenAndGoesOnOnceItCloses)
{
    frame.btnGet->click();
    clearRequests();
    DialogScript dialogs;
    frame.btnsearch->click();
    ASSERT_TRUE(frame.SearchRunning());
    {
        // A dialog of another window, as the dialog gate opens it.
        const ModalHoldScope dialogOpen;
        // The condition never holds, so events are processed for the full 100 ms. With the pauses
        // at 0 a poll would be due within that time, which is what gives the count of 0 its
        // meaning.
        ProcessEventsUntil([] { return false; }, 100);
        EXPECT_EQ(countOf(0x17), 0) << "the search's poll asked the unit under the dialog";
    }
    ASSERT_TRUE(ProcessEventsUntil([this] { return !frame.SearchRunning(); }));
    EXPECT_EQ(countOf(0x17), 3) << "the search went on once the dialog closed";
}

TEST_F(D78Test, EachSearchStateEndsOrGoesOnAsItSays)
{
    struct Case {
        const char* what;
        Bytes statusReply;  // answered to every poll
        QStringList messages;
        int polls;
    };
    // Builds an 18-byte status reply with the state in byte 3. The zero-filled rest leaves the
    // program count at 0, so a finished search reports a total of 0.
    auto status = [](std::uint8_t state) {
        Bytes reply{0x47, 0x78, 0x17, state, 0, 60, 70, 0};
        reply.resize(18, 0);
        return reply;
    };
    // States 3, 4, 254 and 255 and a reply without data end the search at the first poll. State 1
    // and an unlisted one such as 9 keep it going until the time limit, so a unit that never
    // reports an end cannot hold the page for good.
    const Case cases[] = {
        {"finished with none counted", status(3), {"Total: 0 Program"}, 1},
        {"stopped", status(4), {}, 1},
        {"nothing found", status(254), {"no program!"}, 1},
        {"no lock", status(255), {"lock failed!"}, 1},
        {"silence", kD78StatusGet, {}, 1},
        {"still searching after 15 s", status(1), {}, 14},
        {"an unknown state after 15 s", status(9), {}, 14},
    };
    frame.btnGet->click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unit.AnswerAlso(kD78StatusGet, c.statusReply);
        // Each poll reads the clock once, a second after the last.
        qint64 now = 0;
        // The page's clock is replaced by one that gains a second at each reading, so the 15 s
        // limit comes after 14 polls without real waiting. It refers to now, which lasts for this
        // round only, so runSearch has to see the search end before the round does.
        frame.searchClock = [&now] { return now += 1000; };
        clearRequests();
        DialogScript dialogs;
        runSearch();
        EXPECT_EQ(dialogs.messageTexts(), c.messages);
        EXPECT_EQ(countOf(0x17), c.polls);
        EXPECT_TRUE(frame.btnsearch->isEnabled());
        EXPECT_EQ(commands().back(), 0x5C) << "every end reads the unit again";
    }
}

TEST_F(D78Test, ASearchWhoseSetWasNotEchoedDoesNotPoll)
{
    frame.btnGet->click();
    // The lone 0 is an answer but no echo of the command, so the Set counts as failed. The page
    // must then free its buttons although no search began.
    unit.AnswerAlso({0x47, 0x78, 0x12}, {0x00});
    clearRequests();
    DialogScript dialogs;
    frame.btnsearch->click();
    EXPECT_FALSE(frame.SearchRunning());
    EXPECT_EQ(countOf(0x17), 0) << "it would report an old search";
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Setting failure"});
    EXPECT_TRUE(frame.btnsearch->isEnabled());
}

TEST_F(D78Test, ProgramListsComeInFragmentsAndHoldAtMost256Entries)
{
    std::vector<Bytes> entries;
    for (int i = 0; i < 300; ++i)
        entries.push_back(DecoderUnits::D78ProgramEntry("P" + std::to_string(i + 1)));
    Bytes block = DecoderUnits::D78ParamBlock();
    // 0x55 is 01 01 01 01, card A for four programs. The 32 bytes cover 32 * 4 = 128 programs,
    // half of what the list can hold.
    std::fill(block.begin() + 56, block.begin() + 88, std::uint8_t{0x55});  // every program card A
    unitHolds(block);
    // The handler stays with the unit, which outlives this test body, so it holds its own copy of
    // the entries.
    unit.device().onPrefix(Bytes{0x47, 0x78, 0x13}, [entries](const Bytes&) {
        auto replies = DecoderUnits::D78ListFragments(0x13, entries);
        replies.back().bytes.insert(replies.back().bytes.end(), 10, 0x20);  // a part entry, dropped
        return replies;
    });
    frame.btnGet->click();
    EXPECT_EQ(frame.DrawGrid1->ProgramCount(), 256u);
    EXPECT_EQ(frame.cbav_seq->count(), 256);
    EXPECT_EQ(frame.cbav_seq->itemText(255), "256 P256");
    // Row 127 is the 128th program and the last with bits in the block. Row 128 has none and so
    // gives no value at all, which differs from 0, a program with no card chosen.
    EXPECT_EQ(frame.DrawGrid1->CardOf(127), 1);
    EXPECT_EQ(frame.DrawGrid1->CardOf(128), std::nullopt) << "the 129th program has no code";
    // Row 200 has no place in the block, so a click there must not spill into the 32 bytes that
    // are sent.
    frame.DrawGrid1->CellClick(200, 5);
    clearRequests();
    frame.btnSet->click();
    EXPECT_EQ(Slice(sent(0x12), 56, 32), Bytes(32, 0x55)) << "programs past 128 are not sent";
}

// A program list that did not come leaves nothing of an earlier one to pick
// or click: the program and the cards go back as the unit gave them.
TEST_F(D78Test, AFailedProgramListShowsNoProgramAndSendsTheCardsAsRead)
{
    frame.btnGet->click();
    ASSERT_EQ(frame.DrawGrid1->ProgramCount(), 3u);
    Bytes block = DecoderUnits::D78ParamBlock();
    // 0x9C is 10 01 11 00: card B, card A, code 3 and no card. With byte 56 beside it, the check
    // at the end covers both programs that were shown before and programs that were not.
    block[57] = 0x9C;  // cards of programs 5-8, beyond the shown list
    unitHolds(block);
    readFails({0x47, 0x78, 0x13});
    frame.btnGet->click();
    EXPECT_EQ(frame.cbav_seq->count(), 0) << "no program of the earlier list to pick";
    EXPECT_EQ(frame.DrawGrid1->ProgramCount(), 0u) << "no card of the earlier list to click";
    // Row 1 existed before the failed read. A click there must find nothing, or a row of the old
    // list could still change the card that is sent.
    frame.DrawGrid1->CellClick(1, 4);
    EXPECT_EQ(frame.DrawGrid1->CardOf(1), std::nullopt);
    clearRequests();
    frame.btnSet->click();
    EXPECT_EQ(Slice(sent(0x12), 56, 2), Slice(block, 56, 2)) << "not code 0 for every program";
    EXPECT_EQ(Slice(sent(0x12), 14, 2), Slice(block, 14, 2)) << "the program as the unit gave it";
}

// Without the selection flags each mark shows unknown: the ones the operator
// sets go out, program by program, and the others stay as the unit has them.
TEST_F(D78Test, ProgramSelectMarksTheOperatorSetsWithoutTheFlagsGoOut)
{
    // This Get brings real flags. The failed one after it has to drop them, or marks from an older
    // read would be sent as if they were current.
    frame.btnGet->click();
    readFails(kD78FlagsGet);
    frame.btnGet->click();
    ASSERT_EQ(frame.chkbPrgSel->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame.chkbPrgSel->item(i)->checkState(), Qt::PartiallyChecked) << i;
    frame.chkbPrgSel->item(1)->setCheckState(Qt::Checked);
    frame.chkbPrgSel->item(2)->setCheckState(Qt::Unchecked);
    clearRequests();
    frame.btnSet->click();
    // Rows count from 0 and programs from 1, so row 1 is program 2. Program 1 appears in neither
    // list because its mark was not set.
    EXPECT_EQ(selects(0x25), std::vector<int>{2});
    EXPECT_EQ(selects(0x26), std::vector<int>{3});
}

// A flag byte the box can show goes back as it came; one it cannot (2, FF)
// shows partly checked and stays as the unit has it until the operator sets
// the box.
TEST_F(D78Test, AnUntouchedSetSendsOnlyTheFlagsTheMarksCanShow)
{
    struct Case {
        const char* what;
        Bytes flags;  // programs 1 to 3
        std::vector<Qt::CheckState> shown;
        std::vector<std::pair<int, Qt::CheckState>> set;  // by the operator: {row, mark}
        std::vector<int> selected, unselected;
    };
    // Only the exact bytes 1 and 0 have a mark; 0x10 and 0x80 would be mistaken for on by a test
    // for non-zero. A program without a clear mark appears in neither list, so {2, 0, FF} sends
    // nothing but a deselect of program 2. In the last case the operator's marks settle programs 1
    // and 3.
    const Case cases[] = {
        {"on and off", {1, 0, 1}, {Qt::Checked, Qt::Unchecked, Qt::Checked}, {}, {1, 3}, {2}},
        {"2 and FF", {2, 0, 0xFF}, {Qt::PartiallyChecked, Qt::Unchecked, Qt::PartiallyChecked}, {}, {}, {2}},
        {"0x10 and 0x80", {0x10, 1, 0x80}, {Qt::PartiallyChecked, Qt::Checked, Qt::PartiallyChecked}, {}, {2}, {}},
        {"2 and FF set by the operator", {2, 0, 0xFF}, {Qt::Unchecked, Qt::Unchecked, Qt::Checked},
         {{0, Qt::Unchecked}, {2, Qt::Checked}}, {3}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unit.AnswerAlso(kD78FlagsGet, Join({0x47, 0x78, 0x27, 0x01, 3}, c.flags));
        frame.btnGet->click();
        ASSERT_EQ(frame.chkbPrgSel->count(), 3);
        // The marks are set after the Get, because it shows the unit's flags anew and would undo
        // earlier ones.
        for (const auto& [row, mark] : c.set)
            frame.chkbPrgSel->item(row)->setCheckState(mark);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(frame.chkbPrgSel->item(i)->checkState(), c.shown[static_cast<std::size_t>(i)]) << i;
        clearRequests();
        frame.btnSet->click();
        EXPECT_EQ(selects(0x25), c.selected);
        EXPECT_EQ(selects(0x26), c.unselected);
    }
}

TEST_F(D78Test, TheCardGridChoosesOnlyByARealClickOnACardColumn)
{
    frame.btnGet->click();
    struct Case {
        const char* what;
        int row, column;
        std::optional<int> card;  // of program 3 after the click
    };
    // The cases run on from one another, with program 3 starting on card B. Column 3 takes the
    // card away, 4 gives card A and 5 card B, and a click on the cell already chosen keeps it
    // instead of toggling it. The 0 of the last case is what the case before it left.
    const Case cases[] = {
        {"name column", 2, 2, 2},
        {"index column", 2, 0, 2},
        {"the checked cell", 2, 5, 2},
        {"card A", 2, 4, 1},
        {"unselect", 2, 3, 0},
        {"a row past the list", 3, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame.DrawGrid1->CellClick(c.row, c.column);
        EXPECT_EQ(frame.DrawGrid1->CardOf(2), c.card);
    }
    EXPECT_EQ(frame.DrawGrid1->CardOf(3), std::nullopt);

    // The wheel scrolls; the next click still chooses.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // The event goes to the viewport, where a Qt scroll area takes its wheel input. Its angle of
    // -120 is one notch in eighths of a degree.
    QApplication::sendEvent(frame.DrawGrid1->viewport(), &wheel);
    EXPECT_EQ(frame.DrawGrid1->CardOf(2), 0) << "the wheel chose nothing";
    frame.DrawGrid1->CellClick(2, 5);
    EXPECT_EQ(frame.DrawGrid1->CardOf(2), 2) << "no click is swallowed";
}

TEST_F(D78Test, ProgramSelectSendsItsFlagsOnlyFromAWholeEchoedRead)
{
    struct Case {
        const char* what;
        std::optional<Bytes> flagsReply;  // nullopt: the unit's own; empty: no reply at all
        bool sendsFlags;
    };
    const Case cases[] = {
        {"the unit's flags", std::nullopt, true},
        {"no reply", Bytes{}, false},
        {"no echo", Bytes{0x00}, false},
        {"fewer flags than programs", Bytes{0x47, 0x78, 0x27, 0x01, 2, 1, 0}, false},
        {"another command's echo", Bytes{0x47, 0x78, 0x28, 0x01, 3, 1, 0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a unit, a selection and a page of its own, so neither flags read earlier
        // nor a reply set for another case can blur the result.
        HeadEndUnit own(DecoderUnits::D78());
        SelectionDouble ownSelection;
        ownSelection.selectUnit(TfmD78::kTreeKind, own.ip(), own.port());
        TfmD78 f(nullptr);
        f.SetAddress(own.ip(), own.port());
        f.LoadCaptions();
        // An empty reply in the table stands for silence: the handler returns no reply, so the
        // read can end only by its timeout. The other replies come at once and need no shorter
        // wait.
        if (c.flagsReply && c.flagsReply->empty()) {
            own.device().onPrefix(kD78FlagsGet, [](const Bytes&) { return std::vector<FakeDevice::Reply>{}; });
            f.waits.itemMs = 100;  // a silent unit's wait, kept short
        } else if (c.flagsReply) {
            own.AnswerAlso(kD78FlagsGet, *c.flagsReply);
        }
        f.btnGet->click();
        EXPECT_EQ(f.SelectFlagsKnown(), c.sendsFlags);
        if (!c.sendsFlags) {
            for (int i = 0; i < f.chkbPrgSel->count(); ++i)
                EXPECT_EQ(f.chkbPrgSel->item(i)->checkState(), Qt::PartiallyChecked) << "unknown";
        }
        own.device().clearReceived();
        f.btnSet->click();
        int flagWrites = 0;
        bool outputSent = false;
        for (const auto& r : own.device().received()) {
            // A flag write is 6 bytes long and the output settings are 3 + 12 = 15. The settings
            // must go out even where the flags are held back.
            flagWrites += r.bytes.size() == 6 && (r.bytes[2] == 0x25 || r.bytes[2] == 0x26);
            outputSent = outputSent || (r.bytes.size() == 15 && r.bytes[2] == 0x1B);
        }
        EXPECT_EQ(flagWrites, c.sendsFlags ? 3 : 0) << "a missing reply would deselect every program";
        EXPECT_TRUE(outputSent);
        // The fixture removes only its own unit, so this one has to be taken out here.
        GetDevMange().Remove(own.ip(), TfmD78::kTreeKind);
    }
}

TEST_F(D78Test, ProgramSelectSendsAtMost255ProgramNumbers)
{
    std::vector<Bytes> entries(256, DecoderUnits::D78ProgramEntry("X"));
    unit.device().onPrefix(Bytes{0x47, 0x78, 0x37},
                           [entries](const Bytes&) { return DecoderUnits::D78ListFragments(0x37, entries); });
    // The count is one byte and 256 does not fit into it, so it reads 0 while all 256 flags still
    // follow. They are 0 and show as unchecked, which is why the numbers are looked for among the
    // deselects.
    Bytes flags{0x47, 0x78, 0x27, 0x01, 0x00};
    flags.resize(5 + 256, 0);
    unit.AnswerAlso(kD78FlagsGet, flags);
    frame.btnGet->click();
    ASSERT_EQ(frame.chkbPrgSel->count(), 256);
    clearRequests();
    frame.btnSet->click();
    const std::vector<int> numbers = selects(0x26);
    ASSERT_EQ(numbers.size(), 255u) << "the 256th has no one-byte number";
    EXPECT_EQ(numbers.front(), 1);
    EXPECT_EQ(numbers.back(), 255);
}

TEST_F(D78Test, ABitrateThatIsNoNumberStopsTheSetBeforeAnythingIsSent)
{
    frame.btnGet->click();
    // The bitrate belongs to 0x1B, the last block a Set writes. An empty request list therefore
    // shows that the controls are converted before the first datagram and not block by block.
    frame.edtOutputBitrate->setText("fast");
    clearRequests();
    DialogScript dialogs;
    frame.btnSet->click();
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(requests().empty());
}

TEST_F(D78Test, ProgramSelectPageWritesTheOutputSettingsAndParseReadsItAgain)
{
    frame.btnGet->click();
    frame.rbPassthrough->click();
    EXPECT_FALSE(frame.chkbPrgSel->isEnabled()) << "passthrough takes every program";
    // 40.0015 Mbit/s is 40001.5 kbit/s, which goes out as 40001; rounding would give 40002.
    frame.edtOutputBitrate->setText("40.0015");
    frame.chkbPrgSel->item(1)->setCheckState(Qt::Checked);
    clearRequests();
    frame.btnSet->click();
    EXPECT_EQ(sent(0x1B), Join(Le32({40001, 1}), {10, 1, 2, 3})) << "kbit/s cut toward zero, passthrough 1";
    // The marks are still sent in passthrough. Disabling the list keeps the operator out of it but
    // does not withdraw what is marked.
    EXPECT_EQ(selects(0x25), (std::vector<int>{1, 2, 3}));

    // The passthrough flag is the low byte alone.
    Bytes settings = DecoderUnits::D78OutputSettings();
    // The word 01 01 00 00 is 257, so a page that compared all four bytes with 1 would miss the
    // passthrough.
    settings[4] = 0x01;
    settings[5] = 0x01;
    unit.AnswerAlso({0x47, 0x78, 0x1A}, Join({0x47, 0x78, 0x1A}, settings));
    clearRequests();
    frame.btnParse->click();
    // Parse sends 0x21 first and then repeats just the three reads of Program Select, without the
    // blocks and ISDB items that a Get asks for.
    EXPECT_EQ(commands(), (std::vector<int>{0x21, 0x37, 0x27, 0x1A}));
    EXPECT_TRUE(frame.rbPassthrough->isChecked());
}

TEST_F(D78Test, AnUntouchedSetSendsThePassthroughWordAsTheUnitGaveIt)
{
    for (const Bytes& mode : {Bytes{1, 0, 0, 0}, Bytes{0, 0, 0, 0}})
        expectModeWordBack(mode);
}

// A word other than 1 or 0 goes back whole while no button was clicked.
TEST_F(D78Test, AnUntouchedSetSendsAPassthroughWordNeitherButtonStandsForAsGiven)
{
    // {1, 1, 0, 0} is the delicate one: its low byte shows passthrough, yet a plain 1 written for
    // that button would change the word from 257.
    for (const Bytes& mode : {Bytes{2, 0, 0, 0}, Bytes{1, 1, 0, 0}, Bytes{0xFF, 0xFF, 0xFF, 0xFF}})
        expectModeWordBack(mode);
}

TEST_F(D78Test, AnotherUnitsProgramsAreNeitherShownNorSent)
{
    frame.btnGet->click();
    HeadEndUnit other(DecoderUnits::D78());
    frame.SetAddress(other.ip(), other.port());
    // After the switch the list offers bare numbers, so 1 in place of 1 News proves that the name
    // is gone.
    EXPECT_EQ(frame.cbav_seq->itemText(0), "1") << "no program name of the first unit";
    EXPECT_EQ(frame.DrawGrid1->ProgramCount(), 0u);
    EXPECT_EQ(frame.chkbPrgSel->count(), 0);
    EXPECT_FALSE(frame.SelectFlagsKnown());
    EXPECT_FALSE(frame.btnSet->isEnabled());
}

namespace {

// What the page shows of its unit, beside the blocks' controls.
QStringList D78ShownOfUnit(TfmD78& frame)
{
    // Puts the values into one list in a fixed order, so that two pages can be compared place by
    // place.
    QStringList shown;
    for (int row = 0; row < frame.DrawGrid1->rowCount(); ++row)
        shown << frame.DrawGrid1->item(row, 0)->text() + ' ' + frame.DrawGrid1->item(row, 2)->text();
    for (int i = 0; i < frame.cbaudioSelect->count(); ++i)
        shown << frame.cbaudioSelect->itemText(i);
    for (QLineEdit* edit : frame.tabIsdbParams->intervals)
        shown << edit->text();
    for (QLineEdit* edit : {frame.gbIsdbIdentifiers->edtOriginal_network_id,
                            frame.gbIsdbIdentifiers->edtTransport_stream_id, frame.edthardwareType,
                            frame.edttunerType, frame.edtprg_cnt})
        shown << edit->text();
    for (QProgressBar* gauge : {frame.ggeSignalStrenth, frame.ggeSignalQuality})
        shown << QString::number(gauge->value());
    shown << frame.lblA_card_status->text() << frame.lblB_card_status->text();
    const TfmD78Nit& nit = *frame.fmD78Nit1;
    shown << QString::number(nit.lvNit->topLevelItemCount()) << nit.edtVersion_number->text()
          << nit.edtNetwork_id->text() << nit.edtNetworkName->text()
          << QString::number(nit.chkNit_enable->checkState());
    return shown;
}

}  // namespace

TEST_F(D78Test, AnotherUnitShowsNoneOfTheLastUnitsValuesAndGetsNoneOfThemWritten)
{
    // What a unit that never answered shows.
    HeadEndUnit silent(DecoderUnits::D78());
    // A new page on a silent unit gives the blank state to measure against, so the test need not
    // spell out what each control shows before a read.
    silent.SetSilent(true);
    TfmD78 fresh{nullptr};
    fresh.SetAddress(silent.ip(), silent.port());
    fresh.LoadCaptions();
    const QStringList blank = D78ShownOfUnit(fresh);

    frame.btnGet->click();
    frame.fmD78Nit1->btnNit1Get->click();
    const QStringList read = D78ShownOfUnit(frame);
    // These values prove that the page was filled. Had it been blank from the start, the
    // comparison further down would pass without showing anything.
    for (const char* value : {"1 News", "3 Sports HD", "2 Deutsch", "50", "1234", "ABCD", "HD", "Init Ok Conax"})
        EXPECT_TRUE(read.contains(value)) << value;
    // Only a change of unit may blank the page; setting the same address again must not throw away
    // what was read.
    frame.SetAddress(unit.ip(), unit.port());
    EXPECT_EQ(D78ShownOfUnit(frame), read) << "the same unit again blanks nothing";

    selection.selectUnit(TfmD78::kTreeKind, silent.ip(), silent.port());
    frame.SetAddress(silent.ip(), silent.port());
    const QStringList after = D78ShownOfUnit(frame);
    // Grid rows and audio tracks vary in number and would shift the places behind them, so the
    // lengths must agree before the pairs are compared.
    ASSERT_EQ(after.size(), blank.size());
    for (qsizetype i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], blank[i]) << "shown value " << i << " was \"" << read[i].toStdString() << "\"";
    EXPECT_EQ(frame.cbav_seq->currentIndex(), -1);

    // Nothing the page holds may reach the unit before it is read.
    EXPECT_FALSE(frame.btnSet->isEnabled());
    EXPECT_FALSE(frame.fmD78Nit1->btnNit1Set->isEnabled());
    // Both buttons send the block with a raised counter. Without a read of the new unit they would
    // write the last unit's values into it.
    frame.btnreset->click();
    frame.btnsearch->click();
    EXPECT_TRUE(silent.device().received().empty());
    GetDevMange().Remove(silent.ip(), TfmD78::kTreeKind);
}

TEST_F(D78Test, AValueTheListsDoNotOfferShowsUnknownAndGoesBackAsTheUnitGaveIt)
{
    for (const OfferedValueCase& c : kValuesNoItemOffers) {
        SCOPED_TRACE(c.Trace());
        const Bytes read = DecoderUnits::D78ParamBlock();
        const Bytes odd = c.Into(read);
        // The odd value can arrive in two ways. In a fromPoll case the Get reads the normal block
        // and the status refresh brings the odd one; in the others the Get itself reads it.
        unitHolds(c.fromPoll ? read : odd);
        frame.btnGet->click();
        if (c.fromPoll) {
            unitHolds(odd);
            frame.RefreshStatus();
        }
        c.ExpectShownUnknown(frame);

        clearRequests();
        frame.btnSet->click();
        // The whole block is compared, so a change to a neighbouring byte fails the case as well.
        EXPECT_EQ(sent(0x12), c.SentBack(read));
        unitHolds(read);
    }
}
