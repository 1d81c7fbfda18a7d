#pragma once
// Runs one long refresh on the UI thread, started from a thread of its own so
// that the refresh begins inside the modal loop of the progress dialog shown
// meanwhile. The thread does no work itself: it hands the refresh to the UI
// thread, waits until it has run and clears the running flag.
//
//   RunLongRefresh(progress, lblStatus, timeoutSec + 10, timeoutMs + 1000,
//                  [this] { ReadPrograms(); });
#include "platform/UiThreadCall.h"

#include <atomic>
#include <functional>
#include <thread>

class QWidget;

namespace vek {

class TfrmProgress;

class TWrapThread {
public:
    using Method = std::function<void()>;

    // context: an object of the UI thread; the refresh runs in its thread.
    TWrapThread(QObject* context, Method method);
    ~TWrapThread();
    TWrapThread(const TWrapThread&) = delete;
    TWrapThread& operator=(const TWrapThread&) = delete;

    // Sets the running flag and starts the thread.
    void Start();
    // 1 while the refresh is pending or running, 0 when it has run.
    bool Running() const { return running_; }
    // Waits for the thread; a refresh that has not begun by now is dropped
    // (its dialog has closed already). Call on the UI thread, not from the refresh.
    void Join();

private:
    void Execute();

    UiThreadCall call_;
    Method method_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

// The long-refresh sequence of the pages: the progress dialog over the given
// widget with its bar maximum and time-out, shown modally; the refresh runs
// inside it and closes it when done (bar full). Returns when the dialog closed.
void RunLongRefresh(TfrmProgress& progress, const QWidget* placeOver, int barMaximum,
                    int timeoutMs, std::function<void()> refresh);

}  // namespace vek
