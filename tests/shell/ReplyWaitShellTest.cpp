// The frames' poll and the monitor's hand-over to the UI thread while a page
// handler waits for a unit.
#include "support/qt/EventWait.h"

#include "core/DeviceLink.h"
#include "platform/ReplyWait.h"
#include "shell/monitor/QueuedMonitorSink.h"
#include "frames/TDevMange.h"
#include "frames/TfmDev.h"
#include "support/FakeDevice.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kType = 0x75;
const Bytes kSilent = B({0x47, kType, 0x01});
const Bytes kSet = B({0x47, kType, 0x03});
const Bytes kStatus = B({0x47, kType, 0x21});
const Bytes kReRead = B({0x47, kType, 0x05});

// Sends one request and blocks for the reply or the time-out. The request is copied to the front
// of a zeroed buffer, whose full size is passed apart from the request's length, so a request may
// have at most 64 bytes.
int AskUnit(const FakeDevice& dev, const Bytes& request, int timeoutMs)
{
    u8 buf[64] = {};
    std::copy(request.begin(), request.end(), buf);
    return UdpRequest(dev.ip(), dev.port(), buf, sizeof buf, static_cast<int>(request.size()), timeoutMs);
}

std::vector<Bytes> Heads(const FakeDevice& dev)
{
    std::vector<Bytes> out;
    for (const auto& r : dev.received())
        out.push_back(r.bytes);
    return out;
}

// A frame whose status refresh asks its unit, as the family frames do.
class AskingFrame : public TfmDev {
public:
    explicit AskingFrame(const FakeDevice& dev) : TfmDev(nullptr), dev_(dev) { DevType = kType; }
    void RefreshStatus() override
    {
        ++refreshes;
        // Read before AskUnit, whose own wait would otherwise be counted. A nonzero total means a
        // refresh started inside somebody else's wait.
        nestedRefreshes += ReplyWaitActive() ? 1 : 0;
        AskUnit(dev_, kStatus, 1000);
    }
    int refreshes = 0;
    int nestedRefreshes = 0;

private:
    const FakeDevice& dev_;
};

// The main window's side of the monitor: a re-read of the shown frame.
class FrameReReader : public MonitorSink {
public:
    explicit FrameReReader(const FakeDevice& dev) : dev_(dev) {}
    void ReportAlarm(const MonitorReport& report) override { effects.push_back(report.text); }
    void FollowSelectedAddress() override { effects.push_back("follow"); }
    // Logs itself and then asks the unit, so a re-read leaves a trace both in effects and in the
    // unit's received list. As in AskingFrame, the check for a running wait comes before the
    // request that starts one.
    void ActivateCurrentFrame(const std::string&, int) override
    {
        effects.push_back("activate");
        nested += ReplyWaitActive() ? 1 : 0;
        AskUnit(dev_, kReRead, 1000);
    }
    void SetFrameOnline(int, bool) override {}
    void FrameNotice(int, const std::string&, int, bool) override {}
    bool CheckAnalogModulator(const std::string&, int) override { return false; }
    void ApplyAlarmEffects(const AlarmPageEffects&) override {}

    std::vector<std::string> effects;
    int nested = 0;

private:
    const FakeDevice& dev_;
};

class ReplyWaitShell : public ::testing::Test {
protected:
    ReplyWaitShell()
    {
        // The unanswered request stretches a wait to its full time-out, which gives ticks and
        // monitor calls time to arrive during it. The other three are answered.
        dev.silentTo(kSilent);
        dev.onPrefix(kSet, FakeDevice::Echo());
        dev.onPrefix(kStatus, FakeDevice::Echo({0x01}));
        dev.onPrefix(kReRead, FakeDevice::Echo({0x02}));
    }

    FakeDevice dev;
};

}  // namespace

TEST_F(ReplyWaitShell, FramePollDoesNotAskDuringAHandlersWait)
{
    AskingFrame frame(dev);
    frame.SetAddress(dev.ip(), dev.port());
    GetDevMange().Add(dev.ip(), kType);
    // At 10 ms, some 30 ticks fall due during the 300 ms wait below, so a poll that did not hold
    // back would show up.
    frame.Timer1->setInterval(10);
    frame.SetActive(true);

    AskUnit(dev, kSilent, 300);
    AskUnit(dev, kSet, 1000);
    EXPECT_EQ(frame.refreshes, 0) << "every tick of the wait was skipped";
    // Outside a wait the same timer must refresh again, which proves that the ticks were skipped
    // and the poll not stopped.
    EXPECT_TRUE(ProcessEventsUntil([&] { return frame.refreshes > 0; }));
    frame.SetActive(false);
    // Undoes the Add above, as the manager is reached through a global function and would carry
    // the entry into later tests.
    GetDevMange().Remove(dev.ip(), kType);

    EXPECT_EQ(frame.nestedRefreshes, 0);
    const std::vector<Bytes> heads = Heads(dev);
    // The timer may have polled more than once by now, so just the first three requests are
    // compared: the handler's two in order, then the first poll.
    ASSERT_GE(heads.size(), 3u);
    EXPECT_EQ(heads[0], kSilent);
    EXPECT_EQ(heads[1], kSet);
    EXPECT_EQ(heads[2], kStatus);
    EXPECT_EQ(NestedReplyWaits(), 0);
}

TEST_F(ReplyWaitShell, MonitorEffectsWaitForTheEndOfTheHandlerAndRunOnce)
{
    QObject context;
    FrameReReader window(dev);
    QueuedMonitorSink toUi(&context, window);

    // The monitor finds the unit online while the page's Get waits.
    std::atomic<bool> monitorDone{false};
    std::atomic<bool> handlerDone{false};
    std::thread monitor([&] {
        // Holds the monitor's calls back until the UI thread is inside a wait, the case under
        // test. handlerDone lets the thread leave the loop if it missed both waits, so that the
        // join below still ends.
        while (!ReplyWaitActive() && !handlerDone)
            std::this_thread::yield();
        toUi.ReportAlarm({0, dev.ip(), kType, "Online"});
        toUi.ActivateCurrentFrame(dev.ip(), dev.port());
        toUi.FollowSelectedAddress();
        monitorDone = true;
    });
    AskUnit(dev, kSilent, 300);
    AskUnit(dev, kSet, 1000);
    handlerDone = true;
    // The monitor may have reported already; its effects must stay queued until this thread
    // processes events. That is also why the plain vector can be read here without a lock.
    EXPECT_TRUE(window.effects.empty()) << "nothing ran inside the handler";

    EXPECT_TRUE(ProcessEventsUntil([&] { return monitorDone.load() && window.effects.size() == 3; }));
    monitor.join();
    // One more pass gives an effect queued twice the chance to run and break the exact comparison
    // below.
    QApplication::processEvents();

    EXPECT_EQ(window.effects, (std::vector<std::string>{"Online", "activate", "follow"}));
    EXPECT_EQ(window.nested, 0);
    // Had the re-read run during the handler, kReRead would stand before kSet; had it run twice,
    // there would be a fourth entry.
    EXPECT_EQ(Heads(dev), (std::vector<Bytes>{kSilent, kSet, kReRead})) << "one re-read, after the handler";
    EXPECT_EQ(NestedReplyWaits(), 0);
}
