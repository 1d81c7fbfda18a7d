#include "platform/PollWorker.h"

#include "core/DeviceLink.h"
#include "platform/ReplyWait.h"
#include "platform/UiThread.h"

#include <QPointer>

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <mutex>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vek {

struct PollWorker::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> work;  // the ask waiting to run; empty when none
    std::function<void()> show;
    QObject* context = nullptr;
    std::uint64_t askedIn = 0;   // the generation the waiting ask belongs to
    std::atomic<std::uint64_t> generation{0};
    std::atomic<bool> running{false};
    std::atomic<bool> stopped{false};
    int stopFd = -1;  // readable once stopped: ends the wait under way
};

namespace {

// The stop handle of the worker whose thread this is; -1 elsewhere.
thread_local int ownStopFd = -1;
thread_local const std::atomic<bool>* ownStopped = nullptr;

}  // namespace

int WorkerReplyWait(int handle, int timeoutMs)
{
    if (ownStopFd < 0)
        return PollReadable(handle, timeoutMs);
    if (ownStopped && ownStopped->load())
        return 0;
    pollfd fds[2] = {{handle, POLLIN, 0}, {ownStopFd, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeoutMs);
    if (ready <= 0)
        return ready;
    if (fds[1].revents != 0)
        return 0;  // stopped: the reply is no longer awaited
    return ready;
}

bool WorkerMaySend() { return !(ownStopped && ownStopped->load()); }

PollWorker::PollWorker() : state_(std::make_shared<State>())
{
    state_->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

PollWorker::~PollWorker()
{
    Stop();
    if (state_->stopFd >= 0)
        ::close(state_->stopFd);
}

bool PollWorker::Running() const { return state_->running.load(); }

void PollWorker::Drop() { ++state_->generation; }

void PollWorker::Stop()
{
    {
        const std::lock_guard lock(state_->mutex);
        if (state_->stopped.exchange(true))
            return;
        state_->work = nullptr;
        state_->show = nullptr;
    }
    ++state_->generation;
    if (state_->stopFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(state_->stopFd, &one, sizeof one);
    }
    state_->wake.notify_all();
    if (thread_.joinable())
        thread_.join();
    state_->running = false;
}

bool PollWorker::Start(QObject* context, std::function<void()> work, std::function<void()> show)
{
    VEK_ASSERT_UI_THREAD("PollWorker::Ask");
    if (state_->stopped.load() || state_->running.load() || state_->stopFd < 0)
        return false;
    {
        const std::lock_guard lock(state_->mutex);
        state_->work = std::move(work);
        state_->show = std::move(show);
        state_->context = context;
        state_->askedIn = state_->generation.load();
        state_->running = true;
    }
    if (!thread_.joinable())
        thread_ = std::thread([this] { Loop(); });
    state_->wake.notify_one();
    return true;
}

void PollWorker::Loop()
{
    const std::shared_ptr<State> state = state_;
    ownStopFd = state->stopFd;
    ownStopped = &state->stopped;
    for (;;) {
        std::function<void()> work;
        std::function<void()> show;
        QObject* context = nullptr;
        std::uint64_t askedIn = 0;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopped.load() || state->work; });
            if (state->stopped.load())
                break;
            work = std::exchange(state->work, nullptr);
            show = std::exchange(state->show, nullptr);
            context = state->context;
            askedIn = state->askedIn;
        }
        // The ask touches no widget; a throw from it reads as no answer.
        bool asked = true;
        try {
            work();
        } catch (...) {
            asked = false;
        }
        if (asked && context && !state->stopped.load()) {
            // The page is alive here: it joins this thread before it goes, and
            // a call queued to it is dropped with it.
            QMetaObject::invokeMethod(
                context,
                [state, askedIn, context, show = std::move(show)] {
                    RunWhenNothingHolds([state, askedIn, alive = QPointer<QObject>(context), show] {
                        if (alive && !state->stopped.load() && state->generation.load() == askedIn)
                            show();
                    });
                },
                Qt::QueuedConnection);
        }
        state->running = false;
    }
    ownStopFd = -1;
    ownStopped = nullptr;
}

}  // namespace vek
