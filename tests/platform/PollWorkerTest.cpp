/*
 * Checks the path of a poll: a worker runs the ask function off the UI thread, then passes its
 * value to the show function on the UI thread. Showing needs the event loop, so the tests turn it
 * with ProcessEventsUntil before they look at the outcome. Several tests cut an ask short by Stop,
 * Drop or destruction while a silent device leaves it waiting, and check that nothing is shown
 * and, after Stop or Drop, that no second request goes out. The rest cover answers for a unit no
 * longer shown, and the one thread that the workers share.
 */
#include "platform/PollWorker.h"

#include "core/DeviceLink.h"
#include "platform/ReplyWait.h"
#include "support/FakeDevice.h"
#include "support/qt/EventWait.h"

#include <QApplication>
#include <QThread>

#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace vek;
using namespace vek::test;

namespace {

// Far longer than a test should take, so a wait that is not cut short shows up in the elapsed
// time.
constexpr int kNeverAnsweredMs = 60000;
// Asks made with this unit send nothing, as their functions just return a number. It only says
// which unit the answer belongs to.
const PollUnit kUnit{"127.0.0.1", 5000};

// Asks the silent unit once, then once more: the second only goes out when
// the first wait ended by its time.
int AskTwice(const std::string& ip, int port)
{
    int answered = 0;
    for (int i = 0; i < 2; ++i) {
        u8 buf[16] = {0x47, 0x70, 0x07};
        // Only a positive result counts as an answer, so two unanswered requests give 0.
        answered += UdpRequest(ip, port, buf, sizeof buf, 3, kNeverAnsweredMs) > 0 ? 1 : 0;
    }
    return answered;
}

// Entries of a /proc/self folder: the process's threads or descriptors (with
// the one that reads the folder).
int EntriesOf(const char* folder)
{
    int n = 0;
    if (DIR* dir = ::opendir(folder)) {
        // Skips "." and "..". A folder that cannot be opened counts as 0 entries.
        while (const dirent* entry = ::readdir(dir))
            n += entry->d_name[0] != '.' ? 1 : 0;
        ::closedir(dir);
    }
    return n;
}

}  // namespace

TEST(PollWorker, AsksOffTheUiThreadAndShowsOnIt)
{
    QObject page;
    PollWorker worker;
    QThread* askedOn = nullptr;
    QThread* shownOn = nullptr;
    // 0 stands for "not shown yet", which is why the ask returns a value other than 0.
    int shown = 0;
    ASSERT_TRUE(worker.Ask<int>(
        &page, kUnit,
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
    // Holds the first ask on the poll thread until the test lets it go, so Running() and the
    // refused second ask do not depend on timing.
    std::atomic<bool> release{false};
    int shown = 0;
    ASSERT_TRUE(worker.Ask<int>(
        &page, kUnit,
        [&] {
            while (!release.load())
                std::this_thread::yield();
            return 1;
        },
        [&](int) { ++shown; }));
    EXPECT_TRUE(worker.Running());
    EXPECT_FALSE(worker.Ask<int>(&page, kUnit, [] { return 2; }, [&](int) { ++shown; })) << "the tick is skipped";
    // Dropped while the ask still spins, so its answer is certain to come after the drop.
    worker.Drop();
    release = true;
    ASSERT_TRUE(ProcessEventsUntil([&] { return !worker.Running(); }));
    // One more turn gives a show call that was still queued the chance to run, so a count of 0
    // means something.
    QApplication::processEvents();
    EXPECT_EQ(shown, 0) << "asked for the unit shown before";

    // A worker takes new asks after Drop, unlike after Stop. The count reaches 1 from this ask
    // alone.
    ASSERT_TRUE(worker.Ask<int>(&page, kUnit, [] { return 3; }, [&](int) { ++shown; }));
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
        // The address and port are copied into the function, so the poll thread reads no local of
        // the test.
        ASSERT_TRUE(worker.Ask<int>(
            &page, {silent.ip(), silent.port()}, [ip = silent.ip(), port = silent.port()] { return AskTwice(ip, port); },
            [&](int) { shown = true; }));
        // Stop must meet a wait that has begun. Stopping sooner could cancel an ask that never
        // sent anything.
        ASSERT_TRUE(silent.waitForRequests(1, std::chrono::seconds(5)));
        worker.Stop();
        // True as soon as Stop returns, with no turn of the event loop in between.
        EXPECT_FALSE(worker.Running());
        EXPECT_FALSE(worker.Ask<int>(&page, kUnit, [] { return 0; }, [](int) {})) << "a stopped worker asks nothing";
    }
    // 60000 / 2000 is 30 seconds, half of one request's wait. The worker's destructor has run by
    // now, so its time counts too.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(kNeverAnsweredMs / 2000));
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    // Leaves a wrongly sent second request time to reach the device before the count is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(silent.receivedCount(), 1u) << "the second request never went out";
}

TEST(PollWorker, APageGoneWithItsWorkerIsNeverCalled)
{
    FakeDevice silent;
    bool shown = false;
    {
        // Locals are destroyed in reverse order, so the worker goes before its page, here with the
        // ask still waiting and no Stop called. The flag lies outside the block because it is read
        // afterwards.
        QObject page;
        PollWorker worker;
        ASSERT_TRUE(worker.Ask<int>(
            &page, {silent.ip(), silent.port()}, [ip = silent.ip(), port = silent.port()] { return AskTwice(ip, port); },
            [&](int) { shown = true; }));
        ASSERT_TRUE(silent.waitForRequests(1, std::chrono::seconds(5)));
    }
    QApplication::processEvents();
    EXPECT_FALSE(shown);
}

TEST(PollWorker, DropEndsTheWaitUnderWayAndSendsNothingMore)
{
    FakeDevice silent;
    QObject page;
    PollWorker worker;
    bool shown = false;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(worker.Ask<int>(
        &page, {silent.ip(), silent.port()}, [ip = silent.ip(), port = silent.port()] { return AskTwice(ip, port); },
        [&](int) { shown = true; }));
    ASSERT_TRUE(silent.waitForRequests(1, std::chrono::seconds(5)));
    worker.Drop();
    // After Drop the test turns the event loop until the ask has ended, where after Stop it
    // expects that at once.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !worker.Running(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(kNeverAnsweredMs / 2000));
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_EQ(silent.receivedCount(), 1u) << "the second request never went out";
}

TEST(PollWorker, AnAnswerAskedOfAnotherUnitThanThePageShowsIsDropped)
{
    QObject page;
    PollUnit shownUnit = kUnit;
    // The function reads the variable by reference, so the worker sees the unit shown at the
    // moment it asks, not the one from its construction.
    PollWorker worker([&] { return shownUnit; });
    int shown = 0;
    ASSERT_TRUE(worker.Ask<int>(&page, kUnit, [] { return 1; }, [&](int) { ++shown; }));
    // No event has been processed since the ask, so the answer cannot have been shown before the
    // unit changes.
    shownUnit = PollUnit{"127.0.0.2", 5000};  // the page moved on before the answer came
    ASSERT_TRUE(ProcessEventsUntil([&] { return !worker.Running(); }));
    QApplication::processEvents();
    EXPECT_EQ(shown, 0);

    ASSERT_TRUE(worker.Ask<int>(&page, shownUnit, [] { return 2; }, [&](int) { ++shown; }));
    EXPECT_TRUE(ProcessEventsUntil([&] { return shown == 1; })) << "asked of the unit shown";
}

TEST(PollWorker, PagesThatPolledShareOneThreadAndNoDescriptor)
{
    // The first ask may start the poll thread.
    {
        QObject page;
        PollWorker first;
        bool shown = false;
        ASSERT_TRUE(first.Ask<int>(&page, kUnit, [] { return 1; }, [&](int) { shown = true; }));
        ASSERT_TRUE(ProcessEventsUntil([&] { return shown; }));
    }
    // Counted after the first worker is gone, so a poll thread that stays is part of the baseline.
    // Listing the descriptors opens one itself, in this count and the later one alike, so it
    // cancels out.
    const int threadsBefore = EntriesOf("/proc/self/task");
    const int descriptorsBefore = EntriesOf("/proc/self/fd");
    constexpr int kPages = 8;
    std::vector<std::unique_ptr<QObject>> pages;
    // Declared after the pages and so destroyed first: each worker goes before the page it polled
    // for.
    std::vector<std::unique_ptr<PollWorker>> workers;
    int shown = 0;
    for (int i = 0; i < kPages; ++i) {
        pages.push_back(std::make_unique<QObject>());
        workers.push_back(std::make_unique<PollWorker>());
        ASSERT_TRUE(workers.back()->Ask<int>(pages.back().get(), kUnit, [] { return 1; }, [&](int) { ++shown; }));
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return shown == kPages; }));
    // Every page is still there, with the worker that polled for it.
    EXPECT_LE(EntriesOf("/proc/self/task"), threadsBefore);
    EXPECT_LE(EntriesOf("/proc/self/fd"), descriptorsBefore);
}

TEST(PollWorker, AsksOfSeveralPagesRunOneAtATime)
{
    constexpr int kPages = 4;
    // The number of asks inside their function right now; mostOut keeps the highest value seen.
    std::atomic<int> out{0};
    std::atomic<int> mostOut{0};
    QObject page;
    std::vector<std::unique_ptr<PollWorker>> workers;
    int shown = 0;
    for (int i = 0; i < kPages; ++i) {
        workers.push_back(std::make_unique<PollWorker>());
        ASSERT_TRUE(workers.back()->Ask<int>(
            &page, kUnit,
            [&] {
                const int now = ++out;
                mostOut = std::max(mostOut.load(), now);
                // Keeps the ask inside long enough for another one to overlap. Two at once would
                // raise the count to 2.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                --out;
                return 1;
            },
            [&](int) { ++shown; }));
    }
    // An answer is shown only after its function returned, so with all four shown the highest
    // count is final.
    ASSERT_TRUE(ProcessEventsUntil([&] { return shown == kPages; }));
    EXPECT_EQ(mostOut.load(), 1);
}
