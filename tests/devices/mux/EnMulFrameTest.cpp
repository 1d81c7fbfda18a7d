/*
 * Drives the frame and its page through their buttons and public methods against an emulated unit,
 * and checks what reaches the wire, the screen and the file. The fixture joins the two sides:
 * requests from the frame are answered out of a shared EnMulState, which logs the changing
 * requests in its writes list and takes over their values. A typical test reads the unit, changes
 * a control or plants a canned reply, clicks, and then compares the log, the state, the widgets
 * and the collected message texts. Order matters throughout, because Confirm, Auto clicks and
 * table writes depend on an earlier successful read of the same unit.
 */
#include "devices/mux/TfmEn_Mul.h"

#include "core/CommonCommands.h"
#include "core/ProgramListCodecs.h"
#include "devices/mux/EnMulCommands.h"
#include "devices/mux/EnMulMultiplexPart.h"
#include "devices/mux/EnMulProgramPage.h"
#include "devices/mux/TfmEnMulPage.h"
#include "devices/mux/TfmEnParams.h"
#include "editors/TfmNIT.h"
#include "editors/TfrPidFilter.h"
#include "editors/TransparentTransmitDialogs.h"
#include "editors/TransparentTransmitList.h"
#include "platform/CatalogText.h"
#include "platform/Colors.h"
#include "platform/ReplyWait.h"
#include "support/FakeDevice.h"
#include "support/PipeWatch.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/EnMulUnit.h"
#include "support/qt/DialogScript.h"
#include "support/qt/Typing.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"
#include "widgets/TfmMonitor1Out.h"
#include "widgets/TYesNoShape.h"
#include "widgets/TreeHelpers.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

using namespace vek;
using namespace vek::test;

namespace {

// Each test gets a fresh state, unit and frame, already pointed at each other but with nothing
// read yet. A test that needs values on the page has to read them itself, and several rely on that
// unread start.
class EnMulFrameTest : public ::testing::Test {
protected:
    EnMulFrameTest()
    {
        selection.selectUnit(13, unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        // Both waits suit exchanges that do get an answer. Tests that silence the unit lower them
        // to 30 ms, since each unanswered request then runs to its timeout.
        frame.Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
        frame.Block().Exchange().setTimeoutMs = kAnsweredWaitMs;
    }

    // The requests that changed the unit, by command byte (0x04: the NIT).
    std::vector<Bytes> writesOf(std::uint8_t cmd)
    {
        // The list is copied under the lock, so the caller can index and compare the result
        // without holding the mutex.
        std::lock_guard lock(state->mutex);
        std::vector<Bytes> out;
        // An ordinary request carries 0x48 in byte 1 and its command in byte 2, while the NIT
        // request has its command 0x04 already in byte 1. Bytes 1 and 2 are read unchecked, so a
        // logged write must be at least three bytes long.
        for (const Bytes& w : state->writes)
            if ((cmd == 0x04 && w[1] == 0x04) || (w[1] == 0x48 && w[2] == cmd))
                out.push_back(w);
        return out;
    }
    // Folds runs of the same command into one entry, so 02 07 07 07 12 05 becomes 02 07 12 05. A
    // command that comes back after another one is listed again, which lets a test see steps that
    // interleave. Byte 2 is taken as the command, which does not hold for a NIT request: its byte
    // 2 is already the first packet's 0x47.
    std::vector<std::uint8_t> writeOrder()
    {
        std::lock_guard lock(state->mutex);
        std::vector<std::uint8_t> order;
        for (const Bytes& w : state->writes)
            if (order.empty() || order.back() != w[2])
                order.push_back(w[2]);
        return order;
    }
    // The channel counts from 1 and the program index from 0, so (5, 127) is the 128th program of
    // channel 5. ChannelPage, in contrast, counts its pages from 0.
    QTreeWidgetItem* inputProgram(int channel, int index)
    {
        return GetProgramNode(frame.multiplex->mux->tvInputProgram, channel, index);
    }

    // Members are built from top to bottom and destroyed in reverse. The block is therefore copied
    // before any request can change it, and the frame goes away first, while the unit it talks to
    // still exists.
    std::shared_ptr<EnMulState> state = EnMulState::Plausible();
    Bytes originalBlock = state->block;
    HeadEndUnit unit{EnMulUnit(state)};
    SelectionDouble selection;
    TfmEn_Mul frame{nullptr};
};

// Builds an alarm reply as raw bytes and runs it through the real unpacker, so the lamp tests
// cover the wire format too. Codes go low byte first behind a one-byte count: {5, 7} becomes 47 95
// 48 02 05 00 07 00. The count limits a list to 255 codes. A failed unpack marks the test as
// failed but still returns the reply.
AlarmReply EnMulAlarms(std::vector<std::uint16_t> codes)
{
    Bytes raw = {0x47, 0x95, 0x48, static_cast<std::uint8_t>(codes.size())};
    for (std::uint16_t c : codes) {
        raw.push_back(static_cast<std::uint8_t>(c & 0xFF));
        raw.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    AlarmReply reply;
    EXPECT_TRUE(UnpackAlarmReply(raw.data(), static_cast<int>(raw.size()), reply));
    return reply;
}

}  // namespace

TEST_F(EnMulFrameTest, ReadAllShowsTheBlockFlagsAndTrees)
{
    frame.ReadAll();
    EXPECT_EQ(frame.ChannelPage(0)->edtProvider->text(), "Provider 1");
    EXPECT_EQ(frame.ChannelPage(0)->cbVID_DIS_WIDTH->currentText(), "720*576");
    EXPECT_EQ(frame.edtbOutput_stream->text(), "54");
    // The address is held with its first octet in the top byte, so 0xEF010101 reads as 239.1.1.1.
    EXPECT_EQ(frame.ipOut->GetIP(), 0xEF010101u);
    EXPECT_EQ(frame.edtIpOutPort->text(), "1234");
    const bool autoShown[] = {true, false, false, true};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frame.ChannelPage(i)->chkAuto->isChecked(), autoShown[i]) << i;
    // The same channel 5 has three programs on the input side and none on the output side, so a
    // mix-up of the two trees would show here.
    EXPECT_EQ(GetChannelNode(frame.multiplex->mux->tvInputProgram, 5)->text(0), "CH5 Program Count3");
    EXPECT_EQ(GetChannelNode(frame.multiplex->mux->tvOut1Program, 1)->text(0), "CH1 Program Count1");
    EXPECT_EQ(GetChannelNode(frame.multiplex->mux->tvOut1Program, 5)->text(0), "CH5 Program Count0");
    EXPECT_EQ(frame.multiplex->mux->tvOut1Program->topLevelItem(0)->text(0), "Output");
}

// An untouched Get and Confirm must be a lossless round trip: every byte of the block, including
// those without a visible control, has to come back as the unit gave it.
TEST_F(EnMulFrameTest, ConfirmSendsTheBlockAsReadWhenNothingChanged)
{
    frame.btnGetClick();
    ASSERT_TRUE(frame.btnSet->isEnabled());
    frame.btnSet->click();
    ASSERT_EQ(writesOf(0x05).size(), 1u);
    EXPECT_EQ(state->block, originalBlock);

    // 12.3456 times 1000 is 12345.6 and is cut to 12345, which is 0x3039. It is stored low byte
    // first, so byte 240 holds 0x39 and byte 241 holds 0x30.
    frame.edtbOutput_stream->setText("12.3456");
    frame.btnSet->click();
    EXPECT_EQ(state->block[240] | state->block[241] << 8, 12345) << "Mbit/s x 1000, cut toward zero";
}

TEST_F(EnMulFrameTest, LeavingTheOutputPortClampsItAndConfirmSendsTheClampedPort)
{
    frame.btnGetClick();
    TypeText(frame.edtIpOutPort, "70000");
    // The focus event is sent by hand, so the clamp runs even if the test window never holds the
    // real keyboard focus.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(frame.edtIpOutPort, &leave);
    EXPECT_EQ(frame.edtIpOutPort->text(), "65535");
    frame.btnSet->click();
    // The port takes three bytes, low byte first: 65535 is FF FF 00. Reading the third byte as
    // well shows that nothing of the typed 70000 (0x011170) is left in it.
    EXPECT_EQ(state->block[260] | state->block[261] << 8 | state->block[262] << 16, 65535);
}

TEST_F(EnMulFrameTest, AShortBlockReplyIsAFailedGetAndConfirmStaysOff)
{
    // The reply has the right three header bytes but just the first 97 bytes of the block, so its
    // length alone has to make the Get fail.
    Bytes shortReply = {0x47, 0x48, 0x04};
    shortReply.insert(shortReply.end(), originalBlock.begin(), originalBlock.begin() + 97);
    unit.AnswerAlso({0x47, 0x48, 0x04}, shortReply);
    // The script is set up before the click, so that it can collect the message raised during it.
    DialogScript dialogs;
    frame.btnGetClick();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    EXPECT_FALSE(frame.btnSet->isEnabled()) << "no zero tail is ever sent back";
    EXPECT_TRUE(writesOf(0x05).empty());
}

// A Get whose flags did not come shows them unknown, never the flags of the
// read before: a click then has no flags of this unit to send and says so.
TEST_F(EnMulFrameTest, AMissingAutoFlagReplyShowsTheBoxesUnknownAndAClickSendsNothing)
{
    // A first, complete read checks the box. Without it the test could not tell an unknown box
    // from one that still shows the older flags.
    frame.btnGetClick();
    ASSERT_TRUE(frame.ChannelPage(0)->chkAuto->isChecked());
    // The second answer is a bare header with no flags behind it.
    unit.AnswerAlso({0x47, 0x48, 0x15}, {0x47, 0x48, 0x15});
    frame.btnGetClick();
    // The half-checked state stands for an unknown flag, distinct from both on and off.
    EXPECT_EQ(frame.ChannelPage(0)->chkAuto->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(frame.ChannelPage(3)->chkAuto->checkState(), Qt::PartiallyChecked);

    DialogScript dialogs;
    // Any Auto write has to carry four flags, and here none of them is known, so the click must
    // stop before sending.
    frame.ChannelPage(1)->chkAuto->click();
    EXPECT_TRUE(writesOf(0x14).empty());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
}

// A click on one Auto box writes all four flags: the three left alone go back
// as the unit gave them, a flag of 2 too, or the click says why it sends
// nothing.
TEST_F(EnMulFrameTest, AnAutoClickWritesTheOtherFlagsAsTheUnitGaveThem)
{
    struct Case {
        const char* what;
        Bytes flags;
        Bytes written;  // after channel 4's box is clicked off
    };
    // The flag of 2 shows in a box just as on or off, so a write built from the boxes alone would
    // turn it into 1 or 0. The control case has no such value and behaves the same either way.
    const Case cases[] = {
        {"flags of 1 and 0 (control)", B({1, 1, 0, 1}), B({1, 1, 0, 0})},
        {"a flag of 2 on channel 1", B({2, 1, 0, 1}), B({2, 1, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes reply = B({0x47, 0x48, 0x15});
        reply.insert(reply.end(), c.flags.begin(), c.flags.end());
        unit.AnswerAlso({0x47, 0x48, 0x15}, reply);
        frame.btnGetClick();
        // The box has to start out checked, because the click is meant to switch channel 4 off.
        ASSERT_TRUE(frame.ChannelPage(3)->chkAuto->isChecked());
        {
            // The log is emptied in each round. Otherwise the write of the first case would still
            // be there and the count of one would fail in the second.
            std::lock_guard lock(state->mutex);
            state->writes.clear();
        }
        DialogScript dialogs;
        frame.ChannelPage(3)->chkAuto->click();
        const std::vector<Bytes> writes = writesOf(0x14);
        // Two outcomes are accepted: a correct write of all four flags, or no write together with
        // a message. Silence in both respects is the failure.
        if (writes.empty()) {
            EXPECT_FALSE(dialogs.messageTexts().isEmpty()) << "nothing sent, and nothing said";
            continue;
        }
        ASSERT_EQ(writes.size(), 1u);
        Bytes expected = B({0x47, 0x48, 0x14});
        // For the second case the full request is 47 48 14 02 01 00 00: the 2 survives and just
        // the last flag changes.
        expected.insert(expected.end(), c.written.begin(), c.written.end());
        EXPECT_EQ(writes[0], expected);
    }
}

TEST_F(EnMulFrameTest, AnotherUnitShowsNoAutoFlagOrHueOfTheLastOne)
{
    DialogScript dialogs;
    frame.ReadAll();
    ASSERT_TRUE(frame.ChannelPage(0)->chkAuto->isChecked());
    ASSERT_FALSE(frame.ChannelPage(0)->scbVideoHue->IsUnknown());
    frame.SetAddress(unit.ip(), unit.port());  // the same unit: nothing changes
    EXPECT_TRUE(frame.ChannelPage(0)->chkAuto->isChecked());

    // No read follows before the checks, so the change of address itself has to clear the flags
    // and the hue.
    frame.SetAddress("127.0.0.9", unit.port());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(frame.ChannelPage(i)->chkAuto->isChecked());
        EXPECT_TRUE(frame.ChannelPage(i)->scbVideoHue->IsUnknown());
    }

    // Back on the first unit, its Auto read unanswered: the cleared boxes are
    // not its flags, and a click sends none of them.
    frame.SetAddress(unit.ip(), unit.port());
    // The unit falls silent after the address is back, so whatever the page knew of it earlier
    // must not be taken for a fresh reading.
    unit.SetSilent(true);
    frame.autoTimeoutMs = frame.Block().Exchange().getTimeoutMs = 30;
    // Requests received so far are dropped, so the loop below judges just what the click caused.
    // The click may still try a read; what it must not send is command 0x14.
    unit.device().clearReceived();
    frame.ChannelPage(1)->chkAuto->click();
    for (const auto& r : unit.device().received())
        EXPECT_FALSE(r.bytes.size() > 2 && r.bytes[1] == 0x48 && r.bytes[2] == 0x14) << "an Auto write";
    EXPECT_FALSE(frame.ChannelPage(1)->chkAuto->isChecked()) << "the click is taken back";
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
}

// What the last unit's reads left — its PID filter, the profile choices its
// firmware opened, its program counts — is not shown for the next unit.
TEST_F(EnMulFrameTest, AnotherUnitShowsThePidFilterProfilesAndChannelsAsBuilt)
{
    // The starting state is checked first, so that the disabled groups seen after the change of
    // unit are known to be the built state.
    for (int i = 0; i < 4; ++i)
        ASSERT_FALSE(frame.ChannelPage(i)->rgMP4_PROFILE->isEnabled()) << "as built";
    frame.ReadAll();
    frame.multiplex->frPidFilter1btnGetPidFilterTableClick();
    EnMulProgramPage* mux = frame.multiplex->mux;
    ASSERT_EQ(frame.multiplex->frPidFilter1->cklbPidFilter->count(), 3);
    ASSERT_TRUE(frame.ChannelPage(0)->rgMP4_PROFILE->isEnabled());
    ASSERT_EQ(GetChannelNode(mux->tvOut1Program, 1)->text(0), "CH1 Program Count1");

    frame.SetAddress("127.0.0.9", unit.port());
    EXPECT_EQ(frame.multiplex->frPidFilter1->cklbPidFilter->count(), 0);
    EXPECT_EQ(frame.multiplex->frPidFilter1->Table().Count(), 0u);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(frame.ChannelPage(i)->rgMP4_PROFILE->isEnabled()) << i;
    // The label goes from \"CH1 Program Count1\" back to plain \"CH1\". A count of 0 would already
    // claim something about a unit that has not been read.
    for (int ch = 1; ch <= 5; ++ch) {
        EXPECT_EQ(GetChannelNode(mux->tvInputProgram, ch)->text(0), QString("CH%1").arg(ch));
        EXPECT_EQ(GetChannelNode(mux->tvOut1Program, ch)->text(0), QString("CH%1").arg(ch));
    }

    // The same firmware on the next unit opens the choices again.
    frame.SetAddress(unit.ip(), unit.port());
    // Clearing must not be final: a Get on the unit has to enable the profile choices again.
    frame.btnGetClick();
    EXPECT_TRUE(frame.ChannelPage(0)->rgMP4_PROFILE->isEnabled());
}

TEST_F(EnMulFrameTest, AnAutoClickBeforeAnyReadOfTheUnitWritesNothing)
{
    // The frame has an address but has read no flags, so the unchecked boxes are defaults and not
    // values of the unit.
    DialogScript dialogs;
    frame.ChannelPage(2)->chkAuto->click();
    EXPECT_TRUE(writesOf(0x14).empty());
    EXPECT_FALSE(frame.ChannelPage(2)->chkAuto->isChecked()) << "the click is taken back";
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
}

// The table has 128 bytes per channel, so the program sits at (5 - 1) * 128 + 127 = 639, the last
// of the 640 bytes. An offset wrong by one would leave the table or hit a neighbour.
TEST_F(EnMulFrameTest, SelectingTheLastProgramOfChannelFiveChangesTableByte639Only)
{
    {
        std::lock_guard lock(state->mutex);
        // Channel 5 is filled to 128 programs, so that index 127 exists in the tree once it is
        // refreshed. The refresh therefore has to come after this block.
        state->programs[4].resize(128);
        for (std::size_t i = 0; i < 128; ++i)
            state->programs[4][i] = "P" + std::to_string(i);
        // A length other than the usual 640 shows that the write repeats the word it read: 0x0123
        // goes out as 23 01.
        state->onOffLength = 0x0123;
    }
    frame.RefreshInputTree();
    // The table is copied before the click, because the emulated unit takes the write over into
    // the same array.
    const Bytes before(state->onOff.begin(), state->onOff.end());
    frame.multiplex->mux->tvInputProgram->setCurrentItem(inputProgram(5, 127));
    frame.multiplex->mux->btnSelectPrg->click();

    const std::vector<Bytes> writes = writesOf(0x02);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0][7], 0x23);
    EXPECT_EQ(writes[0][8], 0x01) << "the length word as read";
    Bytes expected = before;
    expected[639] = 1;
    // The table starts at byte 9, right behind the length word. Comparing it whole proves that the
    // other 639 bytes were sent back unchanged.
    EXPECT_EQ(Bytes(writes[0].begin() + 9, writes[0].end()), expected);
    EXPECT_EQ(frame.multiplex->mux->tvInputProgram->currentItem(), inputProgram(5, 127)) << "no next sibling";
    EXPECT_EQ(GetChannelNode(frame.multiplex->mux->tvOut1Program, 5)->text(0), "CH5 Program Count1");
    // After the write the frame must ask the unit for channel 5 again instead of just changing the
    // label; the request for that ends in 05 01.
    bool rebuiltWithFlag = false;
    for (const auto& r : unit.device().received())
        rebuiltWithFlag |= r.bytes == B({0x47, 0x48, 0x08, 0x05, 0x01});
    EXPECT_TRUE(rebuiltWithFlag);
}

TEST_F(EnMulFrameTest, ASelectionChangeWithoutAWholeTableWritesNothing)
{
    frame.RefreshInputTree();
    struct Case {
        const char* name;
        Bytes reply;
    };
    // Bytes 7 and 8 hold the length, low byte first: 81 02 is 641, one more than the table can
    // have, although all 640 table bytes follow.
    Bytes lengthTooLong = {0x47, 0x48, 0x01, 0x02, 0x00, 0x01, 0x00, 0x81, 0x02};
    lengthTooLong.resize(9 + 640, 0);
    // Here the length word is a valid 80 02, which is 640, but half of the table is absent. Each
    // case thus breaks one rule and leaves the other intact.
    Bytes cutShort = {0x47, 0x48, 0x01, 0x02, 0x00, 0x01, 0x00, 0x80, 0x02};
    cutShort.resize(9 + 320, 0);
    for (const Case& c : {Case{"length 641", lengthTooLong}, Case{"320 bytes", cutShort}}) {
        SCOPED_TRACE(c.name);
        unit.AnswerAlso({0x47, 0x48, 0x01}, c.reply);
        DialogScript dialogs;
        // The table must be read before a single byte of it can be changed, so the refused reply
        // has to end the action with a message instead of a write.
        frame.multiplex->mux->tvInputProgram->setCurrentItem(inputProgram(5, 1));
        frame.multiplex->mux->btnSelectPrg->click();
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
        EXPECT_TRUE(writesOf(0x02).empty()) << "a zero table would deselect every program";
    }
}

TEST_F(EnMulFrameTest, TheLampsFollowTheAlarmCodesOfTheShownUnit)
{
    const QColor red = BgrColor(bgr::Red);
    const QColor green = BgrColor(bgr::Green);
    struct Case {
        const char* name;
        std::vector<std::uint16_t> codes;
        std::array<bool, 4> red;
    };
    // Codes 4 to 7 belong to lamps 0 to 3. With {5, 0, 7} lamp 1 turns red, the 0 ends the list,
    // and the 7 behind it leaves lamp 3 green.
    const Case cases[] = {
        {"5 and 7", {5, 7}, {false, true, false, true}},
        {"0 ends the walk", {5, 0, 7}, {false, true, false, false}},
        {"0 first", {0, 5, 7}, {false, false, false, false}},
        {"9 is no video alarm", {9}, {false, false, false, false}},
        {"all four", {4, 5, 6, 7}, {true, true, true, true}},
    };
    // The cases share one frame, so they also show that a lamp recovers: lamp 3 is red after the
    // first case and has to be green again after the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.ShowVideoAlarms(EnMulAlarms(c.codes));
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(frame.multiplex->lamps[i]->brushColor(), c.red[i] ? red : green) << i;
    }
    frame.OnOffline();
    for (TYesNoShape* lamp : frame.multiplex->lamps)
        EXPECT_EQ(lamp->brushColor(), red) << "offline: all red";
}

TEST(EnMulPage, OnlyTheShownUnitsAlarmsPaintTheLamps)
{
    TfmEnMulPage page;
    page.Frame()->SetAddress("10.0.0.5", 5000);
    page.ShowAlarmLamps({.ip = "10.0.0.5", .port = 5000, .reply = EnMulAlarms({4}), .channelsRed = {}});
    EXPECT_EQ(page.Frame()->multiplex->lamps[0]->brushColor(), BgrColor(bgr::Red));
    // The reply from the other unit holds no codes, so accepting it by mistake would turn lamp 0
    // green. The lamp staying red proves that it was ignored.
    page.ShowAlarmLamps({.ip = "10.0.0.6", .port = 5000, .reply = EnMulAlarms({}), .channelsRed = {}});
    EXPECT_EQ(page.Frame()->multiplex->lamps[0]->brushColor(), BgrColor(bgr::Red)) << "another unit's reply";
    // Here the address matches and just the port differs, so both have to be compared.
    page.ShowAlarmLamps({.ip = "10.0.0.5", .port = 5001, .reply = EnMulAlarms({}), .channelsRed = {}});
    EXPECT_EQ(page.Frame()->multiplex->lamps[0]->brushColor(), BgrColor(bgr::Red))
        << "another unit behind the same address";
}

TEST(EnMulPage, AnotherUnitShowsTheLampsAsBeforeAnyAlarmAndTheSameUnitKeepsThem)
{
    TfmEnMulPage page;
    page.Frame()->SetAddress("10.0.0.5", 5000);
    page.ShowAlarmLamps({.ip = "10.0.0.5", .port = 5000, .reply = EnMulAlarms({4}), .channelsRed = {}});
    page.Frame()->SetAddress("10.0.0.5", 5000);
    EXPECT_EQ(page.Frame()->multiplex->lamps[0]->brushColor(), BgrColor(bgr::Red)) << "the same unit";
    // White is neither the red of an alarm nor the green of a clear channel, so the new unit shows
    // no verdict before its first reply.
    page.Frame()->SetAddress("10.0.0.6", 5000);
    for (TYesNoShape* lamp : page.Frame()->multiplex->lamps)
        EXPECT_EQ(lamp->brushColor(), QColor(Qt::white));
}

TEST_F(EnMulFrameTest, TheMonitorReadsOnlyWhileShownAndOnline)
{
    // Online comes first with the monitor tab still hidden, so the hidden tab alone must hold the
    // read back.
    frame.OnOnline();
    frame.RefreshMonitor();
    // A wait of 0 ms looks just at what has already arrived. The same check succeeds below once
    // the tab is shown.
    EXPECT_FALSE(unit.device().waitForRequestsWith({0x47, 0x48, 0x10, 0x00}, 1, std::chrono::milliseconds(0)));
    frame.multiplex->pgcMul->setCurrentWidget(frame.multiplex->tabMonitor);
    frame.RefreshMonitor();
    EXPECT_TRUE(unit.device().waitForRequestsWith({0x47, 0x48, 0x10, 0x00}, 1, std::chrono::milliseconds(0)));
    EXPECT_TRUE(frame.multiplex->fmMonitor->edtCurStream->text().contains("1.468")) << frame.multiplex->fmMonitor->edtCurStream->text().toStdString();
}

// The online state belongs to the unit it was seen for: another unit is
// online only once its own poll says so, so the monitor asks it nothing
// before; the same unit chosen again stays online.
TEST_F(EnMulFrameTest, AnotherUnitIsNotOnlineUntilItsOwnPollSaysSo)
{
    FakeDevice other("127.0.0.3");
    // The monitor tab is already open, so the online state is the one condition left that can keep
    // the second unit from being asked.
    frame.multiplex->pgcMul->setCurrentWidget(frame.multiplex->tabMonitor);
    frame.OnOnline();
    frame.SetAddress(unit.ip(), unit.port());
    EXPECT_TRUE(frame.Online()) << "the same unit";
    // The second unit is a bare fake device whose count of received requests must stay at zero,
    // which covers any request and not just the monitor's.
    frame.SetAddress(other.ip(), other.port());
    EXPECT_FALSE(frame.Online());
    frame.RefreshMonitor();
    EXPECT_EQ(other.receivedCount(), 0u) << "the monitor asked a unit never seen online";
}

TEST_F(EnMulFrameTest, APidFilterReadWithoutReplyKeepsTheListAndAWriteNeedsARead)
{
    DialogScript dialogs;
    // Nothing has been read yet, so this write must be refused. It accounts for the first of the
    // two messages checked below.
    frame.multiplex->frPidFilter1btnWritePidFilterTableClick();
    EXPECT_TRUE(writesOf(0x11).empty()) << "an empty list would unblock every PID";
    frame.multiplex->frPidFilter1btnGetPidFilterTableClick();
    ASSERT_EQ(frame.multiplex->frPidFilter1->cklbPidFilter->count(), 3);
    // The reply carries a header and no table. This failed read gives the second message, and the
    // three entries from the good read have to stay.
    unit.AnswerAlso({0x47, 0x48, 0x11, 0x00}, {0x47, 0x48, 0x11});
    frame.multiplex->frPidFilter1btnGetPidFilterTableClick();
    EXPECT_EQ(frame.multiplex->frPidFilter1->cklbPidFilter->count(), 3) << "kept";
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"getting failure", "getting failure"}));
    // The kept list still counts as read, so this write goes through after the failed Get. It is
    // sent as 1024 bytes even though just three entries are listed.
    frame.multiplex->frPidFilter1btnWritePidFilterTableClick();
    ASSERT_EQ(writesOf(0x11).size(), 1u);
    EXPECT_EQ(writesOf(0x11)[0].size(), 1024u);
}

TEST_F(EnMulFrameTest, PidPassGetShowsEachChannelsItemsAndSetWritesThemBack)
{
    frame.multiplex->btnGetTransparentTransmitTableClick();
    QTreeWidget* rows = frame.multiplex->fmTransparentTransmit1->lvTransparentTransmit;
    // Both rows belong to input channel 2, shown as 0x0002 in the first column; the third column
    // holds the new PID.
    ASSERT_EQ(rows->topLevelItemCount(), 2);
    EXPECT_EQ(rows->topLevelItem(0)->text(0), "0x0002");
    EXPECT_EQ(rows->topLevelItem(1)->text(2), "0x0201");

    frame.multiplex->btnSetTransparentTransmitTableClick();
    const std::vector<Bytes> writes = writesOf(0x12);
    // Channels without rows are sent with a count of 0, as in 47 48 12 01 00. Leaving them out
    // would let the unit keep old entries that the list no longer shows.
    ASSERT_EQ(writes.size(), 5u) << "every channel, empty ones too";
    EXPECT_EQ(writes[0], B({0x47, 0x48, 0x12, 0x01, 0x00}));
    // Behind the channel and the count, each item takes four bytes, old PID then new PID, high
    // byte first: 01 00 02 00 maps 0x0100 to 0x0200, and 01 01 02 01 maps 0x0101 to 0x0201.
    EXPECT_EQ(writes[1], B({0x47, 0x48, 0x12, 0x02, 0x02, 0x01, 0x00, 0x02, 0x00, 0x01, 0x01, 0x02, 0x01}));
}

TEST_F(EnMulFrameTest, PidPassRowsOutsideTheChannelsOrBeyond64AreRefused)
{
    frame.multiplex->btnGetTransparentTransmitTableClick();
    // Makes an answer for the modal Add dialog that types a channel and accepts. The text is
    // captured by value because the answer runs later, when the dialog opens.
    const auto typeChannel = [](const QString& channel) {
        return [channel](QDialog& d) {
            auto& dialog = dynamic_cast<TfrmTransparentTransmit2&>(d);
            dialog.edtInChId->setText(channel);
            return int(QDialog::Accepted);
        };
    };
    {
        DialogScript dialogs;
        dialogs.answerModal(typeChannel("6"));
        frame.multiplex->fmTransparentTransmit1->btnAdd->click();
        EXPECT_EQ(frame.multiplex->fmTransparentTransmit1->lvTransparentTransmit->topLevelItemCount(), 2) << "no row for channel 6";
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"Input channel 6 has no PID pass list"});
    }
    // AddItem puts rows in without the dialog and its checks. These 64 fill channel 1 exactly, so
    // the next Add through the dialog must be the first one refused.
    for (int i = 0; i < 64; ++i)
        frame.multiplex->fmTransparentTransmit1->AddItem({1, 0, -1, static_cast<std::uint16_t>(0x100 + i), 0x200});
    {
        DialogScript dialogs;
        dialogs.answerModal(typeChannel("1"));
        frame.multiplex->fmTransparentTransmit1->btnAdd->click();
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"Input channel 1 takes at most 64 PIDs"});
    }
    // The 65th row also goes in past the dialog, which shows that Set has to check the limit for
    // itself.
    frame.multiplex->fmTransparentTransmit1->AddItem({1, 0, -1, 0x300, 0x300});
    {
        DialogScript dialogs;
        frame.multiplex->btnSetTransparentTransmitTableClick();
        EXPECT_EQ(dialogs.messages().size(), 1u);
    }
    // Channel 1 still has 65 rows, yet the one message expected names channel 0, so a channel out
    // of range is reported ahead of a list that is too long.
    frame.multiplex->fmTransparentTransmit1->AddItem({0, 0, -1, 0x300, 0x300});
    {
        DialogScript dialogs;
        frame.multiplex->btnSetTransparentTransmitTableClick();
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"Input channel 0 has no PID pass list"});
    }
    // The refusal covers the whole list: not even the channels whose rows are in order may be
    // sent, or the unit would be left half updated.
    EXPECT_TRUE(writesOf(0x12).empty());
}

TEST_F(EnMulFrameTest, TheNitGoesOutBehind4704WithSevenZeroBytes)
{
    frame.multiplex->fmNIT1->edtNetworkId->setText("1");
    frame.multiplex->fmNIT1->edtNetworkName->setText("Net");
    DialogScript dialogs;
    frame.multiplex->fmNIT1btnSendClick();
    EXPECT_TRUE(dialogs.messageTexts().isEmpty()) << dialogs.messageTexts().join("; ").toStdString();
    const std::vector<Bytes> nit = writesOf(0x04);
    ASSERT_EQ(nit.size(), 1u);
    // Two bytes of header and seven zero bytes make 9, and the rest has to be whole 188-byte
    // packets. The smallest valid request is thus 197 bytes.
    ASSERT_GE(nit[0].size(), 188u + 9u);
    EXPECT_EQ((nit[0].size() - 9) % 188, 0u);
    EXPECT_EQ(nit[0][2], 0x47) << "the first packet";
    EXPECT_EQ(Bytes(nit[0].end() - 7, nit[0].end()), Bytes(7, 0));
}

// Checks the request builder directly, with no traffic to the unit. The expected length is taken
// from the packer instead of a fixed number, so it follows the record's content.
TEST_F(EnMulFrameTest, AProgramChangeCarriesItsTlvLengthPlusTwoAndFourFfBytes)
{
    ProgramRecord record{};
    record.channel = 2;
    record.index = 4;
    record.streamCount = 1;
    record.streamTypes[0] = 2;
    record.streamPids[0] = 0x100;
    std::strcpy(record.name, "News");
    Bytes tlv(1024);
    const int length = PackProgramTlv(record, tlv);
    const Bytes request = ProgramChangeRequest(0x48, record);
    // The 12 extra bytes are four of header up to the channel, two of length, bytes 6 and 7, and
    // the four closing FF bytes.
    ASSERT_EQ(request.size(), static_cast<std::size_t>(length) + 12);
    EXPECT_EQ(Bytes(request.begin(), request.begin() + 4), B({0x47, 0x48, 0x07, 0x02}));
    // The length goes high byte first, unlike the words in the settings block, and its extra two
    // match bytes 6 and 7 ahead of the TLV.
    EXPECT_EQ(request[4] << 8 | request[5], length + 2);
    EXPECT_EQ(request[7], 5) << "index + 1";
    EXPECT_EQ(Bytes(request.end() - 4, request.end()), Bytes(4, 0xFF));
}

TEST_F(EnMulFrameTest, ASavedImageHoldsWhatWasReadAndAFailedReadWritesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("enmul.cfg");
    frame.ReadAll();
    frame.ChannelPage(0)->edtProvider->setText("Changed");  // not confirmed: the file takes the controls
    ASSERT_EQ(frame.SaveConfigFile(path), ConfigFileResult::Done);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // The image has a fixed size, however few programs are stored, so a fixed offset can be used
    // to reach a field in it.
    ASSERT_EQ(bytes.size(), 490316);
    const std::optional<EnMulConfigFile> file = ParseEnMulConfigFile(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    ASSERT_TRUE(file);
    // Arrays in the image count channels from 0, so outputs[4] is channel 5 with its three
    // programs and pidPass[1] is channel 2.
    EXPECT_EQ(file->outputs[4].programCount, 3u);
    EXPECT_EQ(file->outputs[0].programs[0].outputSelection, 1);
    // The provider name starts at byte 4 of the block. Finding the edited text there shows that
    // the image was built from the controls and not from the last reply.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->block.data()) + 4, 7), "Changed");
    EXPECT_EQ(file->onOff.length, 640);
    // Byte 128 is the first one of the second row: channel 2, program 0.
    EXPECT_EQ(file->onOff.table[128], 1);
    EXPECT_EQ(file->pidPass[1].count, 2);
    EXPECT_EQ(file->pidPass[1].items[1].newPid, 0x0201);

    const QString second = dir.filePath("second.cfg");
    // One read out of the series comes back without data while the others still succeed. That is
    // enough to fail the save, so the file may be created just after the last read.
    unit.AnswerAlso({0x47, 0x48, 0x13, 0x03}, {0x47, 0x48, 0x13});
    EXPECT_EQ(frame.SaveConfigFile(second), ConfigFileResult::DeviceFailed);
    EXPECT_FALSE(QFile::exists(second)) << "nothing written unless every read succeeded";
}

// The image's block comes from the controls: over a block not read from
// this unit they hold no settings of it. The page tells it as a Set would.
TEST_F(EnMulFrameTest, ASaveOfAUnitNotReadWritesNothingAndSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("enmul.cfg");
    HeadEndUnit other{EnMulUnit(EnMulState::Plausible()), "127.0.0.5"};
    struct Case {
        const char* what;
        std::function<void(TfmEn_Mul&)> before;
    };
    const std::vector<Case> cases = {
        {"never read", [](TfmEn_Mul&) {}},
        {"read, then another unit selected",
         [&](TfmEn_Mul& shown) {
             // The first unit is really read, so the page is full of values when the other unit is
             // selected. The ASSERT below leaves just this lambda and not the whole test.
             shown.ReadAll();
             ASSERT_TRUE(shown.Block().HasLastRead());
             selection.selectUnit(13, other.ip(), other.port());
             shown.SetAddress(other.ip(), other.port());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selection.selectUnit(13, unit.ip(), unit.port());
        // A new page for each case keeps the reading done in one from counting in another.
        TfmEnMulPage page;
        page.Frame()->SetAddress(unit.ip(), unit.port());
        page.Frame()->LoadCaptions();
        page.Frame()->Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
        c.before(*page.Frame());
        {
            // An existing file is planted first. Finding its text afterwards shows that the save
            // did not even open the target for writing, which would have truncated it.
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("old");
        }
        DialogScript dialogs;
        // The save runs through the page hook instead of the frame, because the message to the
        // operator is part of what is checked.
        page.RunHook(PageHook::SaveSuperEncoderFile, path);
        EXPECT_EQ(dialogs.messageTexts(), QStringList{CatalogText(MsgId::ParamsNotReadPressGet)});
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("old"));
    }
}

TEST_F(EnMulFrameTest, AReplaySendsTheStepsInOrderWithEveryStoredProgram)
{
    EnMulConfigFile file;
    file.block = {};
    std::copy(originalBlock.begin(), originalBlock.end(), file.block.begin());
    file.block[240] = 0x10;  // another output bitrate
    // Two channels with 12 and 3 programs give 15 change requests: numbers 0 to 11 carry channel 1
    // and number 12 is the first for channel 2. The stored channel counts from 1, the array from
    // 0.
    for (auto [channel, count] : {std::pair{0, 12u}, {1, 3u}}) {
        file.outputs[channel].programCount = count;
        for (std::uint32_t i = 0; i < count; ++i) {
            file.outputs[channel].programs[i].channel = static_cast<std::uint32_t>(channel + 1);
            file.outputs[channel].programs[i].index = i;
        }
    }
    file.onOff.length = 640;
    // Row 3 is channel 4, so this is byte 389 of the table, program index 5. It is the one set
    // flag and decides which channel is read back at the end.
    file.onOff.table[3 * 128 + 5] = 1;
    file.pidPass[2].count = 1;
    file.pidPass[2].items[0] = {0xFF, 0x0030, 0x0040};
    QTemporaryDir dir;
    const QString path = dir.filePath("replay.cfg");
    const std::vector<std::uint8_t> image = BuildEnMulConfigFile(file);
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<qint64>(image.size()));
    }

    const EnMulReplay replay = frame.ReplayConfigFile(path);
    EXPECT_EQ(replay.result, ConfigFileResult::Done) << replay.unanswered.join(", ").toStdString();
    // The on/off table goes first, then the programs, then the PID pass lists, and the settings
    // block last. Repeats of a command are folded, so the 15 program changes show as one 07.
    EXPECT_EQ(writeOrder(), (std::vector<std::uint8_t>{0x02, 0x07, 0x12, 0x05}));
    const std::vector<Bytes> changes = writesOf(0x07);
    ASSERT_EQ(changes.size(), 15u);
    EXPECT_EQ(changes[11][3], 1);
    EXPECT_EQ(changes[12][3], 2) << "table 1 first";
    EXPECT_EQ(state->onOff[3 * 128 + 5], 1);
    EXPECT_EQ(state->block[240], 0x10);
    EXPECT_EQ(state->pidPass[2].size(), 1u);
    // Once the table is written, the replay reads back the programs of a selected channel. Channel
    // 4 has the one set flag, at index 5, so the request has to name channel 4.
    bool readChannel4 = false;
    for (const auto& r : unit.device().received())
        readChannel4 |= r.bytes == B({0x47, 0x48, 0x08, 0x04, 0x01});
    EXPECT_TRUE(readChannel4) << "the first row with a 1 in its first 32 bytes";
}

// A unit of the configuration-image version takes a Local Load as one image,
// its whole configuration replaced: the block read before is no reading of
// it, and Confirm sends it no more. Before the load Confirm sends as read.
TEST_F(EnMulFrameTest, AConfirmAfterAnImageLoadSendsNoBlockReadBeforeIt)
{
    // Takes an image upload block by block, as any unit takes it; answers
    // every other request as the unit does.
    struct TakesImages : RequestJudge {
        // Keeps the unit's silent switch working while this judge is installed; anything not
        // silenced is answered.
        RequestFate Judge(const Bytes&, bool silent) override
        {
            return silent ? RequestFate::Silenced : RequestFate::Answered;
        }
        // The default replies are kept unless the request belongs to an upload, so the ordinary
        // reads and the Confirm before the load behave as usual.
        void Deliver(const Bytes& r, std::vector<FakeDevice::Reply>& replies) override
        {
            // These four bytes identify the transfer. The sender has to repeat them behind the
            // 0x01 of every data block, or the block is not counted.
            const Bytes transfer = {0x5E, 0x11, 0x0C, 0x07};
            // The opening request resets the counter to block 0, and each data block of this
            // transfer moves it on by one.
            if (r.size() == 8 && r[0] == 0x47 && r[1] == 0xB1)
                block = 0;
            else if (r.size() >= 5 && r[0] == 0x01 && Bytes(r.begin() + 1, r.begin() + 5) == transfer)
                ++block;
            else
                return;
            // The reply names the block wanted next, high byte first, followed by the transfer's
            // identifier. After the first data block that is 00 01 5E 11 0C 07.
            Bytes want = {std::uint8_t(block >> 8), std::uint8_t(block)};
            want.insert(want.end(), transfer.begin(), transfer.end());
            replies = {{want, {}, {}}};
        }
        int block = 0;
    };
    {
        std::lock_guard lock(state->mutex);
        // The version is set before the first Get, so every step of the test sees a unit that
        // takes whole images.
        state->version = TfmEn_Mul::kBlobVersion;
    }
    TakesImages images;
    unit.SetJudge(&images);
    QTemporaryDir dir;
    const QString path = dir.filePath("image.cfg");
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // 700 equal bytes are no parsable configuration file. The load still ends in Done, which
        // shows that an image goes to the unit without being taken apart.
        out.write(QByteArray(700, 'Z'));
    }
    frame.btnGetClick();
    ASSERT_TRUE(frame.btnSet->isEnabled());
    frame.btnSet->click();
    ASSERT_EQ(writesOf(0x05).size(), 1u) << "as read";

    EXPECT_EQ(frame.ReplayConfigFile(path).result, ConfigFileResult::Done);
    // The click does nothing on a disabled button, so the count stays at the one write made before
    // the load.
    frame.btnSet->click();
    EXPECT_EQ(writesOf(0x05).size(), 1u) << "the image undone by the block read before it";
    EXPECT_FALSE(frame.btnSet->isEnabled());
    // The judge lives on this function's stack, while the unit belongs to the fixture and outlives
    // it. It has to be detached before the function returns.
    unit.SetJudge(nullptr);
}

TEST_F(EnMulFrameTest, ADamagedFileIsRefusedBeforeAnythingIsSent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.cfg");
    std::vector<std::uint8_t> image = BuildEnMulConfigFile(EnMulConfigFile{});
    // The length sits low byte first in the image: 81 02 is 641, one above the table size. The
    // rest of the image is well formed, so this field alone must cause the refusal.
    image[487728] = 0x81;  // on/off length 641
    image[487729] = 0x02;
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<qint64>(image.size()));
    }
    EXPECT_EQ(frame.ReplayConfigFile(path).result, ConfigFileResult::FileError);
    EXPECT_EQ(frame.ReplayConfigFile(dir.filePath("missing.cfg")).result, ConfigFileResult::FileError);
    // The damage is in a part that would be sent early, so an empty log shows that the whole file
    // is checked before the first request.
    EXPECT_TRUE(state->writes.empty());
}

// A unit of the firmware that takes a configuration whole replaces what the
// page read with the file: its page holds as little of the unit as one that
// never read it. With the unit silent afterwards, Confirm and an Auto click
// send nothing; both tell the operator or stay off.
// Loading a configuration file from a name that holds a named pipe must never
// open it: the open waits for a writer on the window's thread, so the window
// hangs for good.
TEST_F(EnMulFrameTest, ALoadNeverOpensAPipeUnderTheFileName)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.cfg");
    // Any open for reading would block here, as the pipe has no writer. The mode lets just the
    // owner use it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The missing name comes first as a control: it gives the same FileError, and the watch on the
    // pipe must see no reader there either.
    for (const QString& path : {dir.filePath("missing.cfg"), pipe}) {
        SCOPED_TRACE(path.toStdString());
        const PipeWatch watch(pipe.toStdString());
        EXPECT_EQ(frame.ReplayConfigFile(path).result, ConfigFileResult::FileError);
        EXPECT_FALSE(watch.ReaderSeen()) << "the pipe was opened";
    }
    EXPECT_TRUE(state->writes.empty());
}

TEST_F(EnMulFrameTest, AWholeConfigurationLoadedLeavesNothingOfTheUnitToWriteBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("whole.cfg");
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Five bytes fit into a single block, so the planted dialogue below needs just one request
        // and one acknowledgement.
        out.write("\x01\x02\x03\x04\x05", 5);
    }
    const Bytes transfer = {0xA1, 0xA2, 0xA3, 0xA4};
    // Brings a page to the state under test: fully read, then loaded with a whole configuration.
    // The version changes after the read, so the page starts out with real values of the unit that
    // the load must make worthless.
    const auto upload = [&](TfmEnMulPage& page) {
        page.Frame()->ReadAll();
        ASSERT_TRUE(page.Frame()->btnSet->isEnabled());
        {
            std::lock_guard lock(state->mutex);
            state->version = TfmEn_Mul::kBlobVersion;
        }
        // The unit asks for block 0, then takes the one block.
        Bytes first = {0x00, 0x00};
        first.insert(first.end(), transfer.begin(), transfer.end());
        Bytes taken = {0x00, 0x01};
        taken.insert(taken.end(), transfer.begin(), transfer.end());
        // The answer to the opening request asks for block 0, and the answer to the data block
        // names block 1, which ends the transfer. Both repeat the identifier that the sender picks
        // up from the first one.
        unit.AnswerAlso({0x47, 0xB1}, first);
        unit.AnswerAlso({0x01, 0xA1}, taken);
        DialogScript told;
        page.RunHook(PageHook::LoadSuperEncoderFile, path);
        // Without this proof the case could pass for the wrong reason, with a load that failed
        // early and never replaced anything.
        bool uploaded = false;
        for (const auto& r : unit.device().received())
            uploaded |= r.bytes.size() > 5 && r.bytes[0] == 0x01 && r.bytes[1] == 0xA1;
        ASSERT_TRUE(uploaded) << "the file went to the unit whole";
    };
    struct Case {
        const char* what;
        std::function<void(TfmEnMulPage&)> before;
    };
    const std::vector<Case> cases = {
        {"never read", [](TfmEnMulPage&) {}},
        {"read, then a whole configuration loaded", upload},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous round leaves the unit silent, so it must answer again before this case can
        // read it.
        unit.SetSilent(false);
        selection.selectUnit(13, unit.ip(), unit.port());
        TfmEnMulPage page;
        TfmEn_Mul& shown = *page.Frame();
        shown.SetAddress(unit.ip(), unit.port());
        shown.LoadCaptions();
        shown.Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
        c.before(page);
        unit.SetSilent(true);
        // All three waits are cut to 30 ms after the preparation, which still needed real answers.
        // From here on each request times out.
        shown.autoTimeoutMs = shown.Block().Exchange().getTimeoutMs = shown.Block().Exchange().setTimeoutMs = 30;
        unit.device().clearReceived();
        DialogScript dialogs;
        // Confirm may be disabled or may refuse when clicked; both are accepted as long as no
        // write goes out.
        if (shown.btnSet->isEnabled())
            shown.btnSet->click();
        shown.ChannelPage(1)->chkAuto->click();
        for (const auto& r : unit.device().received()) {
            // Just commands 0x05 and 0x14, the settings block and the Auto flags, count as writes
            // here. Attempts to read the unit again are allowed.
            const bool write = r.bytes.size() > 3 && r.bytes[1] == 0x48 && (r.bytes[2] == 0x05 || r.bytes[2] == 0x14);
            EXPECT_FALSE(write) << "a write of command " << int(r.bytes[2]);
        }
        EXPECT_FALSE(dialogs.messageTexts().isEmpty()) << "the Auto click is refused with a word";
    }
}
