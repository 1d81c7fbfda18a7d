#pragma once
// A page's status poll asked off the UI thread. The tick hands the worker
// what to ask (a function of copied values: address, port, timeouts; no
// widget) and what to show with the answer; the worker asks the unit while
// the window goes on taking input, and the answer is shown on the UI thread
// by a queued call, held back like the monitor's effects while a wait or a
// dialog holds them (RunWhenNothingHolds). One ask at a time per worker: a
// tick that comes while the last one still waits is skipped, so a silent
// unit is asked no faster than before.
//
//   PollWorker poll_;                                   // a member of the page
//   poll_.Ask(this, [ip, port] { return AskStatus(ip, port); },
//             [this](std::optional<Status> s) { ShowStatus(s); });
//   poll_.Drop();                                       // another unit, or hidden
//
// Stop (and the destructor) ends the request under way at once, sends
// nothing more and joins the thread: a worker never outlives its page. The
// page owns its worker, so the page is still whole while it is joined.
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace vek {

class PollWorker {
public:
    PollWorker();
    ~PollWorker();
    PollWorker(const PollWorker&) = delete;
    PollWorker& operator=(const PollWorker&) = delete;

    // UI thread. Starts ask on the worker; show gets its result on the UI
    // thread unless Drop or Stop came first, or context is gone. False, with
    // nothing started, while the last ask still runs or after Stop.
    template <class Result>
    bool Ask(QObject* context, std::function<Result()> ask, std::function<void(Result)> show)
    {
        auto result = std::make_shared<std::optional<Result>>();
        return Start(
            context, [ask = std::move(ask), result] { result->emplace(ask()); },
            [show = std::move(show), result] {
                if (*result)
                    show(std::move(**result));
            });
    }

    // An ask is under way (its answer not yet handed to the UI thread).
    bool Running() const;
    // The answer under way is not shown.
    void Drop();
    // Ends the request under way at once (it reads as unanswered), sends
    // nothing more and joins the thread. Ask refuses afterwards.
    void Stop();

private:
    bool Start(QObject* context, std::function<void()> work, std::function<void()> show);
    void Loop();

    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

// Inside a PollWorker's ask: the link's wait for a reply, which the worker's
// Stop ends at once (> 0 readable, 0 time up or stopped, < 0 error); on any
// other thread the plain wait. The reply-wait hook calls it off the UI thread.
int WorkerReplyWait(int handle, int timeoutMs);
// False on a stopped worker's thread: nothing more goes out.
bool WorkerMaySend();

}  // namespace vek
