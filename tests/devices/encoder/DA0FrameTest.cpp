/*
 * Drives the TfmDA0 screen against an emulated unit and checks both sides: what the controls show
 * and which bytes the unit received. The shared fixture points the screen at the unit, shortens
 * the waits and filters the unit's log of requests. A typical test scripts a reply, clicks a
 * button, then compares the logged requests, which start with 47 A0 and a command byte, with the
 * expected ones. Get has to succeed before Set, Reset or Search has blocks to send, so most tests
 * press it first. Later tests cover the status chart, the PID pass lists and the program trees.
 */
#include "OfferedValueCases.h"
#include "devices/encoder/TfmDA0.h"

#include "SptsEncoderFixture.h"
#include "core/ProgramListCodecs.h"
#include "core/TransparentTransmitEntry.h"
#include "devices/encoder/DA0MuxPage.h"
#include "editors/TransparentTransmitDialogs.h"
#include "editors/TransparentTransmitList.h"
#include "frames/ItemListBinding.h"
#include "platform/Colors.h"
#include "support/qt/FramePoll.h"
#include "support/emulator/TranscoderUnitDA0.h"
#include "support/emulator/TransmuxUnits.h"
#include "support/qt/DialogScript.h"
#include "widgets/LineChart.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"
#include "widgets/TreeHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

using namespace vek;
using namespace vek::test;

namespace {

// A read request is these three bytes alone. The reply repeats them ahead of the block, so the
// same constant serves both as the request to match and as the start of a scripted reply.
const Bytes kDA0ParamGet{0x47, 0xA0, 0x11};
const Bytes kDA0RateGet{0x47, 0xA0, 0x4D};
const Bytes kDA0NetGet{0x47, 0xA0, 0x1A};

QString DA0Dotted(const TIPEdit* edit)
{
    return QStringLiteral("%1.%2.%3.%4").arg(edit->GetField(0)).arg(edit->GetField(1)).arg(edit->GetField(2)).arg(
        edit->GetField(3));
}

// Fills the fields one by one in the same order DA0Dotted reads them, so {172, 16, 0, 9} stands
// for 172.16.0.9.
void DA0SetDotted(TIPEdit* edit, std::array<int, 4> fields)
{
    for (int i = 0; i < 4; ++i)
        edit->SetField(i, fields[static_cast<std::size_t>(i)]);
}

// Holds one emulated unit and one screen already addressed to it, and gives the tests helpers that
// script replies and query the unit's request log. The helpers work from that log, so a test that
// cares only about one press calls clearRequests() just before it.
class DA0Test : public ::testing::Test {
protected:
    // Prepares the screen without reading anything from the unit: a test that needs values on show
    // has to press Get itself.
    DA0Test()
    {
        selection.selectUnit(TfmDA0::kType, unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        // The three blocks each have their own get and set timeout, so all six are set here; a
        // block added to the screen would need its place in this list.
        for (BlockBinding* block : {&frame.Param(), &frame.Rate(), &frame.Net()}) {
            block->Exchange().getTimeoutMs = kAnsweredWaitMs;
            block->Exchange().setTimeoutMs = kAnsweredWaitMs;
        }
        frame.statusTimeoutMs = kAnsweredWaitMs;
        frame.listTimeoutMs = kAnsweredWaitMs;
        frame.audioNamesTimeoutMs = kAnsweredWaitMs;
        // The two search pauses drop to zero, so a search runs through its polls without idle
        // time, while the poll timeout stays long enough for an answer.
        frame.searchPauseMs = 0;
        frame.searchPollTimeoutMs = kAnsweredWaitMs;
        frame.searchTotalPauseMs = 0;
        mux().channelReadTimeoutMs = kAnsweredWaitMs;
        mux().rescanTimeoutMs = kAnsweredWaitMs;
        mux().switchTimeoutMs = kAnsweredWaitMs;
        // The rescan progress is polled every millisecond, so a test that follows a rescan job
        // does not wait between polls.
        mux().progressPollMs = 1;
    }
    // The device manager is reached through a global accessor and outlives the fixture, so the
    // entry under this unit's address and type is removed here and cannot carry over into the next
    // test.
    ~DA0Test() override { GetDevMange().Remove(unit.ip(), TfmDA0::kType); }

    DA0MuxPage& mux() { return *frame.Mux(); }
    // The unit answers this read with its echo alone: a failed read, at once.
    void readFails(const Bytes& request) { unit.AnswerAlso(request, request); }
    // Scripts a good read: the reply is the request's bytes followed by the block, the shape that
    // readFails leaves without its block.
    void unitHolds(const Bytes& request, const Bytes& block) { unit.AnswerAlso(request, Join(request, block)); }

    // Returns the received datagrams that start with 47 A0 and have a command byte, in order of
    // arrival. Callers may index byte 2 without a check because shorter datagrams are dropped
    // here.
    std::vector<Bytes> requests()
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (r.bytes.size() >= 3 && r.bytes[0] == 0x47 && r.bytes[1] == 0xA0)
                out.push_back(r.bytes);
        return out;
    }
    // Reduces the log to its command bytes, so that a test can compare a whole sequence, order and
    // repeats included.
    std::vector<int> commands()
    {
        std::vector<int> out;
        for (const Bytes& r : requests())
            out.push_back(r[2]);
        return out;
    }
    // The latest request behind 47 A0 cmd, whole.
    Bytes lastOf(std::uint8_t cmd)
    {
        // Each match overwrites the one before, so the latest remains; with no match the result
        // stays empty, which tests use to show that a command was not sent.
        Bytes out;
        for (const Bytes& r : requests())
            if (r[2] == cmd)
                out = r;
        return out;
    }
    // The block sent behind 47 A0 cmd, the latest one.
    Bytes sent(std::uint8_t cmd)
    {
        // Drops the three header bytes. An empty result means that nothing was sent, or that the
        // request had no block behind its header.
        const Bytes r = lastOf(cmd);
        return r.empty() ? r : Bytes(r.begin() + 3, r.end());
    }
    void clearRequests() { unit.device().clearReceived(); }
    // An answered request after datagrams that await nothing: the unit has
    // taken them all once it answers.
    void barrier() { PollOnce(frame); }
    // The channels of the PID pass writes received.
    std::vector<int> pidPassWrites()
    {
        // Byte 3 of a 4A write is its input channel. The list keeps the order of sending, so it
        // shows both which channels went out and in what order.
        std::vector<int> channels;
        for (const Bytes& r : requests())
            if (r[2] == 0x4A)
                channels.push_back(r[3]);
        return channels;
    }

    QStringList childTexts(QTreeWidget* tree, int channel)
    {
        // A channel without a node gives an empty list, just like a node without children; a test
        // that must tell them apart looks at the node itself.
        QStringList out;
        if (QTreeWidgetItem* node = GetChannelNode(tree, channel))
            for (int i = 0; i < node->childCount(); ++i)
                out << node->child(i)->text(0);
        return out;
    }
    QStringList rowTexts(int row)
    {
        // Reads the four columns: input channel, output, old PID and new PID. A row that does not
        // exist gives an empty list instead of a crash, so the comparison fails with a readable
        // message.
        QStringList out;
        QTreeWidgetItem* item = frame.fmTransparentTransmit->lvTransparentTransmit->topLevelItem(row);
        for (int c = 0; item && c < 4; ++c)
            out << item->text(c);
        return out;
    }

    // Members are built in this order and destroyed in reverse: the unit exists before the screen
    // is given its address and is still there while the screen is torn down.
    HeadEndUnit unit{TranscoderUnits::DA0()};
    SelectionDouble selection;
    TfmDA0 frame{nullptr};
};

}  // namespace

TEST_F(DA0Test, GetShowsTheThreeBlocksAndAnUnchangedSetSendsThemBackThenReads)
{
    // Set stays disabled until a Get has succeeded, so values that never came from the unit cannot
    // be written to it.
    EXPECT_FALSE(frame.btnSet->isEnabled());
    EXPECT_EQ(frame.cbresolution->count(), 0) << "empty until a hardware type is read";
    frame.btnGet->click();
    // The order matters as well as the set: the two blocks Get depends on, 11 and 4D, come first,
    // and the network block 1A comes last.
    EXPECT_EQ(commands(), (std::vector<int>{0x11, 0x4D, 0x47, 0x13, 0x1A}));
    EXPECT_EQ(frame.edtsrc_port->text(), "1234");
    EXPECT_EQ(frame.edtdest_port->text(), "5000");
    EXPECT_TRUE(frame.chkenableIPOutput->isChecked());
    EXPECT_TRUE(frame.edtdest_port->isEnabled());
    EXPECT_EQ(frame.cbsrc_interface->currentText(), "ASI2");
    EXPECT_EQ(frame.cbresolution->count(), 7);
    EXPECT_EQ(frame.cbresolution->itemText(6), "480p");
    EXPECT_EQ(frame.cbresolution->currentText(), "576I");
    EXPECT_EQ(frame.cbAudioESMode->currentText(), "left Channel");
    // The count is asserted before the entries are read, since the checks below make sense only
    // with both tracks in the list.
    ASSERT_EQ(frame.cbaudioSelect->count(), 2) << "two tracks in bits 7-4";
    EXPECT_EQ(frame.cbaudioSelect->itemText(0), "1 English");
    EXPECT_EQ(frame.cbaudioSelect->currentText(), "2 Francais");
    EXPECT_EQ(frame.scbvolume->GetPosition(), 20);
    ASSERT_EQ(frame.cbav_seq->count(), 3);
    EXPECT_EQ(frame.cbav_seq->currentText(), "1") << "program 2 has no name: its zero-based index";
    EXPECT_EQ(frame.rgBitrateCtrlMode->itemIndex(), 1);
    EXPECT_EQ(frame.scbVideo_stream->GetPosition(), 6000);
    EXPECT_EQ(frame.cbAudioBitRate->currentText(), "128Kbps");
    EXPECT_EQ(frame.edtOutputBitrate->text(), "38.5");
    // Identifiers are shown in hexadecimal without prefix or leading zeros, while an edit may
    // carry the prefix, as the "0x1FFF" case of the next Set test shows.
    EXPECT_EQ(frame.edtTransport_stream_id->text(), "2A");
    EXPECT_EQ(frame.edtOriginal_network_id->text(), "1F0");
    EXPECT_EQ(DA0Dotted(frame.edtservice_ip), "10.0.0.5");
    EXPECT_EQ(DA0Dotted(frame.edtGateway), "10.0.0.1");
    EXPECT_TRUE(frame.btnSet->isEnabled());

    clearRequests();
    frame.btnSet->click();
    // Set writes the network block first, then the parameters and the rates, and ends with the
    // full Get sequence, so the screen shows what the unit holds afterwards.
    EXPECT_EQ(commands(), (std::vector<int>{0x1B, 0x12, 0x4C, 0x11, 0x4D, 0x47, 0x13, 0x1A}));
    EXPECT_EQ(sent(0x12), TranscoderUnits::DA0ParamBlock()) << "every byte goes back as read";
    EXPECT_EQ(sent(0x4C), TranscoderUnits::DA0RateBlock());
    EXPECT_EQ(sent(0x1B), TranscoderUnits::DA0NetBlock()) << "bytes 4-7 are the unit's";
}

// The output rows follow the IP output switch as read; another unit, whose
// switch shows nothing yet, does not offer them, as a page that read nothing.
TEST_F(DA0Test, AnotherUnitDoesNotOfferTheLastUnitsOutputRows)
{
    // The rows are looked up by object name, labels and panels included, so renaming one of these
    // widgets breaks this test.
    const char* const rows[] = {"lbldest_ip", "lbldest_port", "edtdest_port", "pnldest_ip"};
    frame.btnGet->click();
    ASSERT_TRUE(frame.chkenableIPOutput->isChecked());
    // The rows have to be enabled first; otherwise the check after the change of address would
    // pass without showing anything.
    for (const char* name : rows)
        ASSERT_TRUE(frame.findChild<QWidget*>(name)->isEnabled()) << name;
    // This device has no scripted replies, so nothing read from it can set the rows: their state
    // comes from the change of address alone.
    FakeDevice silent("127.0.0.3");
    frame.SetAddress(silent.ip(), silent.port());
    for (const char* name : rows)
        EXPECT_FALSE(frame.findChild<QWidget*>(name)->isEnabled()) << name;
}

// Each case changes one control after a fresh Get and checks only the bytes that control owns. The
// case gives the write command, the offset in the block behind the three header bytes, and the
// expected bytes.
TEST_F(DA0Test, SetWritesEachControlIntoItsBitsOnly)
{
    // The length of the expected bytes also sets how much of the block is compared, so a case can
    // check one byte or a whole 32-bit value.
    struct Case {
        const char* what;
        std::function<void(TfmDA0&)> edit;
        std::uint8_t cmd;
        std::size_t offset;
        Bytes expected;
    };
    // Worked values: ES mode index 2 goes into the upper half of byte 33 and the unit's lower half
    // 3 stays, giving 0x23; index -1 gives 0xF3. Track index 0 with a count of 2 gives 0x20.
    // Program index 2 is sent as number 3, low byte first. An output bitrate of 12.345 is sent as
    // 12345, bytes 39 30 00 00.
    const Case cases[] = {
        {"ES mode in bits 7-4, the unit's bits 3-0 kept", [](TfmDA0& f) { f.cbAudioESMode->setCurrentIndex(2); },
         0x12, 33, {0x23}},
        {"no ES mode is 0xF", [](TfmDA0& f) { f.cbAudioESMode->setCurrentIndex(-1); }, 0x12, 33, {0xF3}},
        {"a track keeps the track count", [](TfmDA0& f) { f.cbaudioSelect->setCurrentIndex(0); }, 0x12, 55, {0x20}},
        {"no track makes the whole byte 0xFF", [](TfmDA0& f) { f.cbaudioSelect->setCurrentIndex(-1); }, 0x12, 55,
         {0xFF}},
        {"the selected program", [](TfmDA0& f) { f.cbav_seq->setCurrentIndex(2); }, 0x12, 14, {0x03, 0x00}},
        {"addresses in network order", [](TfmDA0& f) { DA0SetDotted(f.edtsrc_ip, {172, 16, 0, 9}); }, 0x12, 0,
         {172, 16, 0, 9}},
        {"no bitrate mode is every bit", [](TfmDA0& f) { f.rgBitrateCtrlMode->setItemIndex(-1); }, 0x4C, 0,
         {0xFF, 0xFF, 0xFF, 0xFF}},
        {"no audio bitrate is every bit", [](TfmDA0& f) { f.cbAudioBitRate->setCurrentIndex(-1); }, 0x4C, 8,
         {0xFF, 0xFF, 0xFF, 0xFF}},
        {"output bitrate in kbit/s, exact", [](TfmDA0& f) { f.edtOutputBitrate->setText("12.345"); }, 0x1B, 0,
         Le32({12345})},
        {"identifiers in hexadecimal", [](TfmDA0& f) { f.edtTransport_stream_id->setText("0x1FFF"); }, 0x1B, 12,
         {0xFF, 0x1F}},
        {"mask in network order", [](TfmDA0& f) { DA0SetDotted(f.edtMask, {255, 255, 0, 0}); }, 0x1B, 16,
         {255, 255, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The unit keeps what earlier cases wrote, so this Get starts from their result. That does
        // no harm: a case expects only bits it sets itself or bits that no earlier case changed.
        frame.btnGet->click();
        c.edit(frame);
        // Without this, a Set that sent nothing could still pass on a block left in the log by an
        // earlier case.
        clearRequests();
        frame.btnSet->click();
        EXPECT_EQ(Slice(sent(c.cmd), c.offset, c.expected.size()), c.expected);
    }
}

// The unit's list has three programs, numbered from 1: a selection it lacks
// shows unknown and goes back as read until the operator picks a program.
TEST_F(DA0Test, AProgramTheListLacksShowsUnknownAndGoesBackAsRead)
{
    // The loop variable hides the fixture's member of the same name; inside this loop it means the
    // two program bytes, low byte first.
    for (const Bytes& selection : {B({0, 0}), B({200, 0}), B({0xFF, 0xFF})}) {
        SCOPED_TRACE(int(selection[0]));
        Bytes block = TranscoderUnits::DA0ParamBlock();
        // Bytes 14 and 15 of the parameter block hold the selected program, the same place the Set
        // test checks with its program case.
        std::copy(selection.begin(), selection.end(), block.begin() + 14);
        unitHolds(kDA0ParamGet, block);
        frame.btnGet->click();
        ASSERT_EQ(frame.cbav_seq->count(), 3);
        // With no entry selected, the placeholder is what the operator sees; the three listed
        // programs remain available to pick.
        EXPECT_EQ(frame.cbav_seq->currentIndex(), -1);
        EXPECT_EQ(frame.cbav_seq->placeholderText(), "unknown");
        clearRequests();
        frame.btnSet->click();
        EXPECT_EQ(Slice(sent(0x12), 14, 2), selection);

        // The Set above ended with a read that returned the scripted block again, so the control
        // is back at unknown here and the pick starts from there. Index 0 is sent as program 1.
        frame.cbav_seq->setCurrentIndex(0);
        clearRequests();
        frame.btnSet->click();
        EXPECT_EQ(Slice(sent(0x12), 14, 2), B({1, 0})) << "the operator's pick";
    }
}

// Each case uses a unit and a screen of its own, so no block read in an earlier case can make Set
// available.
TEST_F(DA0Test, GetShowsNothingAndSetSendsNothingUnlessBothBlocksCame)
{
    for (const Bytes& failing : {kDA0ParamGet, kDA0RateGet}) {
        SCOPED_TRACE(int(failing[2]));
        HeadEndUnit lone(TranscoderUnits::DA0());
        SelectionDouble own;
        own.selectUnit(TfmDA0::kType, lone.ip(), lone.port());
        TfmDA0 f(nullptr);
        f.SetAddress(lone.ip(), lone.port());
        f.LoadCaptions();
        // Only the chosen read fails, with a bare echo; the other block is answered normally. That
        // shows one good block is not enough.
        lone.AnswerAlso(failing, failing);
        // A value typed beforehand reveals a partial update: if Get showed the block that did
        // arrive, the 999 could be replaced.
        f.edtsrc_port->setText("999");
        DialogScript dialogs;
        f.btnGet->click();
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
        EXPECT_EQ(f.edtsrc_port->text(), "999") << "nothing is shown";
        EXPECT_EQ(f.cbresolution->count(), 0);
        EXPECT_FALSE(f.btnSet->isEnabled());
        // Reset also needs a parameter block that was read. The log is checked after this press,
        // so it proves that neither Get nor Reset went on to any other command.
        f.btnreset->click();
        for (const auto& r : lone.device().received())
            EXPECT_TRUE(r.bytes.size() >= 3 && (r.bytes[2] == 0x11 || r.bytes[2] == 0x4D))
                << "sent 47 A0 " << int(r.bytes[2]);
        // The fixture's destructor removes only its own unit, so a test that makes another one
        // removes that entry itself.
        GetDevMange().Remove(lone.ip(), TfmDA0::kType);
    }
}

// The network block is optional for Get: when its read fails, Set is still enabled but leaves out
// 1B, so the unit's addresses are not overwritten with values that were never read.
TEST_F(DA0Test, ANetworkBlockNeverReadIsNeverWritten)
{
    readFails(kDA0NetGet);
    // The output bitrate belongs to the network block, so the 7 has to survive a Get in which that
    // block did not come.
    frame.edtOutputBitrate->setText("7");
    frame.btnGet->click();
    EXPECT_EQ(frame.edtOutputBitrate->text(), "7") << "its controls keep their values";
    clearRequests();
    frame.btnSet->click();
    EXPECT_TRUE(sent(0x1B).empty());
    EXPECT_FALSE(sent(0x12).empty());
    EXPECT_FALSE(sent(0x4C).empty());
}

TEST_F(DA0Test, ResetAndSearchRaiseTheirCounterOnlyInTheCopyTheySend)
{
    // The unit keeps what it was sent; an echo-only reply to the read after
    // makes the kept block the one read before the press.
    struct Case {
        // The button is a pointer to member, so one loop can press the matching button on
        // whichever screen the case creates.
        const char* what;
        QPushButton* TfmDA0::*button;
        std::size_t counter;
        std::uint8_t raised;
    };
    const Case cases[] = {
        {"reset", &TfmDA0::btnreset, TfmDA0::kResetCounter, 8},
        {"search", &TfmDA0::btnsearch, TfmDA0::kSearchCounter, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadEndUnit lone(TranscoderUnits::DA0());
        SelectionDouble own;
        own.selectUnit(TfmDA0::kType, lone.ip(), lone.port());
        TfmDA0 f(nullptr);
        f.SetAddress(lone.ip(), lone.port());
        f.LoadCaptions();
        f.searchPauseMs = 0;
        f.searchPollTimeoutMs = kAnsweredWaitMs;
        f.searchTotalPauseMs = 0;
        f.btnGet->click();
        // This is scripted after the Get, so the first read succeeds and the later ones fail. The
        // kept block can then change only if the press itself alters it.
        lone.AnswerAlso(kDA0ParamGet, kDA0ParamGet);
        DialogScript dialogs;
        (f.*c.button)->click();
        (f.*c.button)->click();
        std::vector<std::uint8_t> counters;
        // The size check keeps only complete parameter writes, and the 3 skips the header to reach
        // the counter's offset in the block. Two presses must give the same value: a counter
        // raised in the kept block would give a higher one the second time.
        for (const auto& r : lone.device().received())
            if (r.bytes.size() == 3 + TfmDA0::kParamSize && r.bytes[2] == 0x12)
                counters.push_back(r.bytes[3 + c.counter]);
        EXPECT_EQ(counters, (std::vector<std::uint8_t>{c.raised, c.raised})) << "the kept block stays as read";
        EXPECT_EQ(f.Param().LastRead()[c.counter], TranscoderUnits::DA0ParamBlock()[c.counter]);
        GetDevMange().Remove(lone.ip(), TfmDA0::kType);
    }
}

// Search first sends a whole Set, which is why 1B leads the log, then polls with 17 until the
// total is known. Afterwards the button is enabled again and the progress line hidden.
TEST_F(DA0Test, SearchPollsToItsTotalAfterTheSet)
{
    DialogScript dialogs;
    frame.btnGet->click();
    clearRequests();
    frame.btnsearch->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Total: 5 Program"});
    const std::vector<int> sentCommands = commands();
    // The count is exact: fewer than three polls would mean that the search stopped early, more
    // that it went on after its total.
    EXPECT_EQ(std::count(sentCommands.begin(), sentCommands.end(), 0x17), 3);
    EXPECT_EQ(sentCommands.front(), 0x1B);
    EXPECT_TRUE(frame.btnsearch->isEnabled());
    EXPECT_TRUE(frame.shpLine->isHidden());
}

TEST_F(DA0Test, StatusShowsLampsCountBitrateAndChartsWhileTheMonitorIsShown)
{
    frame.pgc->setCurrentWidget(frame.tabMonitor);
    // The chart starts full, each point at -100, so its length stays constant from the first
    // reading on.
    ASSERT_EQ(frame.Series1->count(), TfmDA0::kMonitorPoints);
    EXPECT_EQ(frame.Series1->at(0).y(), -100);
    PollOnce(frame);
    EXPECT_EQ(frame.shaASI1->brushColor(), BgrColor(bgr::Green));
    EXPECT_EQ(frame.shaASI2->brushColor(), BgrColor(bgr::Red));
    EXPECT_EQ(frame.shaAlarm->brushColor(), BgrColor(bgr::Green));
    EXPECT_EQ(frame.lblPrg_count->text(), "Program Count:3");
    EXPECT_EQ(frame.lblEffective_bitrate->text(), "Effective Bitrate:12.5Mbps");
    // A new reading goes in at the right end and the oldest point leaves. The x values are
    // numbered from 1 again, so the last point has x equal to the number of points.
    ASSERT_EQ(frame.Series1->count(), TfmDA0::kMonitorPoints) << "one point in, one out";
    EXPECT_EQ(frame.Series1->at(TfmDA0::kMonitorPoints - 1).y(), 12.5);
    EXPECT_EQ(frame.Series1->at(TfmDA0::kMonitorPoints - 1).x(), TfmDA0::kMonitorPoints);

    // A status reply shorter than its 16 bytes counts as none: red, no programs.
    unit.AnswerAlso({0x47, 0xA0, 0x1C}, {0x47, 0xA0, 0x1C, 3, 0, 0, 0, 0xD4, 0x30, 0, 0, 1, 1});
    // Leaving the monitor tab before the poll separates two effects: the lamps and labels still
    // follow the status, while the chart has to stand still.
    frame.pgc->setCurrentWidget(frame.tabParams);
    PollOnce(frame);
    EXPECT_EQ(frame.shaASI1->brushColor(), BgrColor(bgr::Red));
    // The short reply does carry a 3 where the count would be, so showing it would give 3; a count
    // of 0 proves the whole reply was dropped and not read in part.
    EXPECT_EQ(frame.lblPrg_count->text(), "Program Count:0");
    EXPECT_EQ(frame.Series1->at(TfmDA0::kMonitorPoints - 1).y(), 12.5) << "the chart moves only while shown";
}

// The last unit's rates leave the chart with it: on another tab the chart is
// as built, on its own tab as showing the tab draws it.
TEST_F(DA0Test, AnotherUnitsChartCarriesNoneOfTheLastUnitsRates)
{
    // A screen that was never given an address is the reference for "as built", so the test does
    // not repeat the title or the point count.
    const TfmDA0 built{nullptr};
    for (const bool onMonitor : {false, true}) {
        SCOPED_TRACE(onMonitor ? "on the monitor" : "on the parameters");
        // The previous round ended on the silent device, so the screen goes back to the answering
        // unit before it collects a reading.
        frame.SetAddress(unit.ip(), unit.port());
        frame.pgc->setCurrentWidget(frame.tabMonitor);
        PollOnce(frame);
        // The old unit's rate has to be on the chart first, or its absence afterwards would prove
        // nothing.
        ASSERT_EQ(frame.Series1->at(TfmDA0::kMonitorPoints - 1).y(), 12.5);
        if (!onMonitor)
            frame.pgc->setCurrentWidget(frame.tabParams);

        FakeDevice silent("127.0.0.3");
        frame.SetAddress(silent.ip(), silent.port());
        if (onMonitor) {
            EXPECT_EQ(frame.Chart1->title(), "Realtime Monitor");
            ASSERT_EQ(frame.Series1->count(), TfmDA0::kMonitorPoints);
            for (int i = 0; i < frame.Series1->count(); ++i)
                EXPECT_EQ(frame.Series1->at(i).y(), -100) << i;
        } else {
            EXPECT_EQ(frame.Chart1->title(), built.Chart1->title());
            EXPECT_EQ(frame.Series1->count(), built.Series1->count());
        }
    }
}

// Get fills one list from the four inputs, and Set splits it again into one write per input
// channel, with a count of 0 for an input without rows.
TEST_F(DA0Test, PidPassListsAreReadAndWrittenPerInputWithoutAwaitingAReply)
{
    QPushButton* get = frame.fmTransparentTransmit->btnGetTransparentTransmitTable;
    QPushButton* set = frame.fmTransparentTransmit->btnSetTransparentTransmitTable;
    get->click();
    EXPECT_EQ(frame.fmTransparentTransmit->lvTransparentTransmit->topLevelItemCount(), 1);
    EXPECT_EQ(rowTexts(0), (QStringList{"0x0001", "A", "0x1FFF", "0x0100"}));

    clearRequests();
    set->click();
    // These writes await no reply, so the log may be incomplete right after the click. The
    // answered poll that follows shows that the unit has taken them.
    barrier();
    EXPECT_EQ(pidPassWrites(), (std::vector<int>{1, 2, 3, 4})) << "empty lists go out too";
    // Behind the command come the channel, the number of rows and then five bytes per row: the
    // output, the old PID and the new PID, each PID high byte first. Here 1F FF is 0x1FFF and 01
    // 00 is 0x0100.
    EXPECT_EQ(requests().front(), B({0x47, 0xA0, 0x4A, 1, 1, 1, 0x1F, 0xFF, 0x01, 0x00}));
    EXPECT_EQ(requests()[1], B({0x47, 0xA0, 0x4A, 2, 0}));
}

// A row whose output the dialog's list lacks: Modify shows it unknown, and
// the row goes back with the unit's output.
TEST_F(DA0Test, ModifyKeepsAnOutputTheDialogLacks)
{
    // The single row names output 9; the rest equals the row the unit normally returns for input
    // 1.
    unit.AnswerAlso({0x47, 0xA0, 0x4B, 0x01}, B({0x47, 0xA0, 0x4B, 0x01, 1, 9, 0x1F, 0xFF, 0x01, 0x00}));
    frame.fmTransparentTransmit->btnGetTransparentTransmitTable->click();
    QTreeWidget* rows = frame.fmTransparentTransmit->lvTransparentTransmit;
    ASSERT_EQ(rows->topLevelItemCount(), 1);
    rows->setCurrentItem(rows->topLevelItem(0));
    DialogScript dialogs;
    // The script changes nothing but the new PID, so in the write below only the last byte may
    // differ, 00 becoming 01, while the output stays 9.
    dialogs.answerModal(ModifyOnlyTheNewPid("0101"));
    frame.fmTransparentTransmit->btnModify->click();
    clearRequests();
    frame.fmTransparentTransmit->btnSetTransparentTransmitTable->click();
    barrier();
    ASSERT_FALSE(requests().empty());
    EXPECT_EQ(requests().front(), B({0x47, 0xA0, 0x4A, 1, 1, 9, 0x1F, 0xFF, 0x01, 0x01}));
}

// Two kinds of refusal: an input whose list was not read whole is left out while the others go
// out, but an input with too many rows stops the whole Set, the other inputs included.
TEST_F(DA0Test, PidPassRefusesWhatItCannotSendWhole)
{
    QPushButton* get = frame.fmTransparentTransmit->btnGetTransparentTransmitTable;
    QPushButton* set = frame.fmTransparentTransmit->btnSetTransparentTransmitTable;
    struct Case {
        const char* what;
        Bytes channel2Reply;  // 47 A0 4B 02 ...
        int rowsOnChannel3;
        QStringList messages;
        std::vector<int> sentChannels;
    };
    // In the first case the channel byte says 3 where 2 was asked. In the second, a count of 3
    // needs 15 bytes of rows and only 5 follow. In the third, channel 2 is validly empty, so 65
    // rows on channel 3, one above the limit, are the only obstacle.
    const Case cases[] = {
        {"a reply that echoes another channel leaves channel 2 unread", {0x47, 0xA0, 0x4B, 0x03, 0}, 0,
         {"The PID pass lists of input channel 2 were not read from this unit and were not set. Press Get first."},
         {1, 3, 4}},
        {"a count beyond the reply leaves channel 2 unread", {0x47, 0xA0, 0x4B, 0x02, 3, 1, 0, 0x20, 0, 0x21}, 0,
         {"The PID pass lists of input channel 2 were not read from this unit and were not set. Press Get first."},
         {1, 3, 4}},
        {"65 rows for one input send nothing", {0x47, 0xA0, 0x4B, 0x02, 0}, 65,
         {"Input channel 3 takes at most 64 PIDs"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unit.AnswerAlso({0x47, 0xA0, 0x4B, 0x02}, c.channel2Reply);
        DialogScript atGet;
        get->click();
        // A channel that did not come whole is told at Get already.
        const QStringList toldAtGet =
            c.sentChannels.size() == 3
                ? QStringList{"The PID pass lists of input channel 2 did not come from the unit; Set leaves them out."}
                : QStringList{};
        EXPECT_EQ(atGet.messageTexts(), toldAtGet);
        for (int i = 0; i < c.rowsOnChannel3; ++i)
            frame.fmTransparentTransmit->AddItem({3, 0, 1, static_cast<std::uint16_t>(i), 0});
        // The row for input 5 is added in each case, so each also shows that a channel outside the
        // four neither goes out nor causes a message at Set.
        frame.fmTransparentTransmit->AddItem({5, 0, 1, 0x30, 0x31});
        DialogScript dialogs;
        clearRequests();
        set->click();
        barrier();
        EXPECT_EQ(dialogs.messageTexts(), c.messages);
        EXPECT_EQ(pidPassWrites(), c.sentChannels) << "a row of input 5 is kept but never sent";
    }
}

// Runs Add and then Modify on the same row. The entries are read as hexadecimal without a prefix,
// in either case of letters, and come back as four digits: "1ff" is listed as 0x01FF.
TEST_F(DA0Test, AddAndModifyAskForHexadecimalChannelAndPids)
{
    DialogScript dialogs;
    QString addHint;
    bool outputEnabled = true;
    // The callback runs while the dialog is open and its return value closes it as accepted. The
    // hint is copied out because the dialog's widgets are not reachable after the click.
    dialogs.answerModal([&](QDialog& d) {
        auto& dialog = static_cast<TfrmTransparentTransmit&>(d);
        addHint = dialog.lblInputChRange->text();
        outputEnabled = dialog.edtOutChId->isEnabled();
        EXPECT_EQ(dialog.edtInChId->text(), "1");
        dialog.edtInChId->setText("2");
        dialog.edtOldPid->setText("1ff");
        dialog.edtNewPid->setText("20");
        return int(QDialog::Accepted);
    });
    frame.fmTransparentTransmit->btnAdd->click();
    EXPECT_EQ(addHint, "1~4");
    EXPECT_FALSE(outputEnabled);
    EXPECT_EQ(rowTexts(0), (QStringList{"0x0002", "A", "0x01FF", "0x0020"}));

    QString modifyHint;
    dialogs.answerModal([&](QDialog& d) {
        auto& dialog = static_cast<TfrmTransparentTransmit&>(d);
        modifyHint = dialog.lblInputChRange->text();
        EXPECT_EQ(dialog.edtOldPid->text(), "01FF");
        dialog.edtNewPid->setText("zz");
        return int(QDialog::Accepted);
    });
    QTreeWidget* rows = frame.fmTransparentTransmit->lvTransparentTransmit;
    // Modify works on the current row, so the row has to be made current before the press.
    rows->setCurrentItem(rows->topLevelItem(0));
    frame.fmTransparentTransmit->btnModify->click();
    EXPECT_EQ(modifyHint, "1~3");
    EXPECT_EQ(rowTexts(0), (QStringList{"0x0002", "A", "0x01FF", "0x0020"})) << "a text not hexadecimal changes nothing";
    EXPECT_EQ(dialogs.modalTitles(), (QStringList{"Add", "Modify"}));
    // One script covers both dialogs, so a count of one also shows that Add raised no message.
    EXPECT_EQ(dialogs.messages().size(), 1u) << "the conversion error";
}

// A row Set could not send as typed is refused at its dialog: an input
// channel other than the four Set sends, a PID above 13 bits.
TEST_F(DA0Test, TheDialogRefusesAChannelOutsideTheInputsAndAPidAbove13Bits)
{
    struct Case {
        const char* channel;
        const char* oldPid;
        const char* newPid;
        const char* told;  // nullptr: the row is added
    };
    // The entries are hexadecimal: 2000 is 8192, one above the largest 13-bit value 0x1FFF, which
    // is 8191. Channels 0 and 5 lie just outside the range. The last case takes the highest
    // channel, the highest PID and PID 0, and is accepted.
    const Case cases[] = {
        {"0", "100", "100", "The input channel must be from 1 to 4"},
        {"5", "100", "100", "The input channel must be from 1 to 4"},
        {"1", "2000", "100", "A PID runs from 0x0000 to 0x1FFF"},
        {"4", "100", "FFFF", "A PID runs from 0x0000 to 0x1FFF"},
        {"4", "1FFF", "0", nullptr},
    };
    QTreeWidget* rows = frame.fmTransparentTransmit->lvTransparentTransmit;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + " " + c.oldPid + " " + c.newPid);
        DialogScript dialogs;
        dialogs.answerModal([&](QDialog& d) {
            auto& dialog = static_cast<TfrmTransparentTransmit&>(d);
            dialog.edtInChId->setText(QString::fromLatin1(c.channel));
            dialog.edtOldPid->setText(QString::fromLatin1(c.oldPid));
            dialog.edtNewPid->setText(QString::fromLatin1(c.newPid));
            return int(QDialog::Accepted);
        });
        // Compared with the count before the press, so the check does not depend on rows that
        // other cases have added.
        const int before = rows->topLevelItemCount();
        frame.fmTransparentTransmit->btnAdd->click();
        EXPECT_EQ(rows->topLevelItemCount(), before + (c.told ? 0 : 1));
        EXPECT_EQ(dialogs.messageTexts(), c.told ? QStringList{QString::fromLatin1(c.told)} : QStringList{});
    }
}

// Follows one program through the trees: it is selected from input 1, appears on the output, and
// is cancelled again. Each press has to reread the lists, since the child counts are checked
// without a refresh in between.
TEST_F(DA0Test, MuxTreesCarryTheInputNamesAndSelectAndCancelRefreshBoth)
{
    EXPECT_EQ(GetChannelNode(mux().tvInputProgram, 3)->text(0), "EN CODER");
    EXPECT_EQ(GetChannelNode(mux().tvOut1Program, 4)->text(0), "IP IN");
    mux().btnRefreshOut->click();
    EXPECT_EQ(childTexts(mux().tvOut1Program, 1).size(), 1);
    EXPECT_EQ(GetChannelNode(mux().tvOut1Program, 1)->text(0), "ASI1") << "relabelled after the refresh";

    mux().RefreshInputTree();
    ASSERT_EQ(childTexts(mux().tvInputProgram, 1).size(), 2);
    // The second child has index 1, and the request below carries 2: programs are counted from 1
    // on the wire.
    mux().tvInputProgram->setCurrentItem(GetChannelNode(mux().tvInputProgram, 1)->child(1));
    clearRequests();
    mux().btnSelectPrg->click();
    std::vector<Bytes> sentRequests = requests();
    ASSERT_FALSE(sentRequests.empty());
    EXPECT_EQ(sentRequests.front(), B({0x47, 0xA0, 0x25, 1, 2, 1})) << "program index + 1";
    // The input channel is read again straight after the switch, so its tree reflects the unit and
    // not just the press.
    EXPECT_EQ(sentRequests[1], B({0x47, 0xA0, 0x23, 1}));
    EXPECT_EQ(childTexts(mux().tvOut1Program, 1).size(), 2);

    mux().tvOut1Program->setCurrentItem(GetChannelNode(mux().tvOut1Program, 1)->child(0));
    clearRequests();
    mux().btnUnSelect->click();
    sentRequests = requests();
    ASSERT_FALSE(sentRequests.empty());
    EXPECT_EQ(sentRequests.front(), B({0x47, 0xA0, 0x26, 1, 1, 1}));
    EXPECT_EQ(childTexts(mux().tvOut1Program, 1).size(), 1);

    // Neither button takes a channel node.
    mux().tvInputProgram->setCurrentItem(GetChannelNode(mux().tvInputProgram, 1));
    clearRequests();
    mux().btnSelectPrg->click();
    EXPECT_TRUE(requests().empty());
}

// Both trees are filled from the first unit, then the screen moves to a second one. The old
// programs have to go at once, because a press would otherwise send the first unit's program
// numbers to the second.
TEST_F(DA0Test, AnotherUnitsProgramsCannotBeSelectedOrCancelledForThisOne)
{
    mux().RefreshInputTree();
    mux().btnRefreshOut->click();
    ASSERT_FALSE(childTexts(mux().tvInputProgram, 1).isEmpty());
    ASSERT_FALSE(childTexts(mux().tvOut1Program, 1).isEmpty());

    HeadEndUnit other(TranscoderUnits::DA0());
    selection.selectUnit(TfmDA0::kType, other.ip(), other.port());
    frame.SetAddress(other.ip(), other.port());
    EXPECT_TRUE(childTexts(mux().tvInputProgram, 1).isEmpty()) << "the first unit's programs are gone";
    EXPECT_TRUE(childTexts(mux().tvOut1Program, 1).isEmpty());
    // Only the programs are removed. The named channel nodes have to stay, as the refresh buttons
    // work from a selected channel.
    EXPECT_EQ(GetChannelNode(mux().tvInputProgram, 1)->text(0), "ASI1") << "the channel nodes stay";

    clearRequests();
    for (QPushButton* button : {mux().btnSelectPrg, mux().btnUnSelect})
        button->click();
    // The second unit's log is never cleared, so this also shows that the change of address sent
    // it nothing.
    EXPECT_TRUE(other.device().received().empty()) << "nothing read from the first unit goes to this one";
    EXPECT_TRUE(requests().empty());
}

// The refresh asks for a rescan with 21 and then reads the channel with 23. A progress window
// appears only when the reply carries a job number to follow.
TEST_F(DA0Test, RefreshInputFollowsTheRescanJobThenReadsTheChannel)
{
    struct Case {
        const char* what;
        std::optional<Bytes> rescanReply;  // nullopt: the unit's own
        QStringList progressTitles;
    };
    // The unit's own reply comes first because a scripted one stays in force for the rest of the
    // test. The second reply ends after the channel byte, so it has no job number.
    const Case cases[] = {
        {"a job number opens the progress", std::nullopt, {"Progress"}},
        {"a reply without a job number opens none", B({0x47, 0xA0, 0x21, 2}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.rescanReply)
            unit.AnswerAlso({0x47, 0xA0, 0x21}, *c.rescanReply);
        DialogScript dialogs;
        // Only the first case opens a modal window, so only there is an answer for it prepared.
        if (!c.rescanReply)
            dialogs.acceptModal();
        mux().tvInputProgram->setCurrentItem(GetChannelNode(mux().tvInputProgram, 2));
        clearRequests();
        mux().btnRefreshInput->click();
        EXPECT_EQ(dialogs.modalTitles(), c.progressTitles);
        EXPECT_EQ(lastOf(0x23), B({0x47, 0xA0, 0x23, 2})) << "the channel is read either way";
        EXPECT_EQ(childTexts(mux().tvInputProgram, 2).size(), 1);
        EXPECT_EQ(GetChannelNode(mux().tvInputProgram, 2)->text(0), "ASI2");
    }
}

TEST_F(DA0Test, AChannelReadThatIsCutShortOrUnflaggedKeepsTheLastTable)
{
    mux().RefreshInputTree();
    ASSERT_EQ(childTexts(mux().tvInputProgram, 1).size(), 2);
    // The altered replies list one program while the tree holds two. If a bad reply were taken
    // over, the count would fall to 1, so the 2 below proves that the old table stayed.
    const std::vector<ProgramRecord> programs = {TransmuxProgram(1, 0)};
    struct Case {
        const char* what;
        std::function<Bytes(Bytes)> change;  // of the first datagram
    };
    const Case cases[] = {
        {"two datagrams announced, one sent", [](Bytes d) { d[10] = 2; return d; }},
        {"no 1 in byte 6", [](Bytes d) { d[6] = 0; return d; }},
    };
    mux().channelReadTimeoutMs = 200;  // the wait for a datagram that never comes
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reply is built as the unit would build it and then altered in one byte: byte 10
        // announces the number of datagrams, byte 6 is the flag that has to be 1.
        unit.device().onPrefix({0x47, 0xA0, 0x23, 1}, [&](const Bytes& request) {
            std::vector<FakeDevice::Reply> replies = TranscoderUnits::DA0ChannelListReply(request, programs);
            replies.front().bytes = c.change(replies.front().bytes);
            return replies;
        }, 1);
        // Called directly and not through the button, so the channel is read without the rescan
        // that the button starts first.
        mux().RefreshInputChannelNode(GetChannelNode(mux().tvInputProgram, 1));
        EXPECT_EQ(childTexts(mux().tvInputProgram, 1).size(), 2);
    }
}

// A program list whose refresh did not come whole is told, and no program of
// it is selected or unselected until it is read whole again: the list on show
// is the one read before, which the unit may no longer hold. Nor is an output
// program modified from it: its record may be another program's. A whole
// read: no word, and the press sends the program's switch or record.
TEST_F(DA0Test, AListThatDidNotComeWholeIsToldAndNotSwitchedFrom)
{
    // Both on the output, so that the output list shows them too.
    std::vector<ProgramRecord> programs = {TransmuxProgram(1, 0), TransmuxProgram(1, 1)};
    for (ProgramRecord& p : programs)
        p.outputSelection = 1;
    struct Case {
        const char* what;
        bool output;    // the output list, refreshed and unselected from; else the input's
        bool cutShort;  // two datagrams announced, one sent
        QStringList messages;
        bool switchSent;
        bool modify = false;  // Modify Program on the output program, not Cancel
    };
    // In this order the output list holds two programs when its cases run:
    // the first case's Select puts the second input program on it.
    const Case cases[] = {
        {"input read whole", false, false, {}, true},
        {"input cut short", false, true, {"getting failure"}, false},
        {"output cut short", true, true, {"getting failure"}, false},
        {"output cut short, modified", true, true, {"getting failure"}, false, true},
        {"output read whole, modified", true, false, {}, true, true},
        {"output read whole", true, false, {}, true},
    };
    mux().channelReadTimeoutMs = 200;  // the wait for a datagram that never comes
    unit.AnswerAlso({0x47, 0xA0, 0x21}, B({0x47, 0xA0, 0x21, 1}));  // no rescan job to follow
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from whole reads of both trees, which lifts the block that a cut-short
        // list in the previous case put on its programs.
        mux().RefreshInputTree();
        mux().btnRefreshOutClick();
        ASSERT_EQ(childTexts(mux().tvInputProgram, 1).size(), 2);
        QTreeWidget* tree = c.output ? mux().tvOut1Program : mux().tvInputProgram;
        // The input list is read with 23 and the output list with 24; both replies have the same
        // layout, so one helper builds them.
        const std::uint8_t listCmd = c.output ? 0x24 : 0x23;
        unit.device().onPrefix({0x47, 0xA0, listCmd, 1}, [&](const Bytes& request) {
            std::vector<FakeDevice::Reply> replies = TranscoderUnits::DA0ChannelListReply(request, programs);
            if (c.cutShort)
                replies.front().bytes[10] = 2;
            return replies;
        }, 1);
        // Created after the opening refreshes, so it records only what this case's refresh and
        // press have to tell.
        DialogScript dialogs;
        tree->setCurrentItem(GetChannelNode(tree, 1));
        (c.output ? mux().btnRefreshOut : mux().btnRefreshInput)->click();
        EXPECT_EQ(dialogs.messageTexts(), c.messages);
        QTreeWidgetItem* channel = GetChannelNode(tree, 1);
        ASSERT_EQ(channel->childCount(), 2) << "the list on show is kept";
        tree->setCurrentItem(channel->child(1));
        clearRequests();
        // The program editor opens only if the list was read whole. For a refused press no window
        // is expected, so none is prepared.
        if (c.modify && c.switchSent)
            dialogs.acceptModal();  // the program editor, confirmed as it stands
        // This button is found by its object name, so a rename makes the pointer null; the
        // assertion below then stops the test before the click.
        QPushButton* press = c.modify ? mux().findChild<QPushButton*>(QStringLiteral("btnModifPrg"))
                                      : c.output ? mux().btnUnSelect : mux().btnSelectPrg;
        ASSERT_TRUE(press && !press->isHidden());
        press->click();
        // 22 sends a program's record, 26 takes a program off the output and 25 puts one on it.
        // The log was cleared before the press, so any match comes from that press.
        const std::uint8_t switchCmd = c.modify ? 0x22 : c.output ? 0x26 : 0x25;
        EXPECT_EQ(!lastOf(switchCmd).empty(), c.switchSent);
        if (!c.switchSent) {
            // One message comes from the failed refresh and one more from the refused press, so
            // the operator learns why nothing happened.
            EXPECT_EQ(dialogs.messageTexts().size(), c.messages.size() + 1) << "the press is told too";
        }
    }
}

// Packs the same record separately to learn its length, then checks only the framing that
// SendProgram puts around it, not the packed bytes themselves.
TEST_F(DA0Test, AProgramGoesOutBehindItsLengthWithFourFillBytes)
{
    const ProgramRecord record = TransmuxProgram(2, 1);
    std::array<std::uint8_t, ProgramTlv::kMaxSize> tlv{};
    const int length = PackProgramTlvCa2(record, tlv);
    // A length of zero or less would make the size and length checks below meaningless, so the
    // test stops here.
    ASSERT_GT(length, 0);
    mux().SendProgram(record);
    barrier();
    const Bytes program = lastOf(0x22);
    // The 12 extra bytes are 3 of header, 5 ahead of the program and 4 of fill behind it.
    ASSERT_EQ(program.size(), static_cast<std::size_t>(length) + 12);
    // The length goes high byte first and counts the program plus the two bytes that follow it,
    // not the fill. A packed length of 300 would give 302, sent as 01 2E.
    EXPECT_EQ(Slice(program, 3, 5), B({2, (length + 2) >> 8, (length + 2) & 0xFF, 1, 2}));
    EXPECT_EQ(Slice(program, program.size() - 4, 4), B({0xFF, 0xFF, 0xFF, 0xFF}));
}
