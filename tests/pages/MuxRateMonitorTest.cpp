// The multiplexer pages' rate monitor: the poll of each kind, the chart's
// axes and the one highest rate of the process, and the "Realtime Monitor"
// tabs of the single-output and teletext pages against their emulated units.
#include "pages/MuxRateMonitor.h"
#include "pages/TfmMuxPage.h"
#include "pages/TfmTeleMuxPage.h"

#include "PageHostDouble.h"

#include "core/PageTimeouts.h"
#include "support/HeadEndEmulator.h"
#include "support/TestWaits.h"
#include "support/emulator/SingleOutputMuxUnits.h"
#include "support/emulator/TeleTextMuxUnits.h"
#include "widgets/LineChart.h"

#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

// Checks request and decoding as a pair, since the kind decides both. The single-output reply has
// its count at index 2 and the rate in indexes 3 to 5; the teletext request is one byte longer,
// which moves them to 3 and 4 to 6. The rate bytes come in the order middle, low, high, so 01 02
// 00 is 0x000102 = 258.
TEST(MuxRateMonitor, ThePollOfEachKindReadsItsCountAndRateBytes)
{
    struct Case {
        const char* what;
        int kind;
        Bytes reply;
        std::optional<std::pair<int, std::int64_t>> reading;  // count, kbit/s
    };
    // The expected rates are the 24-bit value × 188 / 128 with the fraction dropped. A lone high
    // byte of 1 gives 65536 × 188 / 128 = 96256 exactly. The largest value, 16777215, makes a
    // product of 3154116420, which needs 64 bits before the division brings it down to 24641534.
    const Case cases[] = {
        // High byte 0, middle 1, low 2: 258 × 188 / 128 = 378.9.
        {"teletext", 12, {0x47, 0x43, 0x10, 0x05, 0x01, 0x02, 0x00}, std::pair{5, std::int64_t{378}}},
        {"another kind asks like teletext", 7, {0x47, 0x43, 0x10, 0x01, 0x00, 0x00, 0x01}, std::pair{1, std::int64_t{96256}}},
        {"single-output", 2, {0x47, 0x10, 0x03, 0x01, 0x02, 0x00}, std::pair{3, std::int64_t{378}}},
        // Beyond what a signed 32-bit product holds.
        {"largest value", 2, {0x47, 0x10, 0x00, 0xFF, 0xFF, 0xFF}, std::pair{0, std::int64_t{24641534}}},
        {"one byte short", 2, {0x47, 0x10, 0x03, 0x01, 0x02}, std::nullopt},
        {"teletext one byte short", 12, {0x47, 0x43, 0x10, 0x05, 0x01, 0x02}, std::nullopt},
        {"nothing", 2, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MuxRatePoll poll = MuxRatePollOf(c.kind);
        const Bytes request = c.kind == 2 ? Bytes{0x47, 0x10} : Bytes{0x47, 0x43, 0x10};
        EXPECT_EQ(poll.request, request);
        const auto reading = ReadMuxRate(poll, c.reply.data(), int(c.reply.size()));
        // Stops the test on a mismatch, because the block below dereferences both optionals once
        // one of them holds a value.
        ASSERT_EQ(reading.has_value(), c.reading.has_value());
        if (reading) {
            EXPECT_EQ(reading->programCount, c.reading->first);
            EXPECT_EQ(reading->rateKbps, c.reading->second);
        }
    }
}

// The least page that can be created: it fills in the two overrides and does nothing on a hook.
// Shown and Hidden take a page beside the host, and this one stands in for it.
class BareMuxPage : public TMainPage {
public:
    QString SheetName() const override { return "tabBare"; }
    void RunHook(PageHook, const QString&) override {}
};

// Drives the monitor without a real page or unit; readings are handed to Show directly. Members
// are destroyed in reverse order, so the host outlives the page that was given its address, and
// the owner widget, which deletes its child chart, goes last.
class RateMonitorView : public ::testing::Test {
protected:
    RateMonitorView()
    {
        chart->addSeries(series);
        bare.SetHost(&host);
    }
    // Each monitor made here gets pointers to the same chart, series and edits, so two of them in
    // one test write to the same view, as the test of the shared highest rate needs.
    MuxRateMonitor monitor(MuxRateTabRules rules = {})
    {
        return MuxRateMonitor({chart, series, &count, &rate, &highest}, rules);
    }
    std::pair<double, double> left() const { return {chart->leftAxis()->min(), chart->leftAxis()->max()}; }
    std::pair<double, double> bottom() const { return {chart->bottomAxis()->min(), chart->bottomAxis()->max()}; }

    QWidget owner;
    TChartView* chart = new TChartView(&owner);
    ChartSeries* series = new ChartSeries;
    QLineEdit count, rate, highest;
    PageHostDouble host;
    BareMuxPage bare;
};

TEST_F(RateMonitorView, EachReadingDrawsAPointAndCentresTheRateAxisAboveThreeMbps)
{
    MuxRateMonitor m = monitor();
    // Shown comes before the first reading because it sets the process-wide highest rate back to
    // 0. A higher value left by an earlier test would otherwise stay in the MaxBitRate text of the
    // first step.
    m.Shown(host, bare);
    struct Step {
        std::int64_t kbps;
        std::pair<double, double> left;
        std::pair<double, double> bottom;
        QString rate;
        QString highest;
    };
    // The limit itself is not above it: 3000 keeps the left axis at -10 to 10, while 3001 moves it
    // to 3.001 ± 10, that is -6.999 to 13.001. The drop to 378 puts the fixed range back but
    // leaves the highest rate at 3.001.
    const Step steps[] = {
        {3000, {-10, 10}, {-24, 0}, "BitRate:3 Mbps", "MaxBitRate:3 Mbps"},
        {3001, {-6.999, 13.001}, {-24, 0}, "BitRate:3.001 Mbps", "MaxBitRate:3.001 Mbps"},
        // From the third point on the bottom axis scrolls behind the newest.
        {378, {-10, 10}, {-25, 2}, "BitRate:0.378 Mbps", "MaxBitRate:3.001 Mbps"},
        {54000, {44, 64}, {-23, 3}, "BitRate:54 Mbps", "MaxBitRate:54 Mbps"},
    };
    int index = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.kbps);
        m.Show(MuxRateReading{7, s.kbps});
        EXPECT_EQ(series->count(), ++index);
        // The x value is the point's index from 0 and the y value is in Mbps, so the first step is
        // the point (0, 3).
        EXPECT_EQ(series->at(index - 1), QPointF(index - 1, double(s.kbps) / 1000));
        // The centred limits come from floating-point arithmetic on values such as 3.001, so they
        // are compared with a tolerance.
        EXPECT_NEAR(left().first, s.left.first, 1e-9);
        EXPECT_NEAR(left().second, s.left.second, 1e-9);
        EXPECT_EQ(bottom(), s.bottom);
        EXPECT_EQ(count.text(), "PrgNum:7");
        EXPECT_EQ(rate.text(), s.rate);
        EXPECT_EQ(highest.text(), s.highest);
    }
    EXPECT_EQ(MuxHighestRateKbps(), 54000);

    // Nothing read: the chart empties and the axes go back to their idle ranges.
    m.Show(std::nullopt);
    // The idle left range, 0 to 120, differs from the -10 to 10 that a low reading sets, so this
    // also shows that the axes were reset and not just left alone.
    EXPECT_EQ(series->count(), 0);
    EXPECT_EQ(left(), (std::pair<double, double>{0, 120}));
    EXPECT_EQ(bottom(), (std::pair<double, double>{-24, 0}));
    EXPECT_EQ(rate.text(), "BitRate:54 Mbps") << "the edits keep the last reading";
}

TEST_F(RateMonitorView, ShowingEitherTabStartsTheOneHighestRateAgain)
{
    MuxRateMonitor single = monitor();
    MuxRateMonitor teletext = monitor({.onlyWhenOnline = true, .hideClears = true});
    single.Shown(host, bare);
    single.Show(MuxRateReading{1, 9000});
    // A lower reading after the 9000 shows that the highest rate is kept, not overwritten by the
    // newest.
    single.Show(MuxRateReading{1, 4000});
    EXPECT_EQ(MuxHighestRateKbps(), 9000) << "never lowered while shown";
    teletext.Shown(host, bare);
    EXPECT_EQ(MuxHighestRateKbps(), 0);
    // 4000 can only become the highest because the second Shown dropped the 9000 reached through
    // the other monitor.
    teletext.Show(MuxRateReading{1, 4000});
    EXPECT_EQ(highest.text(), "MaxBitRate:4 Mbps");
}

TEST_F(RateMonitorView, TheTabsStartAndStopTheTimerByTheirRules)
{
    using Runs = std::vector<std::pair<MainTimer, bool>>;
    struct Case {
        const char* what;
        MuxRateTabRules rules;
        bool online;
        Runs runs;
        int pointsLeft;
    };
    // An offline teletext tab never starts the timer, yet hiding it still records a stop. The
    // single-output tab starts regardless of the online state and keeps its point when hidden.
    const Case cases[] = {
        {"single-output, offline", {false, false}, false, {{MainTimer::Timer2, true}, {MainTimer::Timer2, false}}, 1},
        {"teletext, offline", {true, true}, false, {{MainTimer::Timer2, false}}, 0},
        {"teletext, online", {true, true}, true, {{MainTimer::Timer2, true}, {MainTimer::Timer2, false}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Host and series are shared by the cases: the first one leaves two recorded runs and one
        // point, which would spoil the counts of the next.
        host.runs.clear();
        host.online = c.online;
        series->clear();
        MuxRateMonitor m = monitor(c.rules);
        m.Shown(host, bare);
        // Gives Hidden a point to keep or to clear; without it pointsLeft would be 0 under either
        // rule.
        m.Show(MuxRateReading{1, 1000});
        m.Hidden(host, bare);
        EXPECT_EQ(host.runs, c.runs);
        EXPECT_EQ(series->count(), c.pointsLeft);
    }
}

// Runs the real single-output page against an emulated unit over its address and port. The unit is
// declared before the page and so outlives it.
class MuxMonitorTab : public ::testing::Test {
protected:
    MuxMonitorTab()
    {
        // Set before any tick, since a poll of the silenced unit has to wait out this timeout.
        RunningPageTimeouts().out2MuxTimeoutMs = kAnsweredWaitMs;
        host.node = {true, 2, unit.ip(), unit.port()};
        page.SetHost(&host);
    }
    std::shared_ptr<SingleOutputMuxState> state = SingleOutputMuxState::Plausible();
    HeadEndUnit unit{SingleOutputMuxUnit(state)};
    PageHostDouble host;
    TfmMuxPage page;
};

TEST_F(MuxMonitorTab, ItsTabRunsTimer2AndEachTickDrawsTheUnitsRate)
{
    // One program; the middle, low and high byte of 31318: 45998.4 kbit/s.
    unit.AnswerAlso({0x47, 0x10}, {0x47, 0x10, 0x01, 0x7A, 0x56, 0x00, 0x00, 0x00});
    // Changing the tab is what reaches the monitor. The host double records the timer being
    // switched, and the test delivers the ticks itself.
    page.PageControl8->setCurrentWidget(page.TabSheet33);
    EXPECT_EQ(host.runs, (std::vector<std::pair<MainTimer, bool>>{{MainTimer::Timer2, true}}));
    page.TimerTick(MainTimer::Timer2);
    page.TimerTick(MainTimer::Timer1);  // not the monitor's
    // One point after two ticks: the Timer1 tick added none. The edits below show the rate cut to
    // whole kbit/s, 45998, before it is written as Mbps.
    EXPECT_EQ(page.Series1->count(), 1);
    EXPECT_EQ(page.edtMulCurPrgNum->text(), "PrgNum:1");
    EXPECT_EQ(page.edtMulCurBitRate->text(), "BitRate:45.998 Mbps");

    // With no answer the tick has no reading to show, which empties the chart instead of repeating
    // the last point.
    unit.SetSilent(true);
    page.TimerTick(MainTimer::Timer2);
    EXPECT_EQ(page.Series1->count(), 0);

    page.PageControl8->setCurrentWidget(page.TabSheet31);
    EXPECT_EQ(host.runs.back(), (std::pair{MainTimer::Timer2, false}));
}

// Both pages share one host, so their monitors can be watched side by side in one process. The
// node's kind is 12 here, the one polled with 47 43 10.
class TeleMonitorTab : public ::testing::Test {
protected:
    TeleMonitorTab()
    {
        RunningPageTimeouts().out2MuxTimeoutMs = kAnsweredWaitMs;
        host.node = {true, 12, unit.ip(), unit.port()};
        page.SetHost(&host);
        single.SetHost(&host);
    }
    using Runs = std::vector<std::pair<MainTimer, bool>>;

    std::shared_ptr<TeleTextMuxState> state = TeleTextMuxState::Plausible(2);
    HeadEndUnit unit{TeleTextMuxUnit(state)};
    PageHostDouble host;
    TfmTeleMuxPage page;
    TfmMuxPage single;
};

TEST_F(TeleMonitorTab, ItsTabPollsAnOnlineUnitAndEmptiesTheChartWhenLeft)
{
    EXPECT_EQ(page.FastLineSeries1->pen()->color(), QColor(Qt::yellow));
    // Set before the tab is opened, because the online state decides at that moment whether the
    // timer starts.
    host.online = false;
    page.PageControl13->setCurrentWidget(page.TabSheet49);
    EXPECT_TRUE(host.runs.empty()) << "an offline unit is not polled";
    // Another tab must come between: selecting the tab that is already current signals no change,
    // so the second opening below would go unnoticed. Leaving also records a stop, which is why
    // the runs are cleared before it.
    page.PageControl13->setCurrentWidget(page.TabSheet47);

    host.online = true;
    host.runs.clear();
    page.PageControl13->setCurrentWidget(page.TabSheet49);
    EXPECT_EQ(host.runs, (Runs{{MainTimer::Timer2, true}}));
    // One program; 54 Mbit/s travels as 36765 (middle, low, high byte) and reads back truncated.
    unit.AnswerAlso({0x47, 0x43, 0x10}, {0x47, 0x43, 0x10, 0x01, 0x8F, 0x9D, 0x00});
    page.TimerTick(MainTimer::Timer2);
    page.TimerTick(MainTimer::Timer2);
    // 36765 × 188 / 128 = 53998.6, cut to 53998, so the edits read 53.998 and not 54. Both ticks
    // read the same rate and each still adds its own point.
    EXPECT_EQ(page.FastLineSeries1->count(), 2);
    EXPECT_EQ(page.Edit117->text(), "PrgNum:1");
    EXPECT_EQ(page.Edit116->text(), "BitRate:53.998 Mbps");
    EXPECT_EQ(page.Edit118->text(), "MaxBitRate:53.998 Mbps");
    EXPECT_EQ(unit.device().received().back().bytes, (Bytes{0x47, 0x43, 0x10}));

    page.PageControl13->setCurrentWidget(page.TabSheet48);
    EXPECT_EQ(host.runs.back(), (std::pair{MainTimer::Timer2, false}));
    EXPECT_EQ(page.FastLineSeries1->count(), 0) << "leaving the tab empties the chart";
}

TEST_F(TeleMonitorTab, TheHighestRateIsOneForBothPagesAndEitherTabStartsItAgain)
{
    unit.AnswerAlso({0x47, 0x43, 0x10}, {0x47, 0x43, 0x10, 0x01, 0x8F, 0x9D, 0x00});
    page.PageControl13->setCurrentWidget(page.TabSheet49);
    page.TimerTick(MainTimer::Timer2);
    EXPECT_EQ(MuxHighestRateKbps(), 53998);

    // Opening the other page's tab is enough to reset the value; no tick of that page is needed.
    single.PageControl8->setCurrentWidget(single.TabSheet33);
    EXPECT_EQ(MuxHighestRateKbps(), 0);
}

}  // namespace
