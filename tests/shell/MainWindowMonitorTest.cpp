// The monitor thread as the main window runs it: emulated units on loopback,
// short pauses, and the window's alarm list, log, tree and frames.
#include "support/qt/EventWait.h"
#include "MainWindowFixture.h"

#include "core/DeviceTypeNames.h"
#include "shell/monitor/AlarmQuery.h"
#include "shell/monitor/TDevWarringMange.h"
#include "support/HeadEndEmulator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QToolButton>

#include <thread>

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;

namespace {

// Runs the window's monitor against emulated units and checks what it leaves in the alarm list,
// the log file, the tree images and the selected frame. A test sets up its emulators, calls
// create(), puts units into the tree with watch(), shows the window and then pumps events until a
// condition holds. Progress is measured by the identity requests a unit has received, so kWaitMs
// is only the ceiling at which a wait gives up. The timings must be in env before create(), which
// hands env to the window.
constexpr int kWaitMs = 10000;

// Every test watches units of its own loopback address: the online registry
// is the process's own and outlives a window.
class MainWindowMonitor : public MainWindowFixture {
protected:
    // The alarm registry is reached through a global accessor and not through the window, so it is
    // cleared for each test; an alarm recorded by an earlier one could otherwise count as already
    // reported.
    MainWindowMonitor()
    {
        env.ProbeTimeouts = {.typeProbeMs = 50, .firstGenerationMs = 100, .e1AdapterMs = 100, .alarmMs = 100};
        env.MonitorPauses = {.unitPauseMs = 1, .passPauseMs = 20, .retryWaitMs = 20, .encoderPort = 1000};
        env.Beep = [this] { ++beeps; };
        GetDevWarringMange().ClearAlarmRegistry();
    }

    DevNodeId watch(HeadEndUnit& unit, DevNodeId point, int kind = kCommType)
    {
        return w->Tree().addUnit(point, static_cast<std::uint8_t>(kind), "unit", unit.ip(), unit.port()).id;
    }
    // Runs the window's events until the unit has been asked `passes` more
    // times for its identity.
    bool passes(HeadEndUnit& unit, int count)
    {
        // The target is relative to what the unit has already received: with 5 requests so far and
        // a count of 3, the wait ends at 8. A request counts when it arrives, so the handling of
        // the last one may still be under way on return.
        const int target = identityQueries(unit) + count;
        return ProcessEventsUntil([&] { return identityQueries(unit) >= target; }, kWaitMs);
    }
    static int identityQueries(HeadEndUnit& unit)
    {
        int n = 0;
        // The length is tested first, so a one-byte request is not read past its end.
        for (const auto& r : unit.device().received())
            n += r.bytes.size() >= 2 && r.bytes[0] == 0x47 && r.bytes[1] == 0x0F;
        return n;
    }
    int rows(const HeadEndUnit& unit, const std::string& text) const
    {
        int n = 0;
        for (int i = 0; i < w->ListView2->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = w->ListView2->topLevelItem(i);
            n += row->text(1) == Q(unit.ip()) && row->text(3) == Q(text);
        }
        return n;
    }
    int logLines(const HeadEndUnit& unit, const std::string& text) const
    {
        // A log that cannot be opened counts as zero lines, the same as a log without the text.
        QFile log(Q(LogFilePathFor(ProgramFilePath(), dir.path().toStdString())));
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        // The type name is fixed to kCommType, so lines of units of another kind are not counted.
        // Splitting at the line feed leaves the carriage return in place, and asking for it below
        // rejects a line that does not end in CR LF.
        const QByteArray head = QByteArray::fromStdString(unit.ip() + "\t" + GetDevTypeName(kCommType) + "\t" + text + "\t");
        int n = 0;
        for (const QByteArray& line : log.readAll().split('\n'))
            n += line.startsWith(head) && line.endsWith('\r');
        return n;
    }
    int imageOf(DevNodeId id) const { return w->Tree().node(id)->image; }

    int beeps = 0;
};

}  // namespace

TEST_F(MainWindowMonitor, UnitsComingAndGoingAreReportedOnce)
{
    HeadEndUnit a(HeadEndUnit::Newer(kCommType), "127.0.0.41");
    HeadEndUnit quiet(HeadEndUnit::Newer(kCommType), "127.0.0.42");
    // Silenced before the window exists, so the monitor gets no chance to see this unit online.
    quiet.SetSilent(true);
    create();
    const DevNodeId point = w->Tree().addFreqPoint("P");
    const DevNodeId unit = watch(a, point);
    const DevNodeId silent = watch(quiet, point);
    w->show();

    // Several requests and not one, so that a report repeated on a later pass would push the
    // counts below above 1.
    ASSERT_TRUE(passes(a, 3));
    EXPECT_EQ(imageOf(unit), kImageOnline);
    EXPECT_EQ(w->ItemOfNode(unit)->icon(0).cacheKey(), image(kImageOnline));
    EXPECT_EQ(imageOf(silent), kImageOffline);
    EXPECT_EQ(rows(a, "Online"), 1);
    EXPECT_EQ(logLines(a, "Online"), 1);
    EXPECT_EQ(w->ListView2->topLevelItemCount(), 1) << "a unit never seen is not reported";

    a.SetSilent(true);
    ASSERT_TRUE(ProcessEventsUntil([&] { return imageOf(unit) == kImageOffline; }, kWaitMs));
    ASSERT_TRUE(passes(a, 4));
    EXPECT_EQ(rows(a, "Offline"), 1);
    EXPECT_EQ(logLines(a, "Offline"), 1);
    EXPECT_EQ(rows(a, "Online"), 1);
    // One beep for "Online" and one for "Offline"; the quiet unit adds none.
    EXPECT_EQ(beeps, 2);
}

TEST_F(MainWindowMonitor, AlarmsAreListedOnceUntilRefreshReport)
{
    HeadEndUnit a(HeadEndUnit::Newer(kCommType), "127.0.0.43");
    a.SetAlarms({5, 7});
    create();
    watch(a, w->Tree().addFreqPoint("P"));
    w->show();

    const std::string five = AlarmReportText(5);
    const std::string seven = AlarmReportText(7);
    ASSERT_TRUE(passes(a, 3));
    // Delivers window updates that are still queued when the wait ends.
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(a, five), 1);
    EXPECT_EQ(rows(a, seven), 1);
    EXPECT_EQ(logLines(a, five), 1);
    EXPECT_EQ(beeps, 3);  // "Online" and two alarms

    // "Refresh Report": every alarm still present comes again, once.
    w->N37->trigger();
    ASSERT_TRUE(passes(a, 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(a, five), 2);
    EXPECT_EQ(rows(a, seven), 2);
    EXPECT_EQ(logLines(a, seven), 2);

    // With the sound off the rows and lines still come, silently.
    w->StatusBar1Sound->click();
    // Taken before the refresh, so a beep for either repeated alarm would show as a difference.
    const int beepsBefore = beeps;
    w->N37->trigger();
    ASSERT_TRUE(passes(a, 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(a, five), 3);
    EXPECT_EQ(beeps, beepsBefore);

    // "Clear Report" empties the list; the log keeps its lines.
    w->N36->trigger();
    EXPECT_EQ(w->ListView2->topLevelItemCount(), 0);
    // Three lines: the first report and one for each of the two refreshes, the silent one
    // included.
    EXPECT_EQ(logLines(a, five), 3);
}

TEST_F(MainWindowMonitor, DeletingTheUnitUnderProbeWaitsForTheMonitor)
{
    HeadEndUnit slow(HeadEndUnit::Newer(kCommType), "127.0.0.44");
    // The identity answer takes its time, so the monitor is busy with this unit.
    slow.device().onPrefix(B({0x47, 0x0F}), FakeDevice::Fixed(slow.IdentityReply(), 200ms));
    HeadEndUnit other(HeadEndUnit::Newer(kCommType), "127.0.0.45");
    create();
    const DevNodeId point = w->Tree().addFreqPoint("P");
    const DevNodeId doomed = watch(slow, point);
    const DevNodeId kept = watch(other, point);
    w->show();

    ASSERT_TRUE(passes(other, 1));
    // Catch the monitor right after it asked the slow unit.
    slow.device().clearReceived();
    ASSERT_TRUE(ProcessEventsUntil([&] { return identityQueries(slow) > 0; }, kWaitMs));
    w->SelectNode(doomed);
    dialogs.answer(QMessageBox::Ok);
    QElapsedTimer clock;
    clock.start();
    w->SpeedButton2->trigger();
    // The bound is half of the 200 ms reply delay, because part of the delay may be over before
    // the deletion is triggered.
    EXPECT_GE(clock.elapsed(), 100) << "the deletion waited for the unit under probe";
    EXPECT_FALSE(w->Tree().contains(doomed));
    EXPECT_EQ(w->Tree().selected(), kept);

    // The monitor goes on with the rest of the tree and never sees the node again.
    slow.device().clearReceived();
    ASSERT_TRUE(passes(other, 3));
    EXPECT_EQ(slow.device().receivedCount(), 0u);
    EXPECT_EQ(imageOf(kept), kImageOnline);
    EXPECT_EQ(treeTexts(), (QStringList{"P", "  unit"}));
    // At most one, not exactly one: the test does not fix whether the slow unit was reported
    // online before it was deleted.
    EXPECT_LE(rows(slow, "Online"), 1);
    EXPECT_EQ(rows(slow, "Offline"), 0);
}

TEST_F(MainWindowMonitor, TheSelectedFrameFollowsItsUnitAndWakesWhenItComesOnline)
{
    HeadEndUnit unit(HeadEndUnit::Newer(kProbeType), "127.0.0.46");
    create();
    const DevNodeId point = w->Tree().addFreqPoint("P");
    click(watch(unit, point, kProbeType));
    ASSERT_NE(probe, nullptr);
    // Puts the frame to sleep and empties its record, so that the calls seen later come from the
    // monitor's notice and not from the selection.
    probe->SetActive(false);
    probe->take();

    w->show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return probe->calls.contains("SetActive 1"); }, kWaitMs));
    const QStringList calls = probe->take();
    const QString address = QString("SetAddress %1:%2").arg(Q(unit.ip())).arg(unit.port());
    // The address has to reach the frame before it is activated. Only the first two calls are
    // compared, as an active frame may go on to make others.
    EXPECT_EQ(calls.mid(0, 2), (QStringList{address, "SetActive 1"}));
    EXPECT_EQ(rows(unit, "Online"), 1);
}

TEST_F(MainWindowMonitor, ClosingStopsTheMonitorPromptly)
{
    HeadEndUnit a(HeadEndUnit::Newer(kCommType), "127.0.0.47");
    create();
    watch(a, w->Tree().addFreqPoint("P"));
    w->show();
    ASSERT_TRUE(passes(a, 2));

    QElapsedTimer clock;
    clock.start();
    w->close();
    EXPECT_LT(clock.elapsed(), 1000);
    const std::size_t sent = a.device().receivedCount();
    // Five times the 20 ms pause between passes, so a monitor that was still running would have
    // sent something.
    std::this_thread::sleep_for(100ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(a.device().receivedCount(), sent) << "nothing is probed after the close";
    EXPECT_FALSE(w->MonitorBusy());
}
