#include "platform/PollWorker.h"

#include "core/DeviceLink.h"
#include "platform/ReplyWait.h"
#include "support/FakeDevice.h"
#include "support/qt/EventWait.h"

#include <QApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kNeverAnsweredMs = 60000;

// Asks the silent unit once, then once more: the second only goes out when
// the first wait ended by its time.
int AskTwice(const std::string& ip, int port)
{
    int answered = 0;
    for (int i = 0; i < 2; ++i) {
        u8 buf[16] = {0x47, 0x70, 0x07};
        answered += UdpRequest(ip, port, buf, sizeof buf, 3, kNeverAnsweredMs) > 0 ? 1 : 0;
    }
    return answered;
}

}  // namespace

TEST(PollWorker, AsksOffTheUiThreadAndShowsOnIt)
{
    QObject page;
    PollWorker worker;
    QThread* askedOn = nullptr;
    QThread* shownOn = nullptr;
    int shown = 0;
    ASSERT_TRUE(worker.Ask<int>(
        &page,
        [&] {
            askedOn = QThread::currentThread();
            return 7;
        },
        [&](int value) {
            shownOn = QThread::currentThread();
            shown = value;
        }));
    EXPECT_TRUE(ProcessEventsUntil([&] { return shown != 0; }));
    EXPECT_EQ(shown, 7);
    EXPECT_NE(askedOn, QApplication::instance()->thread());
    EXPECT_EQ(shownOn, QApplication::instance()->thread());
}

TEST(PollWorker, OneAskAtATimeAndADroppedAnswerIsNotShown)
{
    QObject page;
    PollWorker worker;
    std::atomic<bool> release{false};
    int shown = 0;
    ASSERT_TRUE(worker.Ask<int>(
        &page,
        [&] {
            while (!release.load())
                std::this_thread::yield();
            return 1;
        },
        [&](int) { ++shown; }));
    EXPECT_TRUE(worker.Running());
    EXPECT_FALSE(worker.Ask<int>(&page, [] { return 2; }, [&](int) { ++shown; })) << "the tick is skipped";
    worker.Drop();
    release = true;
    ASSERT_TRUE(ProcessEventsUntil([&] { return !worker.Running(); }));
    QApplication::processEvents();
    EXPECT_EQ(shown, 0) << "asked for the unit shown before";

    ASSERT_TRUE(worker.Ask<int>(&page, [] { return 3; }, [&](int) { ++shown; }));
    EXPECT_TRUE(ProcessEventsUntil([&] { return shown == 1; }));
}

TEST(PollWorker, StopEndsTheWaitUnderWayAtOnceAndSendsNothingMore)
{
    FakeDevice silent;
    QObject page;
    std::optional<int> answered;
    bool shown = false;
    const auto started = std::chrono::steady_clock::now();
    {
        PollWorker worker;
        ASSERT_TRUE(worker.Ask<int>(
            &page, [ip = silent.ip(), port = silent.port()] { return AskTwice(ip, port); },
            [&](int) { shown = true; }));
        ASSERT_TRUE(silent.waitForRequests(1, std::chrono::seconds(5)));
        worker.Stop();
        EXPECT_FALSE(worker.Running());
        EXPECT_FALSE(worker.Ask<int>(&page, [] { return 0; }, [](int) {})) << "a stopped worker asks nothing";
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(kNeverAnsweredMs / 2000));
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(silent.receivedCount(), 1u) << "the second request never went out";
}

TEST(PollWorker, APageGoneWithItsWorkerIsNeverCalled)
{
    FakeDevice silent;
    bool shown = false;
    {
        QObject page;
        PollWorker worker;
        ASSERT_TRUE(worker.Ask<int>(
            &page, [ip = silent.ip(), port = silent.port()] { return AskTwice(ip, port); },
            [&](int) { shown = true; }));
        ASSERT_TRUE(silent.waitForRequests(1, std::chrono::seconds(5)));
    }
    QApplication::processEvents();
    EXPECT_FALSE(shown);
}
