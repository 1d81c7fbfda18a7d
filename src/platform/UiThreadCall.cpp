/*
 * Hands a function to the context object's thread and blocks the calling thread until it has
 * finished or was cancelled before it began. Run posts a queued call, which moves its own stage
 * from Pending to Started to Done while the waiter watches that stage. One mutex guards the stages
 * and the cancel flag, which the calls of one object share.
 */
#include "platform/UiThreadCall.h"

#include "platform/Guard.h"
#include "platform/ReplyWait.h"

#include <QThread>

#include <condition_variable>
#include <mutex>

namespace vek {

struct UiThreadCall::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool cancelled = false;
};

namespace {

enum class Stage { Pending, Started, Done };

}  // namespace

UiThreadCall::UiThreadCall(QObject* context)
    : context_(context), state_(std::make_shared<State>())
{
}

bool UiThreadCall::RunAndWait(std::function<void()> fn) { return Run(std::move(fn), false); }

bool UiThreadCall::RunAndWaitWhenNothingHolds(std::function<void()> fn) { return Run(std::move(fn), true); }

bool UiThreadCall::Run(std::function<void()> fn, bool holdForDialogs)
{
    if (!context_)
        return false;
    std::shared_ptr<State> state = state_;
    {
        std::lock_guard lock(state->mutex);
        if (state->cancelled)
            return false;
    }
    // Waiting here would block the very thread that has to run fn, so it is called directly.
    if (QThread::currentThread() == context_->thread()) {
        RunGuarded(fn);
        return true;
    }
    // The posted call keeps both alive, even when it arrives after a cancel.
    auto stage = std::make_shared<Stage>(Stage::Pending);
    const bool posted = QMetaObject::invokeMethod(
        context_,
        [state, stage, holdForDialogs, fn = std::move(fn)] {
            // A call that arrives while the UI thread waits for a unit runs
            // when that wait is over: it may ask a unit itself.
            auto run = holdForDialogs ? &RunWhenNothingHolds : &RunAfterReplyWait;
            run([state, stage, fn] {
                {
                    std::lock_guard lock(state->mutex);
                    // The check and the stage change share one lock, so a cancel either comes
                    // before the start and drops fn, or comes after it and lets fn finish.
                    if (state->cancelled)
                        return;
                    *stage = Stage::Started;
                }
                RunGuarded(fn);
                {
                    std::lock_guard lock(state->mutex);
                    *stage = Stage::Done;
                }
                state->changed.notify_all();
            });
        },
        Qt::QueuedConnection);
    if (!posted)
        return false;
    std::unique_lock lock(state->mutex);
    // A cancel doesn't release the waiter once fn has started: fn may still be using variables of
    // the waiting caller.
    state->changed.wait(lock, [&] {
        return *stage == Stage::Done || (state->cancelled && *stage == Stage::Pending);
    });
    return *stage == Stage::Done;
}

void UiThreadCall::Cancel()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->cancelled = true;
    }
    state_->changed.notify_all();
}

void UiThreadCall::Reset()
{
    std::lock_guard lock(state_->mutex);
    state_->cancelled = false;
}

}  // namespace vek
