/*
 * Runs the progress dialogs and the refresh thread against real timers and the event loop.
 * DialogScript answers each modal dialog by waiting until it closes itself, so the results come
 * from the time-out, the refresh or the unit's replies and not from a click. TWrapThread hands its
 * work to the UI thread, so those tests decide when events are processed. The job dialog polls a
 * FakeDevice, and its bar positions are recorded in order.
 */
#include "support/qt/EventWait.h"

#include "widgets/progress/TWrapThread.h"
#include "widgets/progress/TfrmProgress.h"
#include "widgets/progress/TfrmProgress_.h"
#include "support/FakeDevice.h"
#include "support/JobStateReply.h"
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
    // A dialog that has already closed will not emit finished again, and waiting for it would use
    // up the whole limit.
    if (dialog.isVisible()) {
        QEventLoop loop;
        QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        // The limit ends the wait and not the dialog, whose result is then returned as it stands.
        // With the loop as context the timer's call is dropped once the loop is gone.
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return dialog.result();
}

}  // namespace

TEST(TfrmProgress, BarRunsRoundUntilTheTimeOut)
{
    DialogScript dialogs;
    TfrmProgress progress;
    progress.setTickIntervalMs(5);
    // A maximum of 13 gives 14 positions, 0 to 13, which is why the expected steps are taken
    // modulo 14.
    progress.setBarMaximum(13);
    progress.setBarPosition(0);
    // Long enough for the bar to wrap even when a busy machine delays ticks.
    progress.setTimeoutMs(1000);
    std::vector<int> steps;
    QObject::connect(progress.ProgressBar1, &QProgressBar::valueChanged,
                     [&](int v) { steps.push_back(v); });
    dialogs.answerModal([](QDialog& d) { return WaitUntilClosed(d); });

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(RunModal(progress), QDialog::Rejected) << "closed by its time-out";
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_LT(clock.elapsed(), 10000) << "closed by the time-out, not left open";
    // Sixteen steps are enough to see the wrap: 1 to 13, then 0, 1 and 2. At 5 ms a tick this
    // needs about 80 ms of the 1000.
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

    RunLongRefresh(progress, &anchor, 13, 5000, [&] {
        ranOnUiThread = QThread::currentThread() == qApp->thread();
        dialogShown = progress.isVisible();
    });
    EXPECT_TRUE(ranOnUiThread);
    EXPECT_TRUE(dialogShown) << "the refresh starts from the dialog's modal loop";
    EXPECT_EQ(progress.result(), QDialog::Accepted) << "closed by the refresh, not the time-out";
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
    // The time-out is 30000 ms and the helper waits up to 3000, so closing within 2000 can be due
    // to neither. The dialog still ends as Accepted, and the failure is told in a message. No
    // anchor widget is needed.
    RunLongRefresh(progress, nullptr, 13, 30000, [] { throw std::runtime_error("refresh failed"); });
    EXPECT_LT(clock.elapsed(), 2000);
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
    // Sleeping processes no events, so the refresh cannot run on this thread and the flag has to
    // stay set.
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
        TWrapThread thread(&context, [&] { ran = true; });
        thread.Start();
        std::this_thread::sleep_for(20ms);
        thread.Join();  // on the UI thread, which never ran the refresh: no deadlock
        EXPECT_FALSE(thread.Running());
    }
    // If the refresh were still queued after Join it would run here. The thread object is already
    // destroyed by then, while ran lives on outside the block.
    QApplication::processEvents();
    EXPECT_FALSE(ran);
}

class TfrmProgress_Test : public ::testing::Test {
protected:
    int RunJob()
    {
        dialog.setPollIntervalMs(20);
        dialog.setReplyTimeoutMs(1000);
        dialog.setWindowTitle("Parse");
        // Connected before Run, so the first reply is recorded too. valueChanged fires on a change
        // alone: two replies of 40 leave one entry.
        QObject::connect(dialog.ProgressBar1, &QProgressBar::valueChanged,
                         [this](int v) { shown.push_back(v); });
        dialogs.answerModal([](QDialog& d) { return WaitUntilClosed(d); });
        // The job number goes out low byte first, so 0x0A0B0C0D is seen by the unit as 0D 0C 0B
        // 0A.
        return dialog.Run(0x0A0B0C0D, unit.ip(), unit.port());
    }

    DialogScript dialogs;
    FakeDevice unit;
    TfrmProgress_ dialog;
    std::vector<int> shown;
};

TEST_F(TfrmProgress_Test, RunningThenFinishedEndsWithOk)
{
    // The reply for the end is registered first and the limited one after it, because the later
    // one is used until its count is spent. The unit thus answers 40, 40 and then 100, which makes
    // three requests.
    unit.replyTo(B({0x47, 0xAA}), JobStateReply(0, 100));
    unit.replyTo(B({0x47, 0xAA}), JobStateReply(1, 40), 2);  // answered first, twice
    EXPECT_EQ(RunJob(), TfrmProgress_::kOk);
    EXPECT_EQ(shown, (std::vector<int>{40, 100}));
    const auto requests = unit.received();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].bytes, B({0x47, 0xAA, 0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_FALSE(dialog.Timer1->isActive());
}

TEST_F(TfrmProgress_Test, FailedJobEndsWithNo)
{
    // State 3 ends the job as failed, but its position is still shown, so the bar stops at 70.
    unit.replyTo(B({0x47, 0xAA}), JobStateReply(3, 70));
    unit.replyTo(B({0x47, 0xAA}), JobStateReply(1, 40), 1);
    EXPECT_EQ(RunJob(), TfrmProgress_::kNo);
    EXPECT_EQ(shown, (std::vector<int>{40, 70}));
}

TEST_F(TfrmProgress_Test, UnitThatStopsAnsweringEndsWithNo)
{
    // One reply is given before the silence, so the dialog is already polling when the second
    // request gets no answer.
    unit.silentTo(B({0x47, 0xAA}));
    unit.replyTo(B({0x47, 0xAA}), JobStateReply(1, 40), 1);
    EXPECT_EQ(RunJob(), TfrmProgress_::kNo);
    EXPECT_EQ(unit.receivedCount(), 2u) << "no retry after the first missing reply";
}
