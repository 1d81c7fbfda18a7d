#pragma once
// A page's status poll asked off the UI thread. The tick hands the worker
// what to ask (a function of copied values: address, port, timeouts; no
// widget) and what to show with the answer; the application's one poll
// thread asks the unit while the window goes on taking input, and the answer
// is shown on the UI thread by a queued call, held back like the monitor's
// effects while a wait or a dialog holds them (RunWhenNothingHolds). One ask
// at a time per worker: a tick that comes while the last one is still out is
// skipped, so a silent unit is asked no faster than before. The poll thread
// runs one ask at a time, in the order they came.
//
//   PollWorker poll_{[this] { return PollUnit{GetIp(), SelectedDevicePort()}; }};
//   poll_.Ask<Status>(this, {ip, port}, [ip, port] { return AskStatus(ip, port); },
//                     [this](Status s) { ShowStatus(s); });
//   poll_.Drop();                                     // another unit, or hidden
//
// An answer is shown only when it came for the unit the page shows then
// (the worker's unitNow), Drop and Stop did not come since, and the context
// object is alive. Drop and Stop end the request under way within a few
// milliseconds, and it sends nothing more; Stop (and the destructor) returns
// once the ask is off the poll thread: nothing of a page outlives it.
//
// The poll thread starts with the first ask and is joined when the
// application object goes (or at exit): one thread and no descriptor for
// every page that polls.
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace vek {

// The unit an ask goes to.
struct PollUnit {
    std::string ip;
    int port = 0;
    bool operator==(const PollUnit&) const = default;
};

class PollWorker {
public:
    // unitNow (UI thread): the unit the page shows now; none: every answer
    // is the page's.
    explicit PollWorker(std::function<PollUnit()> unitNow = {});
    ~PollWorker();
    PollWorker(const PollWorker&) = delete;
    PollWorker& operator=(const PollWorker&) = delete;

    // UI thread. Starts ask of unit on the poll thread; show gets its result
    // on the UI thread unless Drop or Stop came first, the page shows another
    // unit, or context is gone. False, with nothing started, while the last
    // ask is still out or after Stop.
    template <class Result>
    bool Ask(QObject* context, PollUnit unit, std::function<Result()> ask, std::function<void(Result)> show)
    {
        auto result = std::make_shared<std::optional<Result>>();
        return Start(
            context, std::move(unit), [ask = std::move(ask), result] { result->emplace(ask()); },
            [show = std::move(show), result] {
                if (*result)
                    show(std::move(**result));
            });
    }

    // An ask is out (its answer not yet handed to the UI thread).
    bool Running() const;
    // The answer under way is not shown, and its request ends.
    void Drop();
    // Ends the request under way at once (it reads as unanswered), sends
    // nothing more, and returns once the ask is off the poll thread. Ask
    // refuses afterwards.
    void Stop();

    struct State;

private:
    bool Start(QObject* context, PollUnit unit, std::function<void()> work, std::function<void()> show);

    std::shared_ptr<State> state_;
    std::function<PollUnit()> unitNow_;
};

// Whether any page's ask is out (its answer not yet handed to the UI
// thread): a test that runs a poll waits until none is.
bool AnyPollAskOut();

// Inside an ask on the poll thread: the link's wait for a reply, which Drop,
// Stop or the application's end cut short (> 0 readable, 0 time up or ended,
// < 0 error); on any other thread the plain wait. The reply-wait hook calls
// it off the UI thread.
int WorkerReplyWait(int handle, int timeoutMs);
// False on the poll thread once its ask was ended: nothing more goes out.
bool WorkerMaySend();

}  // namespace vek
