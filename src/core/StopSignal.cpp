/*
 * Pairs a mutex-guarded flag with a condition variable; the flag stays set until Reset, so a wait
 * begun after the request ends at once too.
 */
#include "core/StopSignal.h"

namespace vek {

void StopSignal::RequestStop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

bool StopSignal::StopRequested() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
}

bool StopSignal::WaitFor(int ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (ms <= 0)
        return !stop_;
    // The predicate is tested before sleeping and after each wake-up, so a spurious wake-up does
    // not end the wait early. wait_for returns the flag's final state, hence the negation.
    return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
}

void StopSignal::Reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = false;
}

}  // namespace vek
