/*
 * Drives a TfmD94 frame against an emulated unit by button presses, polls and activations, then
 * checks the widgets, the chart and the requests that reached the unit. The fixture selects the
 * unit, loads the captions and sets the address before each test body runs. Expectations about
 * traffic read the unit's log of received requests, and those about Set compare the block the unit
 * holds afterwards.
 */
#include "devices/modulator/TfmD94.h"
#include "frames/TDevMange.h"

#include "platform/Colors.h"
#include "support/qt/FramePoll.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/emulator/TerrestrialModulatorUnits.h"
#include "support/qt/DialogScript.h"
#include "widgets/LineChart.h"
#include "widgets/TYesNoShape.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

const Bytes kD94Get{0x47, 0x94, 0x03};
const QColor kD94Green = BgrColor(0x008000);
const QColor kD94Red = BgrColor(0x0000FF);

class D94FrameTest : public ::testing::Test {
protected:
    D94FrameTest()
    {
        selection.selectUnit(TfmD94::kTreeKind, unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.SetAddress(unit.ip(), unit.port());
    }
    // Counts over the whole log since the fixture was built, so a test that expects one request
    // must not have caused another earlier. The size check comes first because std::equal would
    // read past a request shorter than head.
    std::size_t requestsWith(const Bytes& head)
    {
        std::size_t n = 0;
        for (const auto& r : unit.device().received())
            n += r.bytes.size() >= head.size() && std::equal(head.begin(), head.end(), r.bytes.begin());
        return n;
    }
    std::vector<QColor> lampColours() const
    {
        std::vector<QColor> out;
        for (TYesNoShape* lamp : frame.lamps)
            out.push_back(lamp->brushColor());
        return out;
    }
    // A restarted chart is not an empty one: it holds kChartPoints points, all at kNoRate, under
    // its starting title.
    bool chartIsFresh() const
    {
        if (frame.Series1->count() != TfmD94::kChartPoints)
            return false;
        for (const QPointF& p : frame.Series1->points())
            if (p.y() != TfmD94::kNoRate)
                return false;
        return frame.Chart1->title() == "Realtime Monitor";
    }

    // Members are built in this order and destroyed in reverse, so the unit exists before the
    // constructor uses its address and outlives the frame.
    HeadEndUnit unit{TerrestrialModulatorUnits::D94()};
    SelectionDouble selection;
    TfmD94 frame{nullptr};
};

}  // namespace

TEST_F(D94FrameTest, GetShowsTheBlockAndSetKeepsTheUnitsOwnBytes)
{
    frame.btnGet->click();
    EXPECT_EQ(frame.edtfrequency->text(), "474");
    EXPECT_EQ(frame.edtRfLevel->text(), "-3.5");
    EXPECT_EQ(frame.edtRfLevelOffset->text(), "1");
    EXPECT_EQ(frame.cbInputSelect->currentText(), "SMPTE1");
    EXPECT_TRUE(frame.chkOutputEnable->isChecked());
    EXPECT_TRUE(frame.chkInsertTVCTEnable->isChecked());

    frame.btnSet->click();
    // Set must carry back bytes that no widget shows, so the whole block is compared and not just
    // the fields above.
    EXPECT_EQ(unit.BlockOf(kD94Get), TerrestrialModulatorUnits::D94Block());

    // With nothing selected Set writes 255 into byte 7. The neighbouring bytes must stay: DD FF FF
    // FF is -35 as a little-endian signed number, which fits the -3.5 shown as RF level.
    frame.cbInputSelect->setCurrentIndex(-1);
    frame.btnSet->click();
    Bytes expected = TerrestrialModulatorUnits::D94Block();
    expected[7] = 255;
    EXPECT_EQ(unit.BlockOf(kD94Get), expected);
    EXPECT_EQ(Bytes(expected.begin() + 8, expected.begin() + 12), B({0xDD, 0xFF, 0xFF, 0xFF}));
}

TEST_F(D94FrameTest, StatusPollShowsLocksAndRateAndAMissingReplyPlotsNothing)
{
    PollOnce(frame);
    EXPECT_EQ(frame.edtBitrate->text(), "10Mbps");
    EXPECT_EQ(lampColours(), (std::vector<QColor>{kD94Green, kD94Red, kD94Red, kD94Green}));
    ASSERT_EQ(frame.Series1->count(), TfmD94::kChartPoints);
    // The series keeps its length while x counts on: the first reading lands at x = kChartPoints
    // and the next at kChartPoints + 1, each pushing out the oldest point.
    EXPECT_EQ(frame.Series1->points().back(), QPointF(TfmD94::kChartPoints, 10));

    unit.SetSilent(true);
    PollOnce(frame);
    // Silence turns all four lamps red, also the two that were green, and still adds a point, but
    // one at kNoRate.
    EXPECT_EQ(lampColours(), (std::vector<QColor>(4, kD94Red)));
    EXPECT_TRUE(frame.edtBitrate->text().isEmpty()) << "no rate, not 0 Mbps";
    ASSERT_EQ(frame.Series1->count(), TfmD94::kChartPoints);
    EXPECT_EQ(frame.Series1->points().back(), QPointF(TfmD94::kChartPoints + 1, TfmD94::kNoRate));
}

TEST_F(D94FrameTest, AnActivationReadsAUnitTheMonitorListsOnlineAndEveryOneRestartsTheChart)
{
    // The poll puts a reading on the chart first; otherwise chartIsFresh() would hold even if the
    // activation had restarted nothing.
    PollOnce(frame);
    frame.SetActive(true);
    EXPECT_EQ(requestsWith(kD94Get), 0u) << "the monitor does not list the unit online";
    EXPECT_TRUE(chartIsFresh());

    PollOnce(frame);
    frame.SetActive(false);
    EXPECT_TRUE(chartIsFresh());

    // Listed online: read at once, before the frame's own poll has seen it.
    GetDevMange().Add(unit.ip(), 0x94);
    frame.SetActive(true);
    // The list is reached through a global accessor, so the entry is taken out again before it can
    // make the unit look online elsewhere.
    GetDevMange().Remove(unit.ip(), 0x94);
    EXPECT_EQ(requestsWith(kD94Get), 1u);
    EXPECT_EQ(frame.edtfrequency->text(), "474");
    frame.SetActive(false);
}

TEST_F(D94FrameTest, ParseFollowsTheJobUnderItsButton)
{
    DialogScript dialogs;
    // Set up before the click, because the progress dialog is modal and would otherwise hold the
    // press.
    dialogs.acceptModal();
    frame.btnParse->click();
    EXPECT_EQ(requestsWith(B({0x47, 0x94, 0x01, 0x00})), 1u);
    EXPECT_EQ(dialogs.modalTitles(), QStringList{"Progress"});
}

TEST_F(D94FrameTest, AParseWithoutAJobNumberOpensNoProgress)
{
    // This reply ends right after its status byte, so there is no job number to follow and the
    // press ends in a message.
    unit.AnswerAlso(B({0x47, 0x94, 0x01, 0x00}), B({0x47, 0x94, 0x01, 0x00, 0x04}));
    DialogScript dialogs;
    frame.btnParse->click();
    EXPECT_TRUE(dialogs.modalTitles().isEmpty());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
}
