/*
 * Tests the two progress dialogs and the thread helpers behind them: the refresh handed to the UI
 * thread, the blocking call into it, the periodic worker thread, and the job-progress messages.
 * The tests run on the UI thread, so queued work proceeds only while they process events, which
 * several of them use to hold work back on purpose. Modal dialogs are driven by a scripted answer
 * that waits for the dialog to close itself, so the result checked is the dialog's own. Time
 * limits are wide where a slow machine could delay a step.
 */
#include "EventWait.h"

#include "shell/jobs/CAThread.h"
#include "shell/jobs/JobProgress.h"
#include "shell/jobs/TWrapThread.h"
#include "shell/jobs/TfrmProgress.h"
#include "shell/jobs/TfrmProgress_.h"
#include "shell/mainwindow/UiThreadCall.h"
#include "support/FakeDevice.h"
#include "support/qt/DialogScript.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;

namespace {

// Runs the event loop until the dialog has finished or limitMs have passed;
// the dialog's result.
int WaitUntilClosed(QDialog& dialog, int limitMs = 3000)
{
    // A dialog that is already closed emits no further finished signal, so waiting for one would
    // last the whole limit.
    if (dialog.isVisible()) {
        QEventLoop loop;
        QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        // The limit ends just the wait: the dialog is not closed, and its result at that moment is
        // returned.
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return dialog.result();
}

// A job-state reply: state in bytes 6..9, position in 14..17, least significant byte first.
Bytes JobReply(std::uint32_t state, std::uint32_t position)
{
    // Six header bytes, then three 32-bit words, the middle one zero to fill bytes 10 to 13.
    // JobReply(1, 40) ends in 01 00 00 00, 00 00 00 00, 28 00 00 00 and is 18 bytes long.
    Bytes r{0x47, 0xAA, 0, 0, 0, 0};
    for (std::uint32_t v : {state, 0u, position})
        for (int i = 0; i < 4; ++i)
            r.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return r;
}

}  // namespace

TEST(TfrmProgress, BarRunsRoundUntilTheTimeOut)
{
    DialogScript dialogs;
    TfrmProgress progress;
    progress.setTickIntervalMs(5);
    progress.setBarMaximum(13);
    progress.setBarPosition(0);
    // Long enough for the bar to wrap even when a busy machine delays ticks.
    progress.setTimeoutMs(1000);
    // Connected after the bar was set to 0, so the list holds just the steps made by the timer.
    std::vector<int> steps;
    QObject::connect(progress.ProgressBar1, &QProgressBar::valueChanged,
                     [&](int v) { steps.push_back(v); });
    // The 3000 ms limit of the wait lies above the 1000 ms time-out, so the dialog has time to
    // close by itself.
    dialogs.answerModal([](QDialog& d) { return WaitUntilClosed(d); });

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(RunModal(progress), QDialog::Rejected) << "closed by its time-out";
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_LT(clock.elapsed(), 10000) << "closed by the time-out, not left open";
    // Fatal, because the loop below indexes 16 entries. At 5 ms a tick they need about 80 ms of
    // the 1000. A maximum of 13 gives 14 positions, so the value after 13 is 14 % 14 = 0.
    ASSERT_GE(steps.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(steps[i], static_cast<int>((i + 1) % 14)) << i;  // 1..13, 0, 1, ...
    EXPECT_FALSE(progress.Timer1->isActive());
}

TEST(TfrmProgress, LongRefreshRunsInsideTheDialogAndClosesIt)
{
    DialogScript dialogs;
    TfrmProgress progress;
    progress.setTickIntervalMs(5);
    QLabel anchor("placeholder");
    anchor.resize(300, 40);
    bool ranOnUiThread = false;
    bool dialogShown = false;
    dialogs.answerModal([](QDialog& d) { return WaitUntilClosed(d); });

    // The flags are taken inside the refresh, since by the time the call returns the dialog is
    // closed again.
    RunLongRefresh(progress, &anchor, 13, 5000, [&] {
        ranOnUiThread = QThread::currentThread() == qApp->thread();
        dialogShown = progress.isVisible();
    });
    EXPECT_TRUE(ranOnUiThread);
    EXPECT_TRUE(dialogShown) << "the refresh starts from the dialog's modal loop";
    EXPECT_EQ(progress.result(), QDialog::Accepted) << "closed by the refresh, not the time-out";
    // The refresh makes no bar steps of its own, yet the bar must end at the maximum of 13 passed
    // above.
    EXPECT_EQ(progress.barPosition(), 13);
    EXPECT_EQ(progress.size(), anchor.size());
}

TEST(TfrmProgress, FailingRefreshStillClosesTheDialog)
{
    DialogScript dialogs;
    TfrmProgress progress;
    dialogs.answerModal([](QDialog& d) { return WaitUntilClosed(d); });
    QElapsedTimer clock;
    clock.start();
    // A null anchor is accepted. With 30000 ms as the time-out, returning within 2000 ms shows
    // that the failure itself closed the dialog.
    RunLongRefresh(progress, nullptr, 13, 30000, [] { throw std::runtime_error("refresh failed"); });
    EXPECT_LT(clock.elapsed(), 2000);
    // The result is Accepted after a failure too, so it tells that the refresh ended, not that it
    // succeeded.
    EXPECT_EQ(progress.result(), QDialog::Accepted);
    EXPECT_EQ(dialogs.messages().size(), 1u) << "the failure is shown";
}

TEST(TWrapThread, RunningFlagClearsAfterTheRefreshRanOnTheUiThread)
{
    QObject context;
    std::atomic<bool> ranOnUi{false};
    TWrapThread thread(&context, [&] { ranOnUi = QThread::currentThread() == qApp->thread(); });
    thread.Start();
    EXPECT_TRUE(thread.Running());
    // Sleeping processes no events, so the refresh cannot run yet and the flag must stay set.
    std::this_thread::sleep_for(30ms);
    EXPECT_TRUE(thread.Running()) << "pending until the UI thread runs it";
    EXPECT_TRUE(ProcessEventsUntil([&] { return !thread.Running(); }));
    EXPECT_TRUE(ranOnUi);
    thread.Join();
}

TEST(TWrapThread, JoinBeforeTheRefreshBeganDropsIt)
{
    QObject context;
    bool ran = false;
    {
        // The inner scope destroys the thread object before events are processed. A call still
        // queued would then run against a dead object, or set ran.
        TWrapThread thread(&context, [&] { ran = true; });
        thread.Start();
        std::this_thread::sleep_for(20ms);
        thread.Join();  // on the UI thread, which never ran the refresh: no deadlock
        EXPECT_FALSE(thread.Running());
    }
    QApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(UiThreadCall, RunsOnTheContextThreadAndReturnsAfterIt)
{
    QObject context;
    UiThreadCall call(&context);
    std::atomic<bool> done{false};
    bool ran = false;
    bool onUi = false;
    // RunAndWait blocks its caller until the UI thread has run the function, so it needs a worker
    // here while this thread processes events. Joining before done is set would leave both waiting
    // for each other.
    std::thread worker([&] {
        ran = call.RunAndWait([&] { onUi = QThread::currentThread() == qApp->thread(); });
        done = true;
    });
    EXPECT_TRUE(ProcessEventsUntil([&] { return done.load(); }));
    // The join also orders the worker's writes to the plain bools ran and onUi before they are
    // read below.
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(onUi);

    // On the context's own thread the call runs at once.
    int direct = 0;
    EXPECT_TRUE(call.RunAndWait([&] { ++direct; }));
    EXPECT_EQ(direct, 1);

    // After a cancel, calls return at once without running.
    call.Cancel();
    // Joined without processing events, which can end only because a cancelled call does not wait
    // for the UI thread. ran was true from the first call, so the false checked below comes from
    // this one.
    std::thread late([&] { ran = call.RunAndWait([&] { direct = 99; }); });
    late.join();
    QApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_EQ(direct, 1);
}

TEST(JobProgress, RequestAndReplyLayout)
{
    const std::array<u8, 6> req = JobProgressRequest(0x11223344);
    EXPECT_EQ(std::vector<u8>(req.begin(), req.end()), B({0x47, 0xAA, 0x44, 0x33, 0x22, 0x11}));

    // Kept in a variable because the shortened reply below needs both iterators from the same
    // object. Its ten bytes stop right after the state word.
    const Bytes running = JobReply(1, 40);
    struct Case {
        const char* what;
        Bytes reply;
        std::optional<JobState> state;
        std::optional<int> position;
    };
    // State and position are missing independently: without a whole state there is no result at
    // all, without a position the state still counts. State 0x0100 has a zero low byte, so reading
    // byte 6 alone would take it for finished.
    const Case cases[] = {
        {"running at 40 %", JobReply(1, 40), JobState::Running, 40},
        {"finished", JobReply(0, 100), JobState::Finished, 100},
        {"failed (2)", JobReply(2, 10), JobState::Failed, 10},
        {"failed (3)", JobReply(3, 10), JobState::Failed, 10},
        {"other states run", JobReply(0x0100, 55), JobState::Running, 55},
        {"position beyond 100 is full", JobReply(1, 1000), JobState::Running, 100},
        {"state without position", Bytes(running.begin(), running.begin() + 10),
         JobState::Running, std::nullopt},
        {"too short for the state", B({0x47, 0xAA, 0, 0, 0, 0, 1}), std::nullopt, std::nullopt},
        {"empty", {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<JobPoll> poll = DecodeJobProgress(c.reply.data(), static_cast<int>(c.reply.size()));
        ASSERT_EQ(poll.has_value(), c.state.has_value()) << c.what;
        if (!poll)
            continue;
        EXPECT_EQ(poll->state, *c.state) << c.what;
        EXPECT_EQ(poll->position, c.position) << c.what;
    }
}

class TfrmProgress_Test : public ::testing::Test {
protected:
    // Polls every 20 ms and gives up on a reply after 1000 ms, below the 3000 ms limit of the
    // scripted wait. The bar's signal is connected before the run so that the first position is
    // recorded too.
    int RunJob()
    {
        dialog.setPollIntervalMs(20);
        dialog.setReplyTimeoutMs(1000);
        dialog.setWindowTitle("Parse");
        QObject::connect(dialog.ProgressBar1, &QProgressBar::valueChanged,
                         [this](int v) { shown.push_back(v); });
        dialogs.answerModal([](QDialog& d) { return WaitUntilClosed(d); });
        return dialog.Run(0x0A0B0C0D, unit.ip(), unit.port());
    }

    DialogScript dialogs;
    FakeDevice unit;
    TfrmProgress_ dialog;
    std::vector<int> shown;
};

TEST_F(TfrmProgress_Test, RunningThenFinishedEndsWithOk)
{
    // The rule added last is used first, until its count is spent. The polls therefore get 40, 40
    // and 100: three requests but two entries in shown, as a repeated value emits no valueChanged.
    unit.replyTo(B({0x47, 0xAA}), JobReply(0, 100));
    unit.replyTo(B({0x47, 0xAA}), JobReply(1, 40), 2);  // answered first, twice
    EXPECT_EQ(RunJob(), TfrmProgress_::kOk);
    EXPECT_EQ(shown, (std::vector<int>{40, 100}));
    const auto requests = unit.received();
    ASSERT_EQ(requests.size(), 3u);
    // The job number 0x0A0B0C0D travels with its lowest byte first.
    EXPECT_EQ(requests[0].bytes, B({0x47, 0xAA, 0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_FALSE(dialog.Timer1->isActive());
}

TEST_F(TfrmProgress_Test, FailedJobEndsWithNo)
{
    // The first poll gets 40 and the next one state 3 at 70. The position of a failed job is still
    // shown before the dialog ends.
    unit.replyTo(B({0x47, 0xAA}), JobReply(3, 70));
    unit.replyTo(B({0x47, 0xAA}), JobReply(1, 40), 1);
    EXPECT_EQ(RunJob(), TfrmProgress_::kNo);
    EXPECT_EQ(shown, (std::vector<int>{40, 70}));
}

TEST_F(TfrmProgress_Test, UnitThatStopsAnsweringEndsWithNo)
{
    // One poll is answered and the second is not, so exactly two requests reach the unit.
    unit.silentTo(B({0x47, 0xAA}));
    unit.replyTo(B({0x47, 0xAA}), JobReply(1, 40), 1);
    EXPECT_EQ(RunJob(), TfrmProgress_::kNo);
    EXPECT_EQ(unit.receivedCount(), 2u) << "no retry after the first missing reply";
}

TEST(CAThread, CallsItsCallbackEachPeriodUntilTerminated)
{
    std::atomic<int> calls{0};
    CAThread thread(true, [&] { ++calls; }, 10);
    std::this_thread::sleep_for(40ms);
    EXPECT_EQ(calls.load(), 0) << "created suspended";
    const auto resumed = std::chrono::steady_clock::now();
    thread.Resume();
    // Waits for three calls however busy the machine is; the period bounds
    // how many there can have been meanwhile.
    const auto deadline = resumed + 10s;
    while (calls.load() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    thread.Terminate();
    // Measured after Terminate, so the span covers all calls counted. A run of 35 ms allows 35 /
    // 10 + 2 = 5 calls, the 2 covering the call at the start and one at the edge.
    const auto ran = std::chrono::steady_clock::now() - resumed;
    const int afterStop = calls.load();
    EXPECT_GE(afterStop, 3);
    EXPECT_LE(afterStop, ran / 10ms + 2) << "one call per period, not a busy loop";
    EXPECT_FALSE(thread.Running());
    std::this_thread::sleep_for(40ms);
    EXPECT_EQ(calls.load(), afterStop);
}

TEST(CAThread, TerminateWakesItFromItsSleep)
{
    std::atomic<int> calls{0};
    CAThread thread(false, [&] { ++calls; }, 60000);
    // Waiting for the first call makes sure the loop has begun before it is stopped. With a period
    // of 60000 ms no second call can come due, and a stop that waited out the sleep would far
    // exceed the 500 ms.
    while (calls.load() == 0)
        std::this_thread::sleep_for(1ms);
    const auto start = std::chrono::steady_clock::now();
    thread.Terminate();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_EQ(calls.load(), 1);
}

TEST(CAThread, AFailingCallbackDoesNotEndTheLoop)
{
    std::atomic<int> calls{0};
    CAThread thread(false, [&] {
        // Counted before the throw, so reaching three calls means the loop outlived at least two
        // exceptions.
        ++calls;
        throw std::runtime_error("device gone");
    }, 5);
    while (calls.load() < 3)
        std::this_thread::sleep_for(1ms);
    thread.Terminate();
    EXPECT_GE(calls.load(), 3);
}
