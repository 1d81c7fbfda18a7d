#include "platform/PollWorker.h"

#include "core/DeviceLink.h"
#include "platform/ReplyWait.h"
#include "platform/UiThread.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace vek {

struct PollWorker::State {
    // Handed over under the poll thread's lock.
    std::function<void()> work;  // the ask waiting to run; empty when none
    std::function<void()> show;
    PollUnit unit;
    std::uint64_t askedIn = 0;  // the generation the ask belongs to
    // UI thread only.
    QPointer<QObject> context;
    std::function<PollUnit()> unitNow;
    // Any thread.
    std::atomic<std::uint64_t> generation{0};
    std::atomic<bool> running{false};
    std::atomic<bool> stopped{false};
};

namespace {

using State = PollWorker::State;

// A silent unit's wait is cut into slices this long, so that an ask whose
// page has gone, moved on or closes ends soon without a descriptor to wake it.
constexpr int kWaitSliceMs = 20;

// Asks handed to the poll thread whose answers are not yet handed on.
std::atomic<int> asksOut{0};

// Marks the state's ask out or over; counts each ask once.
void SetRunning(State& state, bool running)
{
    if (state.running.exchange(running) != running)
        asksOut += running ? 1 : -1;
}

// The ask running on this thread (the poll thread's), with its generation.
thread_local const State* ownAsk = nullptr;
thread_local std::uint64_t ownAskedIn = 0;

// The application's one poll thread: asks run on it one at a time, in order.
class PollThread {
public:
    static PollThread& Get()
    {
        static PollThread thread;
        return thread;
    }
    ~PollThread() { Shutdown(); }

    bool Start(const std::shared_ptr<State>& state, QObject* context, PollUnit unit, std::function<void()> work,
               std::function<void()> show)
    {
        const std::lock_guard lock(mutex_);
        if (state->stopped.load() || state->running.load())
            return false;
        state->work = std::move(work);
        state->show = std::move(show);
        state->unit = std::move(unit);
        state->context = context;
        state->askedIn = state->generation.load();
        SetRunning(*state, true);
        if (!thread_.joinable()) {
            ending_ = false;
            thread_ = std::thread([this] { Loop(); });
            // Joined before the application object goes, while its event
            // queue still takes the last answer posted.
            qAddPostRoutine(&PollThread::ShutdownOnAppEnd);
        }
        queue_.push_back(state);
        wake_.notify_one();
        return true;
    }

    // The state's ask neither waits nor runs once this returns.
    void Remove(const std::shared_ptr<State>& state)
    {
        std::unique_lock lock(mutex_);
        std::erase(queue_, state);
        done_.wait(lock, [&] { return current_ != state; });
        state->work = nullptr;
        state->show = nullptr;
        SetRunning(*state, false);
    }

    static bool Ending() { return Get().ending_.load(); }

    static bool Cancelled(const State& state, std::uint64_t askedIn)
    {
        return Ending() || state.stopped.load() || state.generation.load() != askedIn;
    }

    void Shutdown()
    {
        {
            const std::lock_guard lock(mutex_);
            if (!thread_.joinable())
                return;
            ending_ = true;
            for (const std::shared_ptr<State>& state : queue_) {
                state->work = nullptr;
                state->show = nullptr;
                SetRunning(*state, false);
            }
            queue_.clear();
        }
        wake_.notify_all();
        thread_.join();
        thread_ = std::thread();
    }

private:
    PollThread() = default;

    static void ShutdownOnAppEnd() { Get().Shutdown(); }

    void Loop()
    {
        for (;;) {
            std::shared_ptr<State> state;
            std::function<void()> work;
            std::function<void()> show;
            std::uint64_t askedIn = 0;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return ending_.load() || !queue_.empty(); });
                if (ending_.load())
                    return;
                state = queue_.front();
                queue_.pop_front();
                current_ = state;
                work = std::exchange(state->work, nullptr);
                show = std::exchange(state->show, nullptr);
                askedIn = state->askedIn;
            }
            // The ask touches no widget; a throw from it reads as no answer.
            bool asked = !Cancelled(*state, askedIn) && work;
            if (asked) {
                ownAsk = state.get();
                ownAskedIn = askedIn;
                try {
                    work();
                } catch (...) {
                    asked = false;
                }
                ownAsk = nullptr;
            }
            {
                const std::lock_guard lock(mutex_);
                // The application object is alive here: its end joins this
                // thread first, under this lock.
                if (asked && !Cancelled(*state, askedIn) && QCoreApplication::instance())
                    Post(state, askedIn, std::move(show));
                SetRunning(*state, false);
                current_.reset();
            }
            done_.notify_all();
            // What the ask captured goes here, off the lock.
            work = nullptr;
            show = nullptr;
        }
    }

    static void Post(const std::shared_ptr<State>& state, std::uint64_t askedIn, std::function<void()> show)
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state, askedIn, show = std::move(show)] {
                RunWhenNothingHolds([state, askedIn, show] {
                    if (!state->context || state->stopped.load() || state->generation.load() != askedIn)
                        return;
                    // An answer asked of another unit than the page shows now
                    // is none of this one's.
                    if (state->unitNow && state->unitNow() != state->unit)
                        return;
                    show();
                });
            },
            Qt::QueuedConnection);
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::shared_ptr<State>> queue_;
    std::shared_ptr<State> current_;
    std::atomic<bool> ending_{false};
    std::thread thread_;
};

}  // namespace

int WorkerReplyWait(int handle, int timeoutMs)
{
    if (!ownAsk)
        return PollReadable(handle, timeoutMs);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (PollThread::Cancelled(*ownAsk, ownAskedIn))
            return 0;  // ended: the reply is no longer awaited
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return 0;
        const int ready = PollReadable(handle, static_cast<int>(std::min<long long>(left, kWaitSliceMs)));
        if (ready != 0)
            return ready;
    }
}

bool AnyPollAskOut() { return asksOut.load() > 0; }

bool WorkerMaySend() { return !(ownAsk && PollThread::Cancelled(*ownAsk, ownAskedIn)); }

PollWorker::PollWorker(std::function<PollUnit()> unitNow) : state_(std::make_shared<State>())
{
    state_->unitNow = std::move(unitNow);
}

PollWorker::~PollWorker() { Stop(); }

bool PollWorker::Running() const { return state_->running.load(); }

void PollWorker::Drop() { ++state_->generation; }

void PollWorker::Stop()
{
    if (state_->stopped.exchange(true))
        return;
    ++state_->generation;
    PollThread::Get().Remove(state_);
}

bool PollWorker::Start(QObject* context, PollUnit unit, std::function<void()> work, std::function<void()> show)
{
    VEK_ASSERT_UI_THREAD("PollWorker::Ask");
    return PollThread::Get().Start(state_, context, std::move(unit), std::move(work), std::move(show));
}

}  // namespace vek
