/*
 * Checks how calls from a monitor thread reach the window's side: on the UI thread, in the order
 * made, without holding up the monitor. A recording receiver stands behind a QueuedMonitorSink,
 * and either a plain thread or a real TSeverThread calls the sink. The test body runs on the UI
 * thread, so queued calls arrive only when it processes events, and several tests withhold events
 * to imitate a busy window. The analog probe is the exception, since it returns an answer and runs
 * on the caller's thread.
 */
#include "support/qt/EventWait.h"

#include "shell/monitor/QueuedMonitorSink.h"
#include "shell/monitor/TSeverThread.h"
#include "support/HeadEndEmulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;

namespace {

// The main window's side: records each call and the thread it ran on.
class UiSide : public QObject, public MonitorSink {
public:
    void ReportAlarm(const MonitorReport& r) override { Note("report " + r.text); }
    void FollowSelectedAddress() override { Note("follow"); }
    void ActivateCurrentFrame(const std::string& ip, int) override { Note("activate " + ip); }
    void SetFrameOnline(int kind, bool on) override { Note("frame " + std::to_string(kind) + (on ? " on" : " off")); }
    void FrameNotice(int kind, const std::string&, int, bool on) override { Note("notice " + std::to_string(kind) + (on ? " on" : " off")); }
    // The probe runs where the monitor calls it, not on the UI thread.
    bool CheckAnalogModulator(const std::string&, int) override
    {
        // Qt also gives a std::thread its own QThread object, so this comparison works for the
        // tests' plain threads.
        checkedOnUiThread = QThread::currentThread() == qApp->thread();
        ++checks;
        return true;
    }
    void ApplyAlarmEffects(const AlarmPageEffects&) override { Note("effects"); }

    void Note(const std::string& call)
    {
        calls.push_back(call);
        if (QThread::currentThread() != qApp->thread())
            offUiThread = true;
    }

    // No lock guards this list: it relies on Note running on the UI thread, which offUiThread
    // checks.
    std::vector<std::string> calls;
    bool offUiThread = false;
    // Atomic because the probe writes these on the monitor's thread.
    std::atomic<int> checks{0};
    std::atomic<bool> checkedOnUiThread{false};
};

}  // namespace

TEST(QueuedMonitorSink, EffectsReachTheUiThreadInOrder)
{
    UiSide ui;
    QueuedMonitorSink toUi(&ui, ui);
    std::atomic<bool> done{false};
    // A plain bool is enough, as it is read only after join.
    bool checked = false;
    std::thread monitor([&] {
        toUi.ReportAlarm({0, "10.0.0.1", 0x4A, "Online"});
        toUi.FollowSelectedAddress();
        toUi.SetFrameOnline(16, true);
        toUi.FrameNotice(4, "10.0.0.1", 4001, false);
        toUi.ApplyAlarmEffects({});
        checked = toUi.CheckAnalogModulator("10.0.0.1", 4001);  // on this thread
        toUi.ActivateCurrentFrame("10.0.0.1", 4001);
        done = true;
    });
    // Seven calls are made but six are recorded, because the probe bumps checks instead of calling
    // Note. Waiting for done alone could end with calls still queued.
    EXPECT_TRUE(ProcessEventsUntil([&] { return done.load() && ui.calls.size() == 6; }));
    monitor.join();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(ui.checkedOnUiThread.load());
    EXPECT_FALSE(ui.offUiThread);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"report Online", "follow", "frame 16 on", "notice 4 off",
                                                  "effects", "activate 10.0.0.1"}));
}

TEST(QueuedMonitorSink, AnActivationWaitsForTheUiThreadButTheMonitorDoesNot)
{
    UiSide ui;
    QueuedMonitorSink toUi(&ui, ui);
    std::atomic<bool> done{false};
    // The UI thread is busy (no events run): a page waits for its unit.
    std::thread monitor([&] {
        toUi.ActivateCurrentFrame("10.0.0.1", 4001);
        toUi.ReportAlarm({0, "10.0.0.2", 0x4A, "Online"});
        done = true;
    });
    // The loop sleeps instead of processing events, so the queue stays undelivered. The limit
    // turns a blocked monitor into a failure, not a hang.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    // Sampled before StopWaiting, because a monitor released by it would set done as well.
    const bool wentOn = done.load();
    toUi.StopWaiting();  // releases a monitor that waits, so the test ends either way
    monitor.join();
    EXPECT_TRUE(wentOn) << "the monitor waited for the busy UI thread";
    EXPECT_TRUE(ui.calls.empty()) << "nothing ran off the UI thread";
    QApplication::processEvents();
    // Calls queued before StopWaiting must still be delivered, in their order.
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"activate 10.0.0.1", "report Online"}));
}

TEST(QueuedMonitorSink, TheAnalogProbeDoesNotWaitForABusyUiThread)
{
    UiSide ui;
    QueuedMonitorSink toUi(&ui, ui);
    bool checked = false;
    // No events run on the UI thread meanwhile: the check must still answer.
    std::thread monitor([&] { checked = toUi.CheckAnalogModulator("10.0.0.1", 4001); });
    // This join blocks the UI thread, so the probe can finish only if it needs no event processed
    // there.
    monitor.join();
    EXPECT_TRUE(checked);
    // One check shows the answer came from the receiver, not from the sink alone.
    EXPECT_EQ(ui.checks.load(), 1);
    EXPECT_FALSE(ui.checkedOnUiThread.load());
}

TEST(TSeverThread, StopsPromptlyOutOfItsPassPause)
{
    DeviceTreeModel tree;
    tree.addFreqPoint("474 MHz");
    UiSide ui;
    QueuedMonitorSink toUi(&ui, ui);
    // Declared last so that it is destroyed first, before the tree and sink it was given.
    TSeverThread monitor(tree, toUi);
    monitor.Start();
    std::this_thread::sleep_for(50ms);  // well inside the 5000 ms pause
    const auto start = std::chrono::steady_clock::now();
    monitor.Stop();
    // About 4950 ms of the pause remain, so finishing under 500 ms means Stop cut it short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_FALSE(monitor.IsBusy());
}

TEST(TSeverThread, WatchesEveryUnitWhileTheUiThreadHoldsItsEffects)
{
    HeadEndUnit unit(HeadEndUnit::Newer(0x4A));
    HeadEndUnit next(HeadEndUnit::Newer(0x4A));
    DeviceTreeModel tree;
    const DevNodeId point = tree.addFreqPoint("474 MHz");
    const DevNodeId id = tree.addUnit(point, 0x4A, "IPQAM", unit.ip(), unit.port()).id;
    tree.addUnit(point, 0x4A, "IPQAM", next.ip(), next.port());
    UiSide ui;
    QueuedMonitorSink toUi(&ui, ui);
    TDevMange online;
    TDevWarringMange alarms;
    NetworkMonitorProbes probes;
    TSeverThread monitor(tree, online, alarms, probes, toUi);
    monitor.Start();
    // The first unit comes online while the UI thread runs nothing (a page
    // waits for its unit): the monitor hands its activation over and goes
    // on to the next unit.
    ASSERT_TRUE(unit.device().waitForRequests(1, 2000ms));
    // An expectation, not an assertion, so that Stop below still runs when it fails.
    EXPECT_TRUE(next.device().waitForRequests(1, 3000ms)) << "the monitor waited for the UI thread";
    monitor.Stop();
    EXPECT_TRUE(online.IsOnline(unit.ip(), 0x4A));
    // No events have run yet, so the online state and tree image were set without passing through
    // the queue.
    EXPECT_EQ(tree.node(id)->image, kImageOnline);
    EXPECT_TRUE(ui.calls.empty()) << "nothing ran off the UI thread";
    QApplication::processEvents();
    // Asserted because the range below would run past the end of a shorter list.
    ASSERT_GE(ui.calls.size(), 3u);
    // Only the first three are compared, since how much the second unit adds depends on when Stop
    // lands.
    EXPECT_EQ(std::vector<std::string>(ui.calls.begin(), ui.calls.begin() + 3),
              (std::vector<std::string>{"follow", "report Online", "activate " + unit.ip()}));
}
