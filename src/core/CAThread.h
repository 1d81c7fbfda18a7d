#pragma once
// Calls its owner's callback on a thread of its own once a period (1000 ms)
// until it is stopped. The callback runs beside the UI thread: whatever it
// shares with the UI it must hand over or guard. Stopping wakes the thread
// out of its sleep and joins it.
#include "core/StopSignal.h"

#include <atomic>
#include <functional>
#include <thread>

namespace vek {

class CAThread {
public:
    using Callback = std::function<void()>;
    static constexpr int kPeriodMs = 1000;

    // Created suspended: Resume starts it. Otherwise it starts at once.
    CAThread(bool createSuspended, Callback callback, int periodMs = kPeriodMs);
    // Stops and joins; never destroy it from its own callback.
    ~CAThread();
    CAThread(const CAThread&) = delete;
    CAThread& operator=(const CAThread&) = delete;

    void Resume();
    // Stops the loop and waits for the thread (from the callback itself it
    // only asks; the thread ends after the callback returns).
    void Terminate();
    bool Running() const { return running_; }

private:
    void Execute();

    Callback callback_;
    int periodMs_;
    StopSignal stop_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace vek
