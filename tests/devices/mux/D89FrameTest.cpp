// The ISDB-T remultiplexer page against its emulated unit: the nine blocks
// behind one Get and Set, the lists relabelled by mode, the segment total,
// the PMT layer rows and the table send speeds.
#include "devices/mux/TfmD89.h"
#include "devices/mux/TfmD89Mul.h"
#include "devices/mux/TfmD89DateTime.h"
#include "devices/mux/TfmD89Nit.h"
#include "devices/mux/TfmD89PidPass.h"
#include "devices/mux/TfmD89Sfn.h"
#include "devices/mux/TfmLocal_time_offse_frame.h"
#include "platform/CatalogText.h"
#include "frames/SideValues.h"
#include "platform/Colors.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/IsdbMuxUnits.h"
#include "support/qt/DialogScript.h"
#include "support/qt/EventWait.h"
#include "widgets/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QPixmap>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace vek::test {
namespace {

constexpr int kD89FrameSilentMs = 30;

class D89FrameTest : public ::testing::Test {
protected:
    D89FrameTest()
    {
        selection.selectUnit(0x89, unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.speeds.timeoutMs = kAnsweredWaitMs;
        frame.btnGetClick();
        unit.device().clearReceived();
    }

    std::vector<Bytes> sent() const
    {
        std::vector<Bytes> out;
        for (const auto& r : const_cast<HeadEndUnit&>(unit).device().received())
            out.push_back(r.bytes);
        return out;
    }
    // The request that begins with head, with the bytes behind it.
    Bytes sentWith(const Bytes& head) const
    {
        for (const Bytes& b : sent())
            if (b.size() > head.size() && StartsWith(b, head))
                return Bytes(b.begin() + std::ptrdiff_t(head.size()), b.end());
        return {};
    }
    bool isRed(QWidget* w) const { return w->palette().color(QPalette::Base) == BgrColor(bgr::Red); }

    HeadEndUnit unit{IsdbMuxUnit()};
    SelectionDouble selection;
    DialogScript dialogs;
    TfmD89 frame{nullptr};
    TfmD89::OutputControls& out1 = frame.out[0];
    TfmD89::OutputControls& out2 = frame.out[1];
};

TEST_F(D89FrameTest, GetShowsEveryBlockOfBothOutputs)
{
    EXPECT_EQ(out1.transMode->currentText(), "8k(mode 3)");
    EXPECT_EQ(out1.guardInterval->currentText(), "1/8");
    EXPECT_TRUE(out1.partialReception->isChecked());
    EXPECT_EQ(out1.layers[1].carrier->currentText(), "64QAM");
    EXPECT_EQ(out1.layers[1].codeRate->currentText(), "3/4");
    EXPECT_EQ(out1.layers[0].interleave->currentText(), "2");  // code 2 in mode 3
    EXPECT_EQ(out2.layers[0].interleave->currentText(), "2");  // code 1 in mode 2
    EXPECT_EQ(out1.layers[1].segments->currentText(), "12");
    EXPECT_EQ(out1.segmentTotal->text(), "13");
    EXPECT_EQ(out2.segmentTotal->text(), "13");
    // Ids in hexadecimal without padding or prefix.
    EXPECT_EQ(out1.transportStreamId->text(), "7FE1");
    EXPECT_EQ(out2.originalNetworkId->text(), "7FE2");
    EXPECT_EQ(out1.bandwidth->currentText(), "6M");
    EXPECT_EQ(out1.tables[1]->itemText(out1.tables[1]->itemIndex()), "Layer A");
    EXPECT_EQ(out2.tables[1]->itemText(out2.tables[1]->itemIndex()), "Off");
    EXPECT_EQ(out2.tables[4]->itemText(out2.tables[4]->itemIndex()), "Layer C");
    EXPECT_TRUE(out1.pmt[0][0]->isChecked());
    EXPECT_TRUE(out1.pmt[1][1]->isChecked());
    EXPECT_FALSE(out1.pmt[1][0]->isChecked());
    EXPECT_TRUE(frame.btnSet->isEnabled());
}

TEST_F(D89FrameTest, SegmentTotalIsNormalOnlyAtThirteen)
{
    struct Case {
        int a, b, c;
        QString total;
        bool red;
    };
    const std::vector<Case> cases = {{5, 4, 4, "13", false}, {5, 4, 3, "12", true}, {13, 0, 0, "13", false},
                                     {1, 0, 0, "1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total.toStdString());
        out2.layers[0].segments->setCurrentIndex(out2.layers[0].segments->findText(QString::number(c.a)));
        out2.layers[1].segments->setCurrentIndex(out2.layers[1].segments->findText(QString::number(c.b)));
        out2.layers[2].segments->setCurrentIndex(out2.layers[2].segments->findText(QString::number(c.c)));
        EXPECT_EQ(out2.segmentTotal->text(), c.total);
        EXPECT_EQ(isRed(out2.segmentTotal), c.red);
        EXPECT_EQ(isRed(out2.layers[2].segments), c.red);
    }
}

TEST_F(D89FrameTest, ModeChangeRelabelsTheInterleaveListsOnTheSameIndex)
{
    out1.layers[2].interleave->setCurrentIndex(2);
    out1.transMode->setCurrentIndex(0);  // mode 1
    EXPECT_EQ(out1.layers[2].interleave->currentIndex(), 2);
    EXPECT_EQ(out1.layers[2].interleave->currentText(), "8");
    out1.transMode->setCurrentIndex(2);  // mode 3
    EXPECT_EQ(out1.layers[2].interleave->currentText(), "2");
}

// The relabelling after a Get keeps a code the list lacks unknown: Set sends
// it back as the unit gave it, never the first item's code.
TEST_F(D89FrameTest, AnInterleaveCodeTheListLacksShowsUnknownAndGoesBackAsRead)
{
    Bytes block = unit.BlockOf({0x47, 0x89, 0x30, 0x00});
    ASSERT_EQ(block.size(), 64u);
    block[14] = 7;  // layer A's interleave length
    Bytes reply = {0x47, 0x89, 0x30, 0x00};
    reply.insert(reply.end(), block.begin(), block.end());
    unit.AnswerAlso({0x47, 0x89, 0x30, 0x00}, reply);
    frame.btnGetClick();
    EXPECT_EQ(out1.layers[0].interleave->currentIndex(), -1);
    EXPECT_EQ(out1.layers[0].interleave->count(), 4);

    frame.btnSetClick();
    const Bytes sentBlock = sentWith({0x47, 0x89, 0x31, 0x00});
    ASSERT_EQ(sentBlock.size(), 64u);
    EXPECT_EQ(sentBlock[14], 7);
}

TEST_F(D89FrameTest, SetSendsEveryBlockUnderItsOwnHeaderThenReadsThemAgain)
{
    out2.transportStreamId->setText("0x7fe3");
    out1.transMode->setCurrentIndex(-1);  // nothing chosen
    out2.tables[0]->setItemIndex(-1);     // PAT: no "Off" to choose, yet nothing chosen
    // PMT07: layer A, then layer B.
    out1.pmt[6][0]->click();
    out1.pmt[6][1]->click();
    EXPECT_FALSE(out1.pmt[6][0]->isChecked());
    EXPECT_TRUE(out1.pmt[6][1]->isChecked());

    frame.btnSetClick();
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());

    const Bytes out1Block = sentWith({0x47, 0x89, 0x31, 0x00});
    ASSERT_EQ(out1Block.size(), 64u);
    EXPECT_EQ(out1Block[0], 0x5A);  // the unit's own byte goes back as read
    EXPECT_EQ(out1Block[1], 255);
    EXPECT_EQ(out1Block[40], 0xA5);
    EXPECT_EQ(sentWith({0x47, 0x89, 0x31, 0x01}).size(), 64u);
    EXPECT_EQ(sentWith({0x47, 0x89, 0x33}).size(), 4u);
    // 0x09: output, then 1 to write; 0x0C: 1 to write, then output.
    EXPECT_EQ(sentWith({0x47, 0x89, 0x09, 0x00, 0x01}), (Bytes{0xE1, 0x7F, 0xE1, 0x7F, 0, 0x11, 0x22, 0x33}));
    EXPECT_EQ(sentWith({0x47, 0x89, 0x09, 0x01, 0x01}), (Bytes{0xE3, 0x7F, 0xE2, 0x7F, 0, 0x11, 0x22, 0x33}));
    EXPECT_EQ(sentWith({0x47, 0x89, 0x0C, 0x01, 0x00}), (Bytes{0, 1, 1, 1, 1, 1, 0x44, 0x55}));
    EXPECT_EQ(sentWith({0x47, 0x89, 0x0C, 0x01, 0x01}), (Bytes{255, 255, 2, 2, 3, 3, 0x44, 0x55}));
    const Bytes pmt = sentWith({0x47, 0x89, 0x35, 0x00});
    ASSERT_EQ(pmt.size(), 40u);
    EXPECT_EQ(pmt[0], 1);
    EXPECT_EQ(pmt[1], 2);
    EXPECT_EQ(pmt[6], 2);
    EXPECT_EQ(pmt[7], 0);

    // The closing Get shows what the unit now holds.
    EXPECT_EQ(unit.BlockOf({0x47, 0x89, 0x09, 0x01, 0x00})[0], 0xE3);
    EXPECT_EQ(out2.transportStreamId->text(), "7FE3");
    EXPECT_TRUE(out1.pmt[6][1]->isChecked());
}

TEST_F(D89FrameTest, AMissingPmtLayerReplyKeepsEveryControlAndSaysSo)
{
    out1.pmt[9][2]->click();
    out1.transportStreamId->setText("1234");
    frame.Block(8).Exchange().getTimeoutMs = kD89FrameSilentMs;
    unit.device().silentTo({0x47, 0x89, 0x34, 0x01});
    frame.btnGetClick();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    EXPECT_TRUE(out1.pmt[9][2]->isChecked());
    EXPECT_EQ(out1.transportStreamId->text(), "1234");
}

TEST_F(D89FrameTest, SpeedsShowWhatCameAndSetLeavesTheUnknownOut)
{
    // Before any read every speed is unknown: nothing to write.
    frame.btnSpeedSetClick();
    EXPECT_TRUE(sent().empty());

    frame.speeds.timeoutMs = kD89FrameSilentMs;
    unit.device().silentTo({0x47, 0x89, 0x22, 0x00, 0x02});  // CAT of output 1
    frame.btnSpeedGetClick();
    ASSERT_EQ(sent().size(), 12u);
    EXPECT_EQ(sent()[1], (Bytes{0x47, 0x89, 0x22, 0x01, 0x00}));  // PAT of output 2 second
    EXPECT_EQ(out1.speeds[0]->value(), 1);
    EXPECT_EQ(out2.speeds[5]->value(), 52);
    EXPECT_FALSE(KnownValue(out1.speeds[2]));

    unit.device().clearReceived();
    out1.speeds[0]->setValue(25);
    frame.btnSpeedSetClick();
    const auto writes = sent();
    EXPECT_EQ(writes.size(), 11u);
    EXPECT_EQ(writes[0], (Bytes{0x47, 0x89, 0x23, 0x00, 0x00, 25, 0, 0, 0}));
    for (const Bytes& w : writes)
        EXPECT_FALSE(StartsWith(w, {0x47, 0x89, 0x23, 0x00, 0x02}));
}

TEST_F(D89FrameTest, TheProgramTreesShowTheMainWindowsImages)
{
    TImageList images;
    for (int i = 0; i < 7; ++i) {
        QPixmap pixmap(4, 4);
        pixmap.fill(QColor(i * 30, 0, 0));
        images.append(QIcon(pixmap));
    }
    frame.SetImageList(&images);
    QTreeWidgetItem* ch5 = frame.fmD89Mul1->tvInputProgram->topLevelItem(0)->child(4);
    EXPECT_FALSE(ch5->icon(0).isNull());
    frame.fmD89Mul1->tvInputProgram->setCurrentItem(ch5);
    frame.fmD89Mul1->btnRefreshInputClick();
    EXPECT_EQ(ch5->child(0)->icon(0).cacheKey(), images[4].cacheKey());  // NEWS is placed
    EXPECT_EQ(ch5->child(1)->icon(0).cacheKey(), images[6].cacheKey());
    frame.SetImageList(nullptr);
}

// The totals sum the segment lists as another unit shows them, as on a page
// that opened that unit first: the last unit's 13 does not stay.
TEST_F(D89FrameTest, ANewAddressShowsTheSegmentTotalsAsAFreshPage)
{
    ASSERT_EQ(out1.segmentTotal->text(), "13");
    // The window's fresh page: built for no unit, then handed the unit.
    TfmD89 fresh{nullptr};
    fresh.SetAddress("127.0.0.1", 0);
    fresh.LoadCaptions();
    fresh.SetAddress("127.0.0.9", 4000);
    frame.SetAddress("127.0.0.9", 4000);
    for (int o = 0; o < 2; ++o) {
        SCOPED_TRACE(o);
        EXPECT_EQ(frame.out[o].segmentTotal->text(), fresh.out[o].segmentTotal->text());
        EXPECT_EQ(isRed(frame.out[o].segmentTotal), isRed(fresh.out[o].segmentTotal));
    }
}

TEST_F(D89FrameTest, ANewAddressForgetsWhatTheListsSpeedsAndProgramsRead)
{
    frame.btnSpeedGetClick();
    out1.nit->btnNit1GetClick();
    frame.fmD89Mul1->btnRefreshOutClick();
    ASSERT_TRUE(out1.nit->btnNit1Set->isEnabled());
    ASSERT_EQ(frame.fmD89Mul1->tvOut1Program->topLevelItemCount(), 1);
    frame.SetAddress("127.0.0.9", 4000);
    EXPECT_FALSE(out1.nit->btnNit1Set->isEnabled());
    EXPECT_FALSE(KnownValue(out1.speeds[0]));
    EXPECT_FALSE(frame.btnSet->isEnabled());
    // A program of the last unit is never modified on this one.
    EXPECT_EQ(frame.fmD89Mul1->tvOut1Program->topLevelItemCount(), 0);
}

// The lists' Set handlers may be reached through the host's forwarders after
// the page moved to another unit: each tells that nothing was read there and
// sends nothing, to either unit.
TEST_F(D89FrameTest, EveryListsSetOnAUnitNotReadSaysSoAndSendsNothing)
{
    struct Case {
        const char* what;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"local time offsets", [&] { out1.localTime->btnNit1SetClick(); }},
        {"NIT", [&] { out1.nit->btnNit1SetClick(); }},
        {"SFN", [&] { frame.fmD89Sfn1->sfnSetClick(); }},
        {"date and time", [&] { frame.fmD89DateTime1->btnTotGetClick(frame.fmD89DateTime1->btnTotSet); }},
        {"PID pass", [&] { frame.pidPass->btnSetTransparentTransmitTableClick(); }},
    };
    FakeDevice other;
    frame.SetAddress(other.ip(), other.port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype before = dialogs.messageTexts().size();
        c.set();
        ProcessEventsUntil([&] { return dialogs.messageTexts().size() > before; }, 1000);
        EXPECT_EQ(dialogs.messageTexts().mid(before), QStringList{CatalogText(MsgId::ParamsNotReadPressGet)});
    }
    EXPECT_EQ(other.receivedCount(), 0u);
    EXPECT_EQ(unit.device().receivedCount(), 0u);
}

}  // namespace
}  // namespace vek::test
