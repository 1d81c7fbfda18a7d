#pragma once
// The stop flag of a worker thread together with the waits it sleeps in: a
// stop request wakes every wait at once, so a thread that sleeps for seconds
// between its rounds still ends promptly and can be joined.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vek {

class StopSignal {
public:
    void RequestStop();
    bool StopRequested() const;
    // Sleeps ms milliseconds; returns false at once (or as soon as it comes)
    // when a stop is requested, true when the whole time passed.
    bool WaitFor(int ms);
    // Clears a stop request, for a thread that is started again.
    void Reset();

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

}  // namespace vek
