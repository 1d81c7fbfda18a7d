// The IP decoder page (type 0x59) against its emulated unit: the IP table,
// the program routing, the channel settings, the audio streams, the drag from
// the input tree and the monitor.
#include "devices/mux/IpDecoderMul.h"
#include "devices/mux/IpDecoderReplies.h"
#include "devices/mux/IpInputPages.h"
#include "devices/mux/TfmIpDecoder.h"
#include "frames/BlockBinding.h"
#include "frames/TDevMange.h"
#include "IpInputFrameFixture.h"
#include "support/HeadEndEmulator.h"
#include "support/RequestsSent.h"
#include "support/TestWaits.h"
#include "support/emulator/IpDecoderUnits.h"
#include "platform/ReplyWait.h"
#include "support/qt/DialogScript.h"
#include "support/qt/Typing.h"
#include "widgets/LineChart.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"
#include "widgets/TreeHelpers.h"

#include <QApplication>
#include <QPixmap>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vek::test {
namespace {

constexpr std::uint32_t Dotted(int a, int b, int c, int d) { return std::uint32_t(a << 24 | b << 16 | c << 8 | d); }

class IpDecoderFrameTest : public IpInputFrameFixture<TfmIpDecoder> {
protected:
    IpDecoderFrameTest() : IpInputFrameFixture(IpDecoderUnit()) {}

    // Fills input channel n of the input tree from the unit.
    void RefreshInputChannel(int n)
    {
        // The refresh button works on the channel selected in the tree, so the selection has to
        // come before the click; with none, no request is sent.
        frame.tvInputProgram->setCurrentItem(GetChannelNode(frame.tvInputProgram, n));
        frame.btnRefreshInput->click();
    }
};

TEST_F(IpDecoderFrameTest, IpRowsShowTheTableAsTheUnitLaysItOut)
{
    // A bare device with one scripted answer takes the emulated unit's place here, so that the
    // table bytes are the test's own.
    FakeDevice dev;
    Bytes table(96, 0);
    // Row 1: 01 02 03 04, port 1234, reception 2; row 2: multicast.
    const Bytes row1 = {0x01, 0x02, 0x03, 0x04, 0xD2, 0x04, 0x02, 0x00};
    const Bytes row2 = {0x01, 0x01, 0x01, 0xEF, 0xD3, 0x04, 0x01, 0x00};
    std::copy(row1.begin(), row1.end(), table.begin());
    std::copy(row2.begin(), row2.end(), table.begin() + 8);
    Bytes reply = B({0x47, 0x59, 0x01});
    reply.insert(reply.end(), table.begin(), table.end());
    dev.replyTo(B({0x47, 0x59, 0x01}), reply);
    frame.SetAddress(dev.ip(), dev.port());
    frame.ipSetting->btnGetIps->click();

    const IpSettingPage::Row& r1 = frame.ipSetting->rows[0];
    const IpSettingPage::Row& r2 = frame.ipSetting->rows[1];
    // Address and port come lowest byte first, which turns 01 02 03 04 into 4.3.2.1. Four
    // different octets make a wrong order show, which the repeated ones of row 2 would partly
    // hide.
    EXPECT_EQ(r1.ipEdit->GetIP(), Dotted(4, 3, 2, 1));
    EXPECT_EQ(r1.edtPort->text(), "1234");
    EXPECT_TRUE(r1.rbUnicast->isChecked()) << "only 1 is multicast";
    EXPECT_FALSE(r1.ipEdit->isEnabled());
    EXPECT_EQ(r2.ipEdit->GetIP(), Dotted(239, 1, 1, 1));
    EXPECT_TRUE(r2.rbMulticast->isChecked());
    EXPECT_TRUE(r2.ipEdit->isEnabled());
}

TEST_F(IpDecoderFrameTest, SetSendsTwelveRowsBuiltOnTheRead)
{
    frame.ipSetting->btnGetIps->click();
    frame.ipSetting->rows[2].edtPort->setText("5000");
    frame.ipSetting->rows[1].rbMulticast->click();
    unit.device().clearReceived();
    frame.ipSetting->btnSetIps->click();

    const std::vector<Bytes> rows = Sent({0x47, 0x59, 0x02});
    ASSERT_EQ(rows.size(), 12u);
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        // The unit hands out ports 1234 to 1245 with multicast on the odd inputs. Two edits go on
        // top: port 5000 in row 3, sent as 88 13, and multicast in row 2. The other ten rows must
        // match the read byte for byte.
        const int port = n == 3 ? 5000 : 1233 + n;
        const int reception = n == 2 ? 1 : n % 2;
        EXPECT_EQ(rows[std::size_t(n - 1)],
                  B({0x47, 0x59, 0x02, n, n, 1, 1, 239, port & 0xFF, port >> 8, reception, 0}));
    }
}

TEST_F(IpDecoderFrameTest, ARowTheUnitDoesNotTakeIsReportedAndKeptAsRead)
{
    frame.ipSetting->btnGetIps->click();
    frame.ipSetting->rows[2].edtPort->setText("5000");
    frame.ipSetting->rows[3].edtPort->setText("6000");
    // The request for row 3 gets lost while row 4 goes through, so the two edits have different
    // ends. That row 4 is kept shows that this Set goes on after a failed row.
    PrefixLoss judge(B({0x47, 0x59, 0x02, 0x03}));
    unit.SetJudge(&judge);
    DialogScript dialogs;
    frame.ipSetting->btnSetIps->click();
    unit.SetJudge(nullptr);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Setting failure"});
    const std::span<std::uint8_t> kept = frame.ipSetting->Table().LastRead();
    const auto port = [&](int n) {
        // The port sits at bytes 4 and 5 of an eight-byte record, low byte first: for row 3 that
        // is offset 20, where D4 04 gives 1236.
        const std::size_t at = 8 * std::size_t(n - 1) + 4;
        return kept[at] | kept[at + 1] << 8;
    };
    EXPECT_EQ(port(3), 1236) << "what the unit did not take is not kept as its own";
    EXPECT_EQ(port(4), 6000);
}

TEST_F(IpDecoderFrameTest, AnotherUnitShowsNoReceptionOfTheLastOne)
{
    frame.ipSetting->btnGetIps->click();
    // The unit's odd rows are multicast, its even rows unicast with their address closed.
    ASSERT_TRUE(frame.ipSetting->rows[0].rbMulticast->isChecked());
    ASSERT_FALSE(frame.ipSetting->rows[1].ipEdit->isEnabled());
    frame.SetAddress(unit.ip(), unit.port());  // the same unit: nothing changes
    EXPECT_FALSE(frame.ipSetting->rows[1].ipEdit->isEnabled());

    FakeDevice other;
    // A new address drops what the last unit reported. Both buttons of a row end up unchecked,
    // which shows that neither reception is known, and a closed address field opens again.
    frame.SetAddress(other.ip(), other.port());
    for (const IpSettingPage::Row& row : frame.ipSetting->rows) {
        SCOPED_TRACE(row.rbUnicast->objectName().toStdString());
        EXPECT_FALSE(row.rbUnicast->isChecked());
        EXPECT_FALSE(row.rbMulticast->isChecked());
        EXPECT_TRUE(row.ipEdit->isEnabled()) << "as on a page no unit filled";
    }
}

TEST_F(IpDecoderFrameTest, NothingUnreadGoesOut)
{
    // Neither the IP table nor a channel setting leaves before its read.
    frame.ipSetting->SetIpTable();
    // After a read, moving a bar sends the channel's record at once. Here no record has been read,
    // so a send would carry values for the other settings that the unit did not give.
    frame.channels[0].contrast->SetPosition(12);
    frame.ipSetting->gbUnicastSetting->SetServiceAddress();
    // Read from this unit, then another unit is selected.
    frame.btnGet->click();
    // What was read from the first unit must not be written to the second, so a change of address
    // puts the page back to the unread state.
    FakeDevice other;
    frame.SetAddress(other.ip(), other.port());
    frame.ipSetting->SetIpTable();
    frame.channels[0].contrast->SetPosition(13);
    // The read in between did reach the first unit, so there the write commands alone are checked;
    // the second must have received nothing at all.
    EXPECT_TRUE(Sent({0x47, 0x59, 0x02}).empty());
    EXPECT_TRUE(Sent({0x47, 0x59, 0x08}).empty());
    EXPECT_TRUE(Sent({0x47, 0x59, 0x0B}).empty());
    EXPECT_EQ(other.receivedCount(), 0u);
}

TEST_F(IpDecoderFrameTest, TheSetUnderThePagesThatHasNothingToSendIsDisabled)
{
    ExpectTheSetUnderThePagesIsDisabled(0x59);
}

TEST_F(IpDecoderFrameTest, PortEditIsClampedWhenLeft)
{
    const std::pair<const char*, const char*> cases[] = {{"70000", "65535"}, {"abc", "0"}, {"1234", "1234"}};
    QLineEdit* port = frame.ipSetting->rows[0].edtPort;
    for (const auto& [typed, shown] : cases) {
        TypeText(port, typed);
        // The clamp runs when the field loses focus, and a focus event sent by hand does that
        // without a shown window. 70000 comes down to 65535, and text that is no number becomes 0.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(port, &out);
        EXPECT_EQ(port->text(), shown) << typed;
    }
}

TEST_F(IpDecoderFrameTest, ServiceAddressTakesTheWholeReply)
{
    ServiceAddressGroup* group = frame.ipSetting->gbUnicastSetting;
    group->btnGet->click();
    EXPECT_EQ(group->ipEdit->GetIP(), Dotted(192, 168, 1, 50));
    EXPECT_EQ(group->maskEdit->GetIP(), Dotted(255, 255, 255, 0));
    // A reply carrying the address without the mask changes nothing.
    unit.AnswerAlso(B({0x47, 0x59, 0x0A}), B({0x47, 0x59, 0x0A, 9, 0, 0, 10}));
    // The short answer stands for 10.0.0.9. Taking it would pair a new address with the old mask,
    // so a reply must carry all eight bytes before a field changes.
    group->btnGet->click();
    EXPECT_EQ(group->ipEdit->GetIP(), Dotted(192, 168, 1, 50));
    EXPECT_EQ(group->maskEdit->GetIP(), Dotted(255, 255, 255, 0));
}

TEST_F(IpDecoderFrameTest, AServiceAddressSetTheUnitDoesNotAnswerIsTold)
{
    ServiceAddressGroup* group = frame.ipSetting->gbUnicastSetting;
    group->btnGet->click();
    // The answered press comes first as the control: it must raise no message, which shows that
    // the one in the second pass comes from the silence. A new script in each pass keeps the two
    // lists of messages apart.
    for (const bool silent : {false, true}) {
        unit.SetSilent(silent);
        DialogScript dialogs;
        group->btnSet->click();
        EXPECT_EQ(dialogs.messageTexts(), silent ? QStringList{"Setting failure"} : QStringList{}) << silent;
    }
    unit.SetSilent(false);
}

// --- program routing ---------------------------------------------------------------

TEST_F(IpDecoderFrameTest, InputChannelShowsItsProgramsAndTheirOutputs)
{
    TImageList images;
    // Seven separate pixmaps give each icon its own cache key, and a copy of an icon keeps the key
    // of its source. Comparing keys therefore tells which list entry a node shows.
    for (int i = 0; i < 7; ++i) {
        QPixmap pixmap(4, 4);
        pixmap.fill(QColor(i * 30, 0, 0));
        images.append(QIcon(pixmap));
    }
    frame.SetImageList(&images);
    frame.btnRefreshInput->click();  // nothing selected: nothing asked
    EXPECT_TRUE(Sent({0x47, 0x59}).empty());
    RefreshInputChannel(1);
    QTreeWidgetItem* ch1 = GetChannelNode(frame.tvInputProgram, 1);
    EXPECT_EQ(Sent({0x47, 0x59, 0x03}), std::vector<Bytes>{B({0x47, 0x59, 0x03, 0x01})});
    EXPECT_EQ(ch1->text(0), "CH1 Program Count2");
    ASSERT_EQ(ch1->childCount(), 2);
    EXPECT_EQ(ch1->child(0)->text(0), "Program 1 IN1-1 --> 1");
    EXPECT_EQ(ch1->child(1)->text(0), "Program 2 IN1-2") << "output 3 is off";
    EXPECT_EQ(ch1->child(0)->icon(0).cacheKey(), images[4].cacheKey()) << "routed";
    EXPECT_EQ(ch1->child(1)->icon(0).cacheKey(), images[6].cacheKey());
    EXPECT_EQ(ch1->icon(0).cacheKey(), images[3].cacheKey());
}

// A list whose read failed is told and keeps what its channel shows, but none
// of its programs is routed or unrouted until it is read whole again. An
// output refresh ends at the first silent output: the outputs after it were
// not read either.
TEST_F(IpDecoderFrameTest, AProgramOfAListNotReadInTheLastRefreshIsNeitherRoutedNorUnrouted)
{
    RefreshInputChannel(3);
    // Output 3 carries input 3's first program.
    frame.tvInputProgram->setCurrentItem(GetProgramNode(frame.tvInputProgram, 3, 0));
    // Output 3 is empty as the emulated unit starts, and the unroute case below needs a program
    // there to select.
    frame.tvOut1Program->setCurrentItem(GetChannelNode(frame.tvOut1Program, 3));
    frame.btnSelectPrg->click();
    ASSERT_EQ(GetChannelNode(frame.tvOut1Program, 3)->text(0), "CH3 Program Count1");
    frame.SetTimeoutCap(50);  // only the lost requests wait

    const auto refreshInput = [this] { RefreshInputChannel(3); };
    const auto refreshOutputs = [this] { frame.btnRefreshOut->click(); };
    const auto route = [this] {
        frame.tvInputProgram->setCurrentItem(GetProgramNode(frame.tvInputProgram, 3, 0));
        frame.tvOut1Program->setCurrentItem(GetChannelNode(frame.tvOut1Program, 5));
        frame.btnSelectPrg->click();
    };
    // Returns the press for one output. The node is looked up when the press runs, after the
    // refresh, so no item from before it is used. Each case has an output of its own because an
    // accepted press switches that output off.
    const auto unroute = [this](int output) {
        return [this, output] {
            frame.tvOut1Program->setCurrentItem(GetProgramNode(frame.tvOut1Program, output, 0));
            frame.btnUnSelect->click();
        };
    };
    struct Case {
        const char* what;
        Bytes lost;  // the list request that goes unanswered
        std::function<void()> refresh;
        std::function<void()> press;
        bool refused;  // when that list was lost
    };
    // Output 2 is the silent one in the last three cases: 2 itself and 3, which was then not
    // asked, refuse the press, while output 1 was read before the silence and still accepts it.
    const Case cases[] = {
        {"an input whose read failed", B({0x47, 0x59, 0x03, 0x03}), refreshInput, route, true},
        {"the output whose read failed", B({0x47, 0x59, 0x09, 0x02}), refreshOutputs, unroute(2), true},
        {"an output after the silent one", B({0x47, 0x59, 0x09, 0x02}), refreshOutputs, unroute(3), true},
        {"an output before the silent one", B({0x47, 0x59, 0x09, 0x02}), refreshOutputs, unroute(1), false},
    };
    for (const Case& c : cases) {
        for (bool lost : {true, false}) {
            if (!lost && !c.refused)
                break;  // the press acted on the lost refresh already: that was the control
            SCOPED_TRACE(std::string(c.what) + (lost ? ", list lost" : ", read whole again (control)"));
            const qsizetype before = dialogs.messageTexts().size();
            PrefixLoss loss(c.lost);
            // The loss covers the refresh alone. During the press the unit answers again, so a
            // missing write comes from the frame's own refusal and not from a lost request.
            unit.SetJudge(lost ? &loss : nullptr);
            c.refresh();
            unit.SetJudge(nullptr);
            unit.device().clearReceived();
            c.press();
            const bool refused = lost && c.refused;
            if (refused)
                EXPECT_TRUE(Sent({0x47, 0x59}).empty()) << "a route change from a list not read";
            else
                EXPECT_EQ(Sent({0x47, 0x59, 0x06}).size(), 1u);
            const QStringList failure{"getting failure"};
            // The lost refresh gives one message and the refused press a second, so a refused case
            // has two, the accepted one after a loss has one and a control has none.
            EXPECT_EQ(dialogs.messageTexts().mid(before),
                      (lost ? failure : QStringList{}) + (refused ? failure : QStringList{}));
        }
    }
}

TEST_F(IpDecoderFrameTest, RoutingWritesOnlyTheChosenEntry)
{
    RefreshInputChannel(3);
    frame.tvInputProgram->setCurrentItem(GetProgramNode(frame.tvInputProgram, 3, 0));
    frame.tvOut1Program->setCurrentItem(GetChannelNode(frame.tvOut1Program, 5));
    unit.device().clearReceived();
    frame.btnSelectPrg->click();

    // The request carries the whole route table: twelve entries of input, program and output
    // number, one for each output. Output 5 has its entry at 3 + 4 * 3 = 15, the 3 + 12 below, and
    // the rest must go back as read.
    Bytes expected = B({0x47, 0x59, 0x06, 1, 1, 1, 2, 2, 2, 1, 2, 0});
    expected.resize(3 + 36, 0);
    expected[3 + 12] = 0x03;
    expected[3 + 13] = 0x01;
    expected[3 + 14] = 0x05;
    EXPECT_EQ(Sent({0x47, 0x59, 0x06}), std::vector<Bytes>{expected});
    // The trees show the new route.
    EXPECT_EQ(GetProgramNode(frame.tvInputProgram, 3, 0)->text(0), "Program 1 IN3-1 --> 5");
    EXPECT_EQ(GetChannelNode(frame.tvOut1Program, 5)->text(0), "CH5 Program Count1");

    // Switching output 2 off keeps its input and program.
    frame.tvOut1Program->setCurrentItem(GetProgramNode(frame.tvOut1Program, 2, 0));
    unit.device().clearReceived();
    frame.btnUnSelect->click();
    ASSERT_EQ(Sent({0x47, 0x59, 0x06}).size(), 1u);
    const Bytes off = Sent({0x47, 0x59, 0x06})[0];
    // An output is switched off by a 0 in the third byte of its entry; input 2 and program 2 stay
    // in front of it. The entry of output 5, written just before, must survive.
    EXPECT_EQ(Bytes(off.begin() + 6, off.begin() + 9), B({2, 2, 0}));
    EXPECT_EQ(Bytes(off.begin() + 15, off.begin() + 18), B({3, 1, 5}));
}

TEST_F(IpDecoderFrameTest, RouteChangeNeedsItsSelectionsAndTheRead)
{
    RefreshInputChannel(3);
    struct Case {
        const char* what;
        QTreeWidgetItem* input;
        QTreeWidgetItem* output;
    };
    // The output program is left null here and looked up in the loop, after the refresh that fills
    // the output tree. An input channel or an output program is no valid end of a route, so both
    // presses must send nothing, not even the table read.
    const Case cases[] = {
        {"input channel node", GetChannelNode(frame.tvInputProgram, 3), GetChannelNode(frame.tvOut1Program, 5)},
        {"output program node", GetProgramNode(frame.tvInputProgram, 3, 0), nullptr},
    };
    frame.btnRefreshOut->click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame.tvInputProgram->setCurrentItem(c.input);
        frame.tvOut1Program->setCurrentItem(c.output ? c.output : GetProgramNode(frame.tvOut1Program, 1, 0));
        unit.device().clearReceived();
        frame.btnSelectPrg->click();
        EXPECT_TRUE(Sent({0x47, 0x59}).empty());
    }
    // The route table does not come: nothing is written.
    frame.SetTimeoutCap(50);
    // Each route write replaces the whole table. With no table read there is nothing to build it
    // on, so the press ends after the one request for command 05.
    unit.device().silentTo(B({0x47, 0x59, 0x05}));
    frame.tvInputProgram->setCurrentItem(GetProgramNode(frame.tvInputProgram, 3, 0));
    frame.tvOut1Program->setCurrentItem(GetChannelNode(frame.tvOut1Program, 5));
    unit.device().clearReceived();
    frame.btnSelectPrg->click();
    EXPECT_EQ(Sent({0x47, 0x59, 0x05}).size(), 1u);
    EXPECT_TRUE(Sent({0x47, 0x59, 0x06}).empty());
}

TEST_F(IpDecoderFrameTest, OutputRefreshStopsAtTheFirstSilentOutput)
{
    frame.SetTimeoutCap(100);
    unit.device().silentTo(B({0x47, 0x59, 0x09, 0x04}));
    frame.btnRefreshOut->click();
    EXPECT_EQ(Sent({0x47, 0x59, 0x09}).size(), 4u);
    EXPECT_EQ(GetChannelNode(frame.tvOut1Program, 1)->text(0), "CH1 Program Count1");
    // An output that answered shows a count, even 0. A bare CH4 means that the output was not
    // read, and the outputs after it were not asked.
    EXPECT_EQ(GetChannelNode(frame.tvOut1Program, 3)->text(0), "CH3 Program Count0");
    EXPECT_EQ(GetChannelNode(frame.tvOut1Program, 4)->text(0), "CH4");
    EXPECT_EQ(GetChannelNode(frame.tvOut1Program, 12)->text(0), "CH12");
}

TEST_F(IpDecoderFrameTest, ActivationReadsTheUnitAndReactivationKeepsWhatShows)
{
    GetDevMange().Add(unit.ip(), TfmIpDecoder::kTypeCode);
    frame.SetActive(true);
    std::vector<int> commands;
    // Runs of the same command are folded into one entry, so the twelve list requests count as one
    // 09 and the check is on order. The IP table (01) and the service address (0A) come before the
    // output lists.
    for (const Bytes& r : Sent({0x47, 0x59}))
        if (commands.empty() || commands.back() != r[2])
            commands.push_back(r[2]);
    EXPECT_EQ(commands, (std::vector<int>{0x07, 0x01, 0x0A, 0x09}));
    EXPECT_EQ(Sent({0x47, 0x59, 0x09}).size(), 12u);
    RefreshInputChannel(2);

    // The monitor re-activates the shown frame when any unit comes online.
    unit.device().clearReceived();
    // The second activation must neither send a request nor clear the tree; channel 2 was filled
    // by hand, so its two programs would be lost if the page started afresh.
    frame.SetActive(true);
    EXPECT_TRUE(Sent({0x47, 0x59}).empty());
    EXPECT_EQ(GetChannelNode(frame.tvInputProgram, 2)->childCount(), 2);
    frame.SetActive(false);
    GetDevMange().Remove(unit.ip(), TfmIpDecoder::kTypeCode);
}

TEST_F(IpDecoderFrameTest, ModelChannelsRunFrom0To11)
{
    // The model counts channels from 0 while the trees and requests count from 1, so channel 12 is
    // index 11 here. Index 12 and -1 have to throw and not reach past the table.
    EXPECT_NO_THROW(frame.Model().out_ch(11));
    EXPECT_NO_THROW(frame.Model().in_cas(0));
    EXPECT_THROW(frame.Model().out_ch(12), std::out_of_range);
    EXPECT_THROW(frame.Model().out_cas(-1), std::out_of_range);
    EXPECT_THROW(frame.Model().in_cas(12), std::out_of_range);
}

// --- drag and drop --------------------------------------------------------------------

TEST_F(IpDecoderFrameTest, DragStartsAfterSixPixelsWithTheLeftButtonDown)
{
    frame.resize(1000, 700);
    frame.show();
    RefreshInputChannel(3);
    QApplication::processEvents();
    int drags = 0;
    // The drag start is replaced by a counter, so a real drag, which would wait for a drop, does
    // not begin.
    frame.StartDrag = [&drags] { ++drags; };
    QWidget* viewport = frame.tvInputProgram->viewport();
    const QPoint program = frame.tvInputProgram->visualItemRect(GetProgramNode(frame.tvInputProgram, 3, 0)).center();
    const QPoint channel = frame.tvInputProgram->visualItemRect(GetChannelNode(frame.tvInputProgram, 3)).center();
    struct Case {
        QPoint pressed;
        QPoint moved;
        Qt::MouseButtons held;
        int drags;
    };
    // The threshold is taken on each axis alone: 5 and 5 together do not start a drag, while 6 on
    // one axis does, in either direction. The last two cases start none, for want of a held button
    // and of a program under the press.
    const Case cases[] = {
        {program, {5, 5}, Qt::LeftButton, 0},
        {program, {6, 0}, Qt::LeftButton, 1},
        {program, {0, -6}, Qt::LeftButton, 1},
        {program, {6, 0}, Qt::NoButton, 0},
        {channel, {6, 6}, Qt::LeftButton, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.moved.x() << "," << c.moved.y());
        drags = 0;
        QMouseEvent press(QEvent::MouseButtonPress, c.pressed, viewport->mapToGlobal(c.pressed), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        const QPoint to = c.pressed + c.moved;
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, c.held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        EXPECT_EQ(drags, c.drags);
    }
}

TEST_F(IpDecoderFrameTest, DropOnAnOutputChannelRoutesTheDraggedProgram)
{
    frame.resize(1000, 700);
    frame.show();
    RefreshInputChannel(3);
    frame.btnRefreshOut->click();
    QApplication::processEvents();
    QTreeWidget* out = frame.tvOut1Program;
    const QPoint channel5 = out->visualItemRect(GetChannelNode(out, 5)).center();
    const QPoint program1 = out->visualItemRect(GetProgramNode(out, 1, 0)).center();
    // A drop is accepted when it comes from the input tree and lands on a channel node. A program
    // node as the target, or the output tree itself as the source, is refused.
    EXPECT_TRUE(frame.tvOut1ProgramDragOver(frame.tvInputProgram, channel5));
    EXPECT_FALSE(frame.tvOut1ProgramDragOver(frame.tvInputProgram, program1));
    EXPECT_FALSE(frame.tvOut1ProgramDragOver(out, channel5));

    frame.tvInputProgram->setCurrentItem(GetProgramNode(frame.tvInputProgram, 3, 1));
    unit.device().clearReceived();
    frame.tvOut1ProgramDragDrop(frame.tvInputProgram, channel5);
    ASSERT_EQ(Sent({0x47, 0x59, 0x06}).size(), 1u);
    const Bytes written = Sent({0x47, 0x59, 0x06})[0];
    EXPECT_EQ(Bytes(written.begin() + 15, written.begin() + 18), B({3, 2, 5}));
}

// --- channel settings and audio --------------------------------------------------------

TEST_F(IpDecoderFrameTest, GetShowsTheChannelsWithoutSendingThem)
{
    frame.btnGet->click();
    const TfmIpDecoder::Channel& ch3 = frame.channels[2];
    EXPECT_EQ(ch3.brightness->GetPosition(), 43);
    EXPECT_EQ(ch3.saturation->GetPosition(), 60);
    EXPECT_EQ(ch3.contrast->GetPosition(), 70);
    EXPECT_EQ(ch3.volume->GetPosition(), 50);
    EXPECT_EQ(ch3.rgAudioChannel->itemText(ch3.rgAudioChannel->itemIndex()), "Stereo");
    // Filling the bars from the read changes their positions, yet that must not count as an
    // operator's change, or the Get would write the settings straight back.
    EXPECT_TRUE(Sent({0x47, 0x59, 0x08}).empty());
    EXPECT_EQ(Sent({0x47, 0x59, 0x01}).size(), 1u) << "the IP table follows";
}

TEST_F(IpDecoderFrameTest, AChannelChangeSendsItsRecordAtOnce)
{
    frame.btnGet->click();
    const TfmIpDecoder::Channel& ch3 = frame.channels[2];
    struct Case {
        std::function<void()> change;
        Bytes sent;
    };
    // Behind the command stand the channel, the audio mode, volume, brightness, saturation and
    // contrast, so 0x32 is the volume of 50. The changes add up: the second record still has the
    // contrast 0x28 (40) from the first, and the third keeps both.
    const Case cases[] = {
        {[&] { ch3.contrast->SetPosition(40); }, B({0x47, 0x59, 0x08, 0x03, 0x03, 0x32, 0x2B, 0x3C, 0x28})},
        {[&] { ch3.brightness->SetPosition(100); }, B({0x47, 0x59, 0x08, 0x03, 0x03, 0x32, 0x64, 0x3C, 0x28})},
        {[&] { ch3.rgAudioChannel->button(1)->click(); }, B({0x47, 0x59, 0x08, 0x03, 0x01, 0x32, 0x64, 0x3C, 0x28})},
    };
    for (const Case& c : cases) {
        unit.device().clearReceived();
        c.change();
        EXPECT_EQ(Sent({0x47, 0x59, 0x08}), std::vector<Bytes>{c.sent});
    }
}

// A press on the volume bar beside its handle writes the channel at once;
// the operator holds it while the write waits past the bar's repeat delay.
// The repeat must not start a second write inside that wait.
TEST_F(IpDecoderFrameTest, AVolumeBarHeldThroughItsWriteStartsNoSecondWrite)
{
    frame.btnGet->click();
    frame.resize(900, 700);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const TfmIpDecoder::Channel& ch1 = frame.channels[0];
    frame.pgcIpDecoder->setCurrentWidget(ch1.page);
    QApplication::processEvents();
    QScrollBar* bar = ch1.volume->ScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const QPoint beside(bar->width() - 20, bar->height() / 2);
    unit.device().clearReceived();
    unit.device().silentTo(B({0x47, 0x59, 0x08}));
    DialogScript dialogs;  // the write gets no reply: its failure is told
    {
        // The handler runs while the write waits for its answer. It keeps processing events for
        // 700 ms, so the bar's repeat timer can fire, and lets the button go itself, because
        // mousePress does not return until the write has ended.
        WaitTimeScope heldPastTheRepeat([&](int) {
            QElapsedTimer held;
            held.start();
            while (held.elapsed() < 700)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::mouseRelease(bar, Qt::LeftButton, {}, beside);
        });
        QTest::mousePress(bar, Qt::LeftButton, {}, beside);
    }
    QApplication::processEvents();

    EXPECT_EQ(Sent({0x47, 0x59, 0x08}).size(), 1u);
    EXPECT_EQ(NestedReplyWaits(), 0);
    EXPECT_FALSE(bar->isSliderDown());
}

TEST_F(IpDecoderFrameTest, ShowingAChannelPageFillsItsAudioStreams)
{
    frame.pgcIpDecoder->setCurrentWidget(frame.channels[4].page);
    QComboBox* list = frame.channels[4].cbAudioSelect;
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), "0044");
    EXPECT_EQ(list->itemText(2), "0046");
    // Each entry carries the stream number, counted from 1, as its data, and the PID in hex as its
    // text. The unit is told the number, so picking the third entry sends 03.
    EXPECT_EQ(list->itemData(2).toInt(), 3);
    EXPECT_EQ(list->currentText(), "0045") << "selection byte 4 is 2";
    EXPECT_TRUE(Sent({0x47, 0x59, 0x12}).empty());

    list->setCurrentIndex(2);
    EXPECT_EQ(Sent({0x47, 0x59, 0x12}), std::vector<Bytes>{B({0x47, 0x59, 0x12, 0x03})});
    EXPECT_EQ(frame.AudioChoice()[4], 3);

    // Channel 4 has no audio stream: an empty list, nothing more sent.
    unit.device().clearReceived();
    frame.pgcIpDecoder->setCurrentWidget(frame.channels[3].page);
    EXPECT_EQ(frame.channels[3].cbAudioSelect->count(), 0);
    EXPECT_EQ(Sent({0x47, 0x59}).size(), 2u);
}

// Channel 5 has three audio streams, numbered from 1: a selection none of
// them carries shows unknown, and nothing goes to the unit until the
// operator picks a stream.
TEST_F(IpDecoderFrameTest, AnAudioSelectionNoStreamCarriesShowsUnknown)
{
    QComboBox* list = frame.channels[4].cbAudioSelect;
    for (std::uint8_t selection : {0, 4, 0xFF}) {
        SCOPED_TRACE(int(selection));
        Bytes reply = B({0x47, 0x59, 0x11});
        // One selection byte per channel, all 2 except channel 5's, which is the fifth byte and so
        // has offset 4.
        reply.resize(3 + kIpDecoderChannels, 2);
        reply[3 + 4] = selection;
        unit.AnswerAlso(B({0x47, 0x59, 0x11}), reply);
        // The list is filled when its page comes up, and on later passes channel 5 is already in
        // front. Going to channel 1 first makes the return a page change.
        frame.pgcIpDecoder->setCurrentWidget(frame.channels[0].page);
        unit.device().clearReceived();
        frame.pgcIpDecoder->setCurrentWidget(frame.channels[4].page);
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->currentIndex(), -1);
        EXPECT_EQ(list->placeholderText(), "unknown");
        EXPECT_TRUE(Sent({0x47, 0x59, 0x12}).empty());

        list->setCurrentIndex(0);
        EXPECT_EQ(Sent({0x47, 0x59, 0x12}), std::vector<Bytes>{B({0x47, 0x59, 0x12, 0x01})});
    }
}

TEST(IpDecoderReplies, AudioPidsAreCutToTheListAndTheReply)
{
    struct Case {
        Bytes payload;
        std::size_t count;
    };
    // The first byte claims 200 PIDs, 150 follow, and 128 are taken. The last one kept, index 127,
    // is 01 7F, as a PID comes high byte first.
    Bytes full = {200};
    for (int i = 0; i < 150; ++i)
        full.insert(full.end(), {0x01, std::uint8_t(i)});
    const Case cases[] = {
        {{3, 0x00, 0x44, 0x00, 0x45, 0x00, 0x46}, 3},
        {{5, 0x00, 0x44, 0x00, 0x45, 0x00}, 2},  // the reply stops inside the third PID
        {full, 128},
        {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeAudioPids(c.payload).size(), c.count);
    EXPECT_EQ(DecodeAudioPids(full)[127], 0x017F);
}

// --- monitor ----------------------------------------------------------------------------

TEST_F(IpDecoderFrameTest, MonitorReadsOnlyWhileItsPageShows)
{
    frame.RefreshStatus();
    EXPECT_TRUE(Sent({0x47, 0x59, 0x10}).empty());
    frame.pgcIpDecoder->setCurrentWidget(frame.tabMonitor);
    frame.RefreshStatus();
    EXPECT_EQ(Sent({0x47, 0x59, 0x10}).size(), 1u);
    const ChartSeries* total = frame.monitor->series[0];
    EXPECT_EQ(total->name(), "TOTAL");
    EXPECT_EQ(total->count(), IpInputMonitor::kPoints);
    EXPECT_DOUBLE_EQ(total->at(24).y(), 78.0);
    EXPECT_DOUBLE_EQ(total->at(24).x(), 25.0);
    EXPECT_DOUBLE_EQ(frame.monitor->series[5]->at(24).y(), 5.0);
    EXPECT_EQ(frame.monitor->XLabels().back(), "26");
}

TEST_F(IpDecoderFrameTest, MonitorLabelsRunPast999To1AndSkipMissingReplies)
{
    frame.pgcIpDecoder->setCurrentWidget(frame.tabMonitor);
    frame.monitor->SetSampleCounter(998);
    // The labels go from 999 to 1000 and then start again at 1, with no 0 between them.
    for (int i = 0; i < 3; ++i)
        frame.RefreshStatus();
    const QStringList labels = frame.monitor->XLabels();
    EXPECT_EQ(labels.mid(labels.size() - 3), (QStringList{"999", "1000", "1"}));

    frame.SetTimeoutCap(50);
    unit.SetSilent(true);
    frame.RefreshStatus();
    EXPECT_EQ(frame.monitor->XLabels(), labels) << "no point without a reply";
}

TEST(IpDecoderReplies, RateBlocksPlaceTheChannelsByTheirSize)
{
    // The long block is 27 words of four bytes, low byte first. The total is in word 26, where 70
    // 94 is 38000, and channel 1 in word 14, where E8 03 is 1000.
    Bytes wide(108, 0);
    wide[26 * 4] = 0x70;  // 38000
    wide[26 * 4 + 1] = 0x94;
    wide[14 * 4] = 0xE8;  // channel 1: 1000
    wide[14 * 4 + 1] = 0x03;
    const auto rates = DecodeChannelRates(wide, 108);
    ASSERT_TRUE(rates);
    EXPECT_EQ(rates->total, 38000u);
    EXPECT_EQ(rates->channel[0], 1000u);
    EXPECT_FALSE(DecodeChannelRates(Bytes(51, 0), 52)) << "a short reply is no reading";
}

}  // namespace
}  // namespace vek::test
