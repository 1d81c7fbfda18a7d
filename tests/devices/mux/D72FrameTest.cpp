// The IP gateway transmitter frame against its emulated unit: the service
// address, twelve outputs and their enables behind one Get and Set, the
// enable rule, the port clamp and the monitor chart with its point counter.
#include "devices/mux/TfmD72.h"

#include "support/HeadEndEmulator.h"
#include "support/TestWaits.h"
#include "support/emulator/IpGatewayTxUnits.h"
#include "support/qt/DialogScript.h"
#include "support/qt/Typing.h"
#include "widgets/LineChart.h"
#include "widgets/TIPEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

// Heads of the three kinds of write, used to pick them out of the traffic. An output's head is
// followed by its number, counted from 1.
const Bytes kD72OutputSet{0x47, 0x72, 0x02};
const Bytes kD72EnableSet{0x47, 0x72, 0x0D};
const Bytes kD72ServiceSet{0x47, 0x72, 0x0B};
// For tests where a reply is missing or cut short and the wait has to run out.
constexpr int kD72SilentWaitMs = 50;

// Gives each test its own emulated unit and a page already pointed at it, but nothing read yet; a
// test that needs values clicks Get itself.
class D72FrameTest : public ::testing::Test {
protected:
    D72FrameTest()
    {
        frame.LoadCaptions();
        frame.SetAddress(unit.ip(), unit.port());
        setWaits(kAnsweredWaitMs);
    }
    // Blocks and monitor keep separate timeouts, so both are set. Tests call it again with a short
    // wait before the unit stops answering properly.
    void setWaits(int ms)
    {
        for (std::size_t i = 0; i < frame.Blocks().Size(); ++i)
            frame.Block(i).Exchange().getTimeoutMs = ms;
        frame.monitorTimeoutMs = ms;
    }
    // Keeps the order of arrival, which lets a test match the n-th write to output n.
    std::vector<Bytes> sentWith(const Bytes& head)
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (StartsWith(r.bytes, head))
                out.push_back(r.bytes);
        return out;
    }
    // True only when all four widgets of the row are enabled. A false result therefore means at
    // least one is disabled, not necessarily all.
    bool outputEditable(int i) const
    {
        return frame.lblPort[i]->isEnabled() && frame.lblIp[i]->isEnabled() && frame.edtPort[i]->isEnabled() &&
               frame.ipOutput[i]->isEnabled();
    }
    // Needed before RefreshStatus, which asks the unit for nothing while another tab is current.
    void showMonitor() { frame.pgc->setCurrentWidget(frame.tabMonitor); }

    // Declared before the page because members are built in order and destroyed in reverse: the
    // unit exists first and outlives the page.
    HeadEndUnit unit{IpGatewayTxUnit()};
    TfmD72 frame{nullptr};
};

}  // namespace

TEST_F(D72FrameTest, GetShowsOutputsEnablesAndServiceAddress)
{
    unit.AnswerAlso({0x47, 0x72, 0x01, 0x03}, B({0x47, 0x72, 0x01, 0x03, 0x04, 0x03, 0x02, 0x01, 0xD2, 0x04}));
    // Twelve flags, one per output. The first three are 1, 0 and 2 to cover each state a box can
    // show.
    unit.AnswerAlso({0x47, 0x72, 0x0C}, B({0x47, 0x72, 0x0C, 0x01, 0x00, 0x02, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    frame.btnGet->click();
    EXPECT_EQ(frame.ipOutput[2]->GetIP(), 0x01020304u);
    EXPECT_EQ(frame.edtPort[2]->text(), "1234");
    // Outputs without a special answer come from the emulator: this one is 239.2.0.1.
    EXPECT_EQ(frame.ipOutput[0]->GetIP(), 0xEF020001u);
    EXPECT_EQ(frame.edtPort[11]->text(), "5012");
    EXPECT_EQ(frame.ipUnicast->GetIP(), 0xC0A80148u);
    EXPECT_EQ(frame.ipUnicastMask->GetIP(), 0xFFFFFF00u);
    // 1 enables, 0 disables, any other value shows unknown; the rule
    // follows the boxes shown.
    EXPECT_EQ(frame.cbIpEnable[0]->checkState(), Qt::Checked);
    EXPECT_EQ(frame.cbIpEnable[1]->checkState(), Qt::Unchecked);
    EXPECT_EQ(frame.cbIpEnable[2]->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(frame.cbIpEnable[3]->checkState(), Qt::Checked);
    EXPECT_TRUE(outputEditable(0));
    EXPECT_FALSE(outputEditable(1));
}

TEST_F(D72FrameTest, SetWritesServiceOutputsWithTwoSpareZerosAndExactEnables)
{
    // Set stays shut until everything has been read, so the Get comes first even though the test
    // is about writing.
    frame.btnGet->click();
    frame.ipOutput[2]->SetIP(0x01020304);
    frame.edtPort[2]->setText("1234");
    frame.cbIpEnable[1]->setChecked(false);
    frame.btnSet->click();

    EXPECT_EQ(sentWith(kD72ServiceSet),
              std::vector<Bytes>{B({0x47, 0x72, 0x0B, 0x48, 0x01, 0xA8, 0xC0, 0x00, 0xFF, 0xFF, 0xFF})});
    const std::vector<Bytes> outputs = sentWith(kD72OutputSet);
    ASSERT_EQ(outputs.size(), 12u);
    // Same layout as the read reply, with the two spare zeros after the port.
    EXPECT_EQ(outputs[2], B({0x47, 0x72, 0x02, 0x03, 0x04, 0x03, 0x02, 0x01, 0xD2, 0x04, 0x00, 0x00}));
    for (std::size_t i = 0; i < outputs.size(); ++i)
        EXPECT_EQ(outputs[i][3], i + 1);
    // The flag byte 2 the unit sent shows unknown and goes back as 2.
    EXPECT_EQ(frame.cbIpEnable[4]->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(sentWith(kD72EnableSet), std::vector<Bytes>{B({0x47, 0x72, 0x0D, 1, 0, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0})});
}

TEST_F(D72FrameTest, AMissingReadKeepsEverythingAndSetStaysShut)
{
    frame.btnGet->click();
    frame.edtPort[0]->setText("9");
    // A different port on the same address already counts as another unit.
    frame.SetAddress(unit.ip(), unit.port() + 1);  // another unit: nothing read there
    EXPECT_FALSE(frame.btnSet->isEnabled());

    frame.SetAddress(unit.ip(), unit.port());
    // Five bytes where a full answer has ten. One bad output among twelve is enough to keep Set
    // disabled.
    unit.AnswerAlso({0x47, 0x72, 0x01, 0x07}, B({0x47, 0x72, 0x01, 0x07, 0x01}));  // cut short
    setWaits(kD72SilentWaitMs);
    {
        // Catches the dialogs the failing Get may raise, which would otherwise wait for a user.
        DialogScript dialogs;
        frame.btnGet->click();
    }
    EXPECT_EQ(frame.edtPort[0]->text(), "") << "left behind when another unit was selected";
    EXPECT_FALSE(frame.btnSet->isEnabled());
}

TEST_F(D72FrameTest, AnotherUnitOpensEveryRowAsAPageThatReadNothing)
{
    frame.btnGet->click();
    ASSERT_FALSE(outputEditable(5)) << "the emulated unit disables output 6";
    frame.SetAddress(unit.ip(), unit.port());  // the same unit: nothing changes
    EXPECT_FALSE(outputEditable(5));

    // The boxes show unknown for another unit; its rows look as captioned.
    frame.SetAddress(unit.ip(), unit.port() + 1);
    // A page that has not read anything serves as the reference, so the expected state is not
    // written out by hand.
    TfmD72 fresh{nullptr};
    fresh.LoadCaptions();
    for (int i = 0; i < TfmD72::kOutputs; ++i) {
        EXPECT_EQ(frame.cbIpEnable[i]->checkState(), Qt::PartiallyChecked) << "output " << i + 1;
        EXPECT_EQ(outputEditable(i), fresh.lblIp[i]->isEnabled()) << "output " << i + 1;
    }
}

TEST_F(D72FrameTest, UncheckingAnOutputDisablesOnlyItsRow)
{
    frame.cbIpEnable[4]->setChecked(false);
    // No Get has run, so the other eleven rows must still be open as captioned.
    for (int i = 0; i < TfmD72::kOutputs; ++i)
        EXPECT_EQ(outputEditable(i), i != 4) << "output " << i + 1;
    frame.cbIpEnable[4]->setChecked(true);
    EXPECT_TRUE(outputEditable(4));
}

TEST_F(D72FrameTest, APortIsClampedWhenTheEditIsLeftAndABadOneIsRefused)
{
    const std::pair<const char*, const char*> cases[] = {{"70000", "65535"}, {"abc", "0"}, {"1234", "1234"}};
    for (const auto& [typed, shown] : cases) {
        TypeText(frame.edtPort[0], typed);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        // The event is delivered directly and handled before the call returns, so the test needs
        // no active window or real focus change.
        QApplication::sendEvent(frame.edtPort[0], &out);
        EXPECT_EQ(frame.edtPort[0]->text(), shown) << typed;
    }

    frame.btnGet->click();
    // setText brings no focus change, so the clamp does not run and 65536, one past the limit,
    // reaches Set as it stands.
    frame.edtPort[0]->setText("65536");  // typed and Set without leaving the edit
    const std::size_t before = unit.device().receivedCount();
    DialogScript dialogs;
    frame.btnSet->click();
    // An unchanged count means that nothing at all went out, including the blocks whose values
    // were valid.
    EXPECT_EQ(unit.device().receivedCount(), before);
}

TEST_F(D72FrameTest, MonitorPlotsOnItsTabOnlyAndCountsItsPointsTo1000)
{
    frame.RefreshStatus();
    EXPECT_EQ(unit.device().receivedCount(), 0u) << "the monitor tab is not shown";
    // A refresh on a hidden tab must not advance the counter either.
    EXPECT_EQ(frame.PointCounter(), TfmD72::kChartPoints);

    showMonitor();
    frame.RefreshStatus();
    EXPECT_EQ(frame.Series[0]->points().back().y(), 78.0);
    EXPECT_EQ(frame.Series[3]->points().back().y(), 3.0);
    // The counter starts at 25, the number of points on the chart, so the first refresh is
    // labelled 26.
    EXPECT_EQ(frame.PointLabels().back(), 26);
    // Each refresh adds a point and the length stays the same, so the oldest one drops out.
    for (ChartSeries* s : frame.Series)
        EXPECT_EQ(s->count(), TfmD72::kChartPoints);

    // Refreshes 2 to 974; the 975th labels its points 1000, the next 1.
    for (int i = 2; i <= 974; ++i)
        frame.RefreshStatus();
    // 25 + 974 refreshes = 999. The next is labelled 1000 and sets the counter back to 0.
    EXPECT_EQ(frame.PointCounter(), 999);
    frame.RefreshStatus();
    EXPECT_EQ(frame.PointLabels().back(), 1000);
    EXPECT_EQ(frame.PointCounter(), 0);
    frame.RefreshStatus();
    EXPECT_EQ(frame.PointLabels().back(), 1);
}

TEST_F(D72FrameTest, AMissingOrShortMonitorReplyLeavesAGap)
{
    showMonitor();
    // One good reading first, so that the gaps can be told from a chart that has no rates at all.
    frame.RefreshStatus();
    setWaits(kD72SilentWaitMs);
    unit.AnswerAlso({0x47, 0x72, 0x10}, B({0x47, 0x72, 0x10, 0x01, 0x02}));  // cut short
    frame.RefreshStatus();
    unit.SetSilent(true);
    frame.RefreshStatus();
    // Counting back from the end: the silent refresh, the short reply, then the good reading.
    // Every series gets the gap, even if the short reply held some of its bytes.
    for (ChartSeries* s : frame.Series) {
        ASSERT_EQ(s->count(), TfmD72::kChartPoints);
        EXPECT_EQ(s->at(TfmD72::kChartPoints - 1).y(), TfmD72::kNoRate);
        EXPECT_EQ(s->at(TfmD72::kChartPoints - 2).y(), TfmD72::kNoRate);
        EXPECT_NE(s->at(TfmD72::kChartPoints - 3).y(), TfmD72::kNoRate);
    }
    // Labels run 26, 27, 28: a missed reading still uses up a number, which keeps the time axis
    // even.
    EXPECT_EQ(frame.PointLabels().back(), 28);
}
