/*
 * Checks a call handed from a worker thread to the thread of a context object, for which the
 * test's own thread stands in.
 */
#include "platform/UiThreadCall.h"
#include "support/qt/EventWait.h"

#include <QApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vek;
using namespace vek::test;

TEST(UiThreadCall, RunsOnTheContextThreadAndReturnsAfterIt)
{
    QObject context;
    UiThreadCall call(&context);
    std::atomic<bool> done{false};
    bool ran = false;
    bool onUi = false;
    std::thread worker([&] {
        ran = call.RunAndWait([&] { onUi = QThread::currentThread() == qApp->thread(); });
        done = true;
    });
    // The worker blocks in RunAndWait until this thread handles events, so joining it before this
    // loop would hang both.
    EXPECT_TRUE(ProcessEventsUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(onUi);

    // On the context's own thread the call runs at once.
    int direct = 0;
    EXPECT_TRUE(call.RunAndWait([&] { ++direct; }));
    EXPECT_EQ(direct, 1);

    // After a cancel, calls return at once without running.
    call.Cancel();
    std::thread late([&] { ran = call.RunAndWait([&] { direct = 99; }); });
    late.join();
    // Gives a call queued despite the cancel its chance to run, which would set direct to 99.
    QApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_EQ(direct, 1);
}
