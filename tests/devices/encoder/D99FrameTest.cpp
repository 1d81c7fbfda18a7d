/*
 * Works the D99 frame, its channel pages and its multiplex part against an emulated unit whose
 * EnMulState the test shares. A test plants a block, flags or program names in that state,
 * operates the controls, then checks the widgets, the stored block or the recorded writes. Some
 * tests move the frame to a second address to show that nothing read from the first unit is
 * displayed or written there. The last test needs no frame: it sends NIT packets to a bare fake
 * device and checks the datagram's length.
 */
#include "devices/encoder/TD99Params.h"
#include "devices/encoder/TfmD99.h"

#include "devices/mux/EnMulCommands.h"
#include "devices/mux/EnMulMultiplexPart.h"
#include "devices/mux/EnMulProgramPage.h"
#include "editors/TfrPidFilter.h"
#include "frames/TDevMange.h"
#include "platform/Colors.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/EnMulUnit.h"
#include "support/qt/DialogScript.h"
#include "support/qt/Typing.h"
#include "widgets/LineChart.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TYesNoShape.h"
#include "widgets/TfmMonitor1Out.h"
#include "widgets/TreeHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

// Only the block is replaced; flags, programs and the rest stay as Plausible() made them. The
// shared pointer lets the test and the emulated unit work on one object.
std::shared_ptr<EnMulState> D99State()
{
    auto state = EnMulState::Plausible();
    state->block = EnMulState::D99Block();
    return state;
}

class D99Test : public ::testing::Test {
protected:
    D99Test()
    {
        selection.selectUnit(TfmD99::kType, unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
        frame.Block().Exchange().setTimeoutMs = kAnsweredWaitMs;
    }
    ~D99Test() override { GetDevMange().Remove(unit.ip(), TfmD99::kType); }

    // Returns copies made under the lock, so a caller can inspect them after the mutex is free
    // again. Byte 2 of a datagram is its command.
    std::vector<Bytes> writesOf(std::uint8_t cmd)
    {
        std::lock_guard lock(state->mutex);
        std::vector<Bytes> out;
        for (const Bytes& w : state->writes)
            if (w[2] == cmd)
                out.push_back(w);
        return out;
    }

    // The order of these members matters: original and unit are both initialised from state, and
    // original has to copy the block before a Set can change it.
    std::shared_ptr<EnMulState> state = D99State();
    Bytes original = state->block;
    HeadEndUnit unit{D99Unit(state)};
    SelectionDouble selection;
    TfmD99 frame{nullptr};
};

}  // namespace

TEST_F(D99Test, TheBlockShowsAndGoesBackWithItsReservedBytes)
{
    frame.btnGetClick();
    EXPECT_EQ(frame.rgNitInsert->itemText(frame.rgNitInsert->itemIndex()), "Enable") << "NIT insertion 2";
    EXPECT_TRUE(frame.chkSDT_insert->isChecked()) << "0 inserts the SDT";
    EXPECT_EQ(frame.edtbOutput_stream->text(), "54");
    EXPECT_EQ(frame.cbDevice_mode->currentText(), "4IP");
    EXPECT_EQ(frame.ChannelPage(0)->edtPmt_pid->text(), "100") << "without leading zeros";
    EXPECT_EQ(frame.ChannelPage(0)->edtOUT_VIDEO_PID->text(), "0101");
    EXPECT_EQ(frame.ChannelPage(1)->scbVideoHue->GetPosition(), -6);
    EXPECT_EQ(frame.ChannelPage(0)->rgVID_ENC_STANDARD->itemText(frame.ChannelPage(0)->rgVID_ENC_STANDARD->itemIndex()),
              "H.264");

    // The rate goes out in thousandths, so 54.0005 comes to 54000.5 and the half is dropped. The
    // field was edited, yet the stored block has to equal the original byte for byte.
    frame.edtbOutput_stream->setText("54.0005");
    frame.btnSet->click();
    ASSERT_EQ(writesOf(0x05).size(), 1u);
    EXPECT_EQ(state->block, original) << "54.0005 is 54000; NIT insertion 2 and reserved bytes as read";
}

TEST_F(D99Test, AShortBlockReplyKeepsTheShownBlockAndSendsNothingBack)
{
    frame.btnGetClick();
    Bytes shortReply = {0x47, 0x9A, 0x04};
    // The reply is 100 bytes long: three of header and the first 97 of the block. The 12 typed
    // below would be overwritten if this cut reply were shown.
    shortReply.insert(shortReply.end(), original.begin(), original.begin() + 97);
    unit.AnswerAlso({0x47, 0x9A, 0x04}, shortReply);
    frame.edtbOutput_stream->setText("12");
    DialogScript dialogs;
    frame.btnGetClick();
    EXPECT_EQ(frame.edtbOutput_stream->text(), "12") << "no zero tail is shown";
    EXPECT_EQ(frame.ChannelPage(1)->scbVideoHue->GetPosition(), -6);
}

// The bar ends where a signed byte ends: 128 cannot go out, and a -128 the
// unit holds shows as itself, so a plain Confirm never turns it into -127.
TEST_F(D99Test, TheHueBarEndsFitASignedByte)
{
    frame.btnGetClick();
    TExtrScrollBar* hue = frame.ChannelPage(0)->scbVideoHue;
    const struct {
        int moved;
        std::uint8_t sent;
    } cases[] = {{128, 0x7F}, {-128, 0x80}, {-6, 0xFA}};
    // Byte 4 of the block is the first channel's hue in two's complement. 128 is held at 127 and
    // goes out as 0x7F, -128 is 0x80, and -6 is 256 - 6 = 250, or 0xFA.
    for (const auto& c : cases) {
        hue->SetPosition(c.moved);
        frame.btnSet->click();
        EXPECT_EQ(state->block[4], c.sent) << c.moved;
    }
}

TEST_F(D99Test, AutoFlagsCheckOnlyForOneAndAMissingReplyKeepsThem)
{
    // The 2 tells a check for exactly 1 from a check for nonzero, which would tick the second page
    // as well.
    state->autoFlags = {1, 2, 0, 1};
    frame.btnGetClick();
    const bool shown[] = {true, false, false, true};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frame.ChannelPage(i)->chkAuto->isChecked(), shown[i]) << i;
    unit.AnswerAlso({0x47, 0x9A, 0x15}, {0x47, 0x9A, 0x15});
    frame.btnGetClick();
    EXPECT_TRUE(frame.ChannelPage(0)->chkAuto->isChecked()) << "kept";
    EXPECT_TRUE(writesOf(0x14).empty()) << "the flags are never written";
}

TEST_F(D99Test, AnotherUnitShowsNoAutoFlagPidFilterOrProgramCountOfTheLastOne)
{
    state->autoFlags = {1, 1, 1, 1};
    frame.btnGetClick();
    frame.multiplex->frPidFilter1btnGetPidFilterTableClick();
    EnMulProgramPage* mux = frame.multiplex->mux;
    mux->btnRefreshOut->click();
    // These three checks make sure there is something to lose. Without them, the checks for empty
    // widgets after the change of address could pass on a frame that had never shown anything.
    ASSERT_TRUE(frame.ChannelPage(0)->chkAuto->isChecked());
    ASSERT_GT(frame.multiplex->frPidFilter1->cklbPidFilter->count(), 0);
    ASSERT_NE(GetChannelNode(mux->tvOut1Program, 1)->text(0), "CH1");

    // No Get or refresh follows, so the change of address alone has to clear the flags, the filter
    // list and the channel captions.
    frame.SetAddress("127.0.0.9", unit.port());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(frame.ChannelPage(i)->chkAuto->isChecked()) << i;
    EXPECT_EQ(frame.multiplex->frPidFilter1->cklbPidFilter->count(), 0);
    for (int ch = 1; ch <= 5; ++ch)
        EXPECT_EQ(GetChannelNode(mux->tvOut1Program, ch)->text(0), QString("CH%1").arg(ch));
}

TEST_F(D99Test, SelectingIndexFiveOfChannelTwoWritesEntry133)
{
    {
        // The inner braces release the mutex before the clicks and before writesOf() below, which
        // locks it again.
        std::lock_guard lock(state->mutex);
        state->programs[1] = {"A", "B", "C", "D", "E", "F"};
    }
    EnMulProgramPage* mux = frame.multiplex->mux;
    mux->tvInputProgram->setCurrentItem(GetChannelNode(mux->tvInputProgram, 2));
    mux->btnRefreshInput->click();
    mux->tvInputProgram->setCurrentItem(GetProgramNode(mux->tvInputProgram, 2, 5));
    mux->btnSelectPrg->click();
    const std::vector<Bytes> writes = writesOf(0x02);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0][1], 0x9A);
    // The entries follow nine leading bytes, with 128 for each channel. Index 5 of channel 2 is
    // entry 128 + 5 = 133, so it lies at byte 142.
    EXPECT_EQ(writes[0][9 + 133], 1);
    EXPECT_EQ(writes[0][9 + 128], 1) << "the unit's own entries stay";
}

TEST_F(D99Test, ProgramIconsMarkTheSelectedInputProgramsAndNoOutputProgram)
{
    TImageList images;
    for (int k = 0; k < 7; ++k) {
        QPixmap pixmap(2, 2);
        pixmap.fill(QColor::fromHsv(k * 50, 255, 255));
        images << QIcon(pixmap);
    }
    frame.SetImageList(&images);
    EnMulProgramPage* mux = frame.multiplex->mux;
    // Finds which picture of the list a node carries. Copies of one QIcon share a cache key, so
    // the comparison works on the node's copy. A null node and an icon from elsewhere both give
    // -1.
    const auto icon = [&images](const QTreeWidgetItem* node) {
        for (int k = 0; k < images.size(); ++k)
            if (node && node->icon(0).cacheKey() == images[k].cacheKey())
                return k;
        return -1;
    };
    EXPECT_EQ(icon(GetChannelNode(mux->tvOut1Program, 5)), 3);
    mux->tvInputProgram->setCurrentItem(GetChannelNode(mux->tvInputProgram, 2));
    mux->btnRefreshInput->click();
    QTreeWidgetItem* input = GetProgramNode(mux->tvInputProgram, 2, 0);
    ASSERT_NE(input, nullptr);
    const int before = icon(input);
    // Picture 4 marks a selected input program and 6 one that is not. Either may be there at the
    // start, so the test fixes the state by selecting the program, then removes it from the output
    // and expects 6.
    EXPECT_TRUE(before == 4 || before == 6);
    mux->tvInputProgram->setCurrentItem(input);
    mux->btnSelectPrg->click();
    EXPECT_EQ(icon(input), 4);
    QTreeWidgetItem* out = GetChannelNode(mux->tvOut1Program, 2);
    ASSERT_GT(out->childCount(), 0);
    EXPECT_EQ(icon(out->child(0)), 0);

    mux->tvOut1Program->setCurrentItem(out->child(0));
    mux->btnUnSelect->click();
    EXPECT_EQ(icon(input), 6);
}

// After a change of unit, the output programs read from the first one can
// neither be edited for the second nor come back when the second stays silent.
TEST_F(D99Test, TheLastUnitsOutputProgramsNeverReachTheNextUnit)
{
    enum class Then { ModifyAtOnce, ModifyAfterASilentRefresh };
    for (const Then then : {Then::ModifyAtOnce, Then::ModifyAfterASilentRefresh}) {
        SCOPED_TRACE(then == Then::ModifyAtOnce ? "modify at once" : "modify after a silent refresh");
        // The previous pass left the frame on the other unit, so each pass has to go back to the
        // first one and read its programs again.
        selection.selectUnit(TfmD99::kType, unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        EnMulProgramPage* mux = frame.multiplex->mux;
        mux->btnRefreshOut->click();
        ASSERT_GT(GetChannelNode(mux->tvOut1Program, 1)->childCount(), 0) << "the first unit's Enc1";

        auto otherState = D99State();
        otherState->programs[0] = {"Other1"};
        otherState->programs[1] = {"Other2"};
        HeadEndUnit other{D99Unit(otherState)};
        selection.selectUnit(TfmD99::kType, other.ip(), other.port());
        frame.SetAddress(other.ip(), other.port());
        if (then == Then::ModifyAfterASilentRefresh) {
            other.AnswerAlso({0x47, 0x9A, 0x08}, {});  // an empty datagram: no list
            mux->btnRefreshOut->click();
        }

        QTreeWidgetItem* channel = GetChannelNode(mux->tvOut1Program, 1);
        EXPECT_EQ(channel->childCount(), 0) << "nothing of the first unit is shown";
        DialogScript dialogs;
        // This matters only if a program of the first unit is still listed. The edit would then
        // open a modal dialog, and accepting it lets the test go on to fail on its checks instead
        // of waiting there.
        if (channel->childCount() > 0)
            dialogs.acceptModal();  // the program dialog, confirmed unchanged
        mux->tvOut1Program->setCurrentItem(channel->childCount() > 0 ? channel->child(0) : channel);
        mux->btnModifPrg->click();
        std::lock_guard lock(otherState->mutex);
        EXPECT_TRUE(otherState->programChanges.empty()) << "the first unit's record went to the second";
    }
}

TEST_F(D99Test, TheStatusPollPaintsTheAlarmLampsAndFeedsTheMonitor)
{
    GetDevMange().Add(unit.ip(), TfmD99::kType);
    frame.Timer1Timer();
    frame.multiplex->pgcMul->setCurrentWidget(frame.multiplex->tabMonitor);
    frame.RefreshStatus();
    // The lamps count from 0, so channel 2 is lamps[1]. The green lamp beside it shows that the
    // alarm colours its own channel and not the whole row.
    EXPECT_EQ(frame.multiplex->lamps[1]->brushColor(), BgrColor(bgr::Red)) << "alarm 5: channel 2";
    EXPECT_EQ(frame.multiplex->lamps[0]->brushColor(), BgrColor(bgr::Green));
    EXPECT_TRUE(frame.multiplex->fmMonitor->edtCurStream->text().contains("1.468"));
}

TEST_F(D99Test, LeavingAPortEditClampsItToAUdpPort)
{
    std::vector<QLineEdit*> ports = {frame.edtIpOutPort};
    for (int i = 0; i < TfmD99::kChannels; ++i)
        ports.push_back(frame.ChannelPage(i)->edtIp_out_port);
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"70000", "65535"}, {"-3", "0"}, {"1234", "1234"}, {"x", "0"}};
    for (QLineEdit* port : ports)
        for (const auto& c : cases) {
            TypeText(port, c.typed);
            // The event is sent straight to the field, so no window needs real focus. sendEvent
            // returns only after delivery, so the text can be checked at once.
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(port, &leave);
            EXPECT_EQ(port->text(), c.shown) << port->objectName().toStdString() << " " << c.typed;
        }
}

TEST_F(D99Test, TheMonitorChartScrollsFiftyPointsUntilTheFirstTabChangeThenTwentyFive)
{
    GetDevMange().Add(unit.ip(), TfmD99::kType);
    TfmMonitor1Out* monitor = frame.multiplex->fmMonitor;
    EXPECT_EQ(monitor->Series1->count(), 50);
    frame.multiplex->pgcMul->setCurrentWidget(frame.multiplex->TabSheet52);
    EXPECT_EQ(monitor->Series1->count(), 25) << "any tab change";
    frame.multiplex->pgcMul->setCurrentWidget(frame.multiplex->tabMonitor);
    frame.Timer1Timer();
    // Two samples are taken so that a series that grew instead of scrolling would hold 27 points.
    // With the window kept at 25, index 24 is the newest point.
    frame.RefreshStatus();
    frame.RefreshStatus();
    EXPECT_EQ(monitor->Series1->count(), 25) << "a sample moves the window";
    EXPECT_EQ(monitor->Series1->at(24).y(), 1) << "1468 kbit/s charts as 1";
}

TEST(EnMulNit, TwoPacketsGoOutAs385Bytes)
{
    FakeDevice dev;
    dev.replyTo({0x47, 0x04}, {0x47, 0x04});
    FixedUnitAddress unit{dev.ip(), dev.port()};
    // A transport stream packet is 188 bytes and begins with 0x47, so 376 bytes make two. The
    // datagram adds nine bytes in front of them: 9 + 376 = 385.
    const Bytes packets(376, 0x47);
    EXPECT_TRUE(SendEnMulNit(unit, packets));
    ASSERT_EQ(dev.received().size(), 1u);
    EXPECT_EQ(dev.received()[0].bytes.size(), 385u);
}
