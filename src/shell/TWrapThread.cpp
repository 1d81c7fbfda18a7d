/*
 * Runs a method on the thread of its context object while a worker thread waits for it to end. The
 * worker posts the method as a queued call and sleeps until the shared stage reads Done or
 * Dropped. Joining drops a call that has not begun and waits for one that has. The long refresh
 * does its work this way inside a modal progress dialog, whose event loop delivers the call.
 */
#include "shell/TWrapThread.h"

#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "shell/TfrmProgress.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace vek {

struct TWrapThread::Shared {
    // A call goes from Pending to Started to Done, or from Pending to Dropped; nothing sets
    // Pending again, so an object runs its method at most once.
    enum class Stage { Pending, Started, Done, Dropped };

    Method method;
    std::atomic<bool> running{false};
    std::mutex mutex;
    std::condition_variable changed;
    Stage stage = Stage::Pending;

    void SetStage(Stage s)
    {
        {
            std::lock_guard lock(mutex);
            stage = s;
        }
        changed.notify_all();
    }
};

TWrapThread::TWrapThread(QObject* context, Method method)
    : context_(context), shared_(std::make_shared<Shared>())
{
    shared_->method = std::move(method);
}

TWrapThread::~TWrapThread() { Join(); }

void TWrapThread::Start()
{
    if (thread_.joinable())
        return;
    shared_->running = true;
    thread_ = std::thread([this] { Execute(); });
}

bool TWrapThread::Running() const { return shared_->running; }

void TWrapThread::Execute()
{
    std::shared_ptr<Shared> shared = shared_;
    if (shared->method && context_) {
        // The call keeps the shared state alive even when it arrives late.
        const bool posted = QMetaObject::invokeMethod(
            context_,
            [shared] {
                {
                    // Checked and claimed under the lock that Join takes, so a call is either run
                    // or dropped, never both.
                    std::lock_guard lock(shared->mutex);
                    if (shared->stage != Shared::Stage::Pending)
                        return;
                    shared->stage = Shared::Stage::Started;
                }
                RunGuarded(shared->method);
                shared->SetStage(Shared::Stage::Done);
            },
            Qt::QueuedConnection);
        if (posted) {
            std::unique_lock lock(shared->mutex);
            shared->changed.wait(lock, [&] {
                return shared->stage == Shared::Stage::Done ||
                       shared->stage == Shared::Stage::Dropped;
            });
        }
    }
    shared->running = false;
}

void TWrapThread::Join()
{
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->stage == Shared::Stage::Pending)
            shared_->stage = Shared::Stage::Dropped;
    }
    shared_->changed.notify_all();
    // RunLongRefresh joins and the destructor joins again; the second time no thread is left.
    if (thread_.joinable())
        thread_.join();
}

void RunLongRefresh(TfrmProgress& progress, const QWidget* placeOver, int barMaximum,
                    int timeoutMs, std::function<void()> refresh)
{
    TWrapThread thread(&progress, [&progress, refresh = std::move(refresh)] {
        // A refresh that fails still closes the dialog.
        if (refresh)
            RunGuarded(refresh);
        progress.Finish();
    });
    // The queued call waits for the event loop in RunModal, so the dialog is set up below before
    // the refresh begins.
    thread.Start();
    progress.placeOver(placeOver);
    progress.setBarMaximum(barMaximum);
    progress.setBarPosition(0);
    progress.setTimeoutMs(timeoutMs);
    RunModal(progress);
    thread.Join();
}

}  // namespace vek
