#pragma once
// Runs a function on the thread of a QObject (the UI thread) and waits until
// it has run, for worker threads whose next step needs the result. A waiting
// worker can always be released: Cancel drops a call that has not begun and
// makes every later call return at once, so the UI thread can join a worker
// that is waiting for it without a deadlock.
#include <QObject>

#include <functional>
#include <memory>

namespace vek {

class UiThreadCall {
public:
    explicit UiThreadCall(QObject* context);

    // True when fn ran; false when the call was cancelled before it began.
    // On the context's own thread fn runs at once.
    bool RunAndWait(std::function<void()> fn);
    // The same, but fn also waits until no dialog is open (RunWhenNothingHolds):
    // for calls that change what a page shows or edits.
    bool RunAndWaitWhenNothingHolds(std::function<void()> fn);
    // From any thread.
    void Cancel();
    // Accepts calls again after Cancel (a worker that is started anew).
    void Reset();

private:
    bool Run(std::function<void()> fn, bool holdForDialogs);

    struct State;
    QObject* context_;
    std::shared_ptr<State> state_;
};

}  // namespace vek
