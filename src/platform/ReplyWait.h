#pragma once
// The UI thread's one wait for a unit's reply. Page handlers send their
// requests from the UI thread one after another and wait for each reply; while
// a reply is awaited here the window keeps painting and shows a busy cursor,
// a small indicator names the request after about half a second, and every
// click and key of the operator is kept (KeptInput) in one queue. It is handed
// on once the waiting code is over, from the event loop, oldest first, with
// the gaps it was made with (a pause stays a pause; a press held stays held,
// the widgets' own timers running meanwhile), each once the one before it
// returned and what that posted ran, each as the window system would
// deliver it then; a program's own
// close of a window is no input. What the operator does until the queue is
// empty joins its tail, whether or not a wait runs. It goes on after a poll
// when it ends, after the operator's own action (a click's handler, a page's
// reads on showing, a pause) once control is back in the event loop, never
// between two of its requests. When a handed-on event waits, the rest waits for it; when
// it opens a dialog, the rest goes into the dialog. A silent unit delays the
// operator's input but never loses it. Input handed on, and work held back,
// runs as if it had just arrived from the event loop: what it starts may
// wait, open dialogs (which take their own input and their workers' calls
// meanwhile), run long refreshes and keep input of its own. No widget's own
// timer (a scroll bar's repeat, a press held) acts during a wait, and no
// request starts inside another's wait.
//
// The button whose own action waits is disabled for each wait and takes none
// of the input kept meanwhile (BusyControls): three clicks on Get during its
// wait do not become three more Gets.
//
//   InstallReplyWait();                    // program entry, after QApplication
//
// Only one request waits at a time. Code that may start a request from the
// event loop keeps out of a wait:
//
//   ConnectPollTimer(Timer1, this, [this] { Timer1Timer(); });  // skips its turn
//   RunAfterReplyWait([=] { frame->SetActive(true); });          // runs when it ends
//
// A long job of a page runs its requests one by one from its handler (or from
// RunLongRefresh, inside the progress dialog): each of them waits here, so the
// job needs nothing more than the plain device helpers.
//
// The same wait without a request, for a page's pause (the unit restarts
// after a factory setting): the window paints, input is kept, effects wait.
//
//   PauseOnUiThread(5000);
//
// While a page's modal dialog is open (every dialog through the dialog gate),
// the monitor's effects (RunWhenNothingHolds) and the ticks of the poll timers
// under it are held back as during a wait, so nothing a dialog edits changes
// under it; the dialog takes input as usual, its own poll timers tick, and a
// worker's calls (RunAfterReplyWait) still get through.
//
// Other threads (the monitor, CAThread) wait in the link as before.
#include <QObject>

#include <functional>

class QTimer;

namespace vek {

// Hooks the wait into the device link; the calling thread is the UI thread.
void InstallReplyWait();

// True while the UI thread waits for a reply.
bool ReplyWaitActive();

// True while input kept during a wait is still to be handed on.
bool KeptInputWaits();

// The UI thread's pause of ms milliseconds, through the one wait; elsewhere
// (or inside a wait) a plain sleep.
void PauseOnUiThread(int ms);

// On the UI thread: runs fn now when nothing holds effects back, else once
// the wait and every dialog are over, in the order of arrival. For the
// monitor's effects, which may change what a dialog edits.
void RunWhenNothingHolds(std::function<void()> fn);

// While one lives (UI thread), effects and poll ticks are held back; its end
// lets them run from the event loop. The dialog gate opens one per dialog,
// naming the dialog (owner): the poll timers that belong to it still tick.
// A dialog that kept input handed on opened takes the rest of that input, as
// it would have had the operator waited for it; input kept before any other
// dialog opened waits for that dialog to close.
class ModalHoldScope {
public:
    explicit ModalHoldScope(const QObject* owner = nullptr);
    ~ModalHoldScope();
    ModalHoldScope(const ModalHoldScope&) = delete;
    ModalHoldScope& operator=(const ModalHoldScope&) = delete;
};

// True while a wait or a modal dialog holds effects back.
bool EffectsHeldBack();

// On the UI thread: runs fn now when nothing holds effects back and nothing
// deferred is still due, else after the wait or the dialog, once control is back in the event loop,
// in the order of arrival. Nothing is dropped.
void RunAfterReplyWait(std::function<void()> fn);

// Connects a timer whose tick may ask a unit: a tick that falls into a wait,
// comes while input a wait kept is still to be handed on, or while a modal
// dialog the timer does not belong to is open, is skipped (the next one comes
// on time). The tick runs guarded, as a poll
// (PollTickScope). The timer is marked with kPollTimerProperty, so a check
// can tell it from a plain one.
QMetaObject::Connection ConnectPollTimer(QTimer* timer, const QObject* context,
                                         std::function<void()> tick);
inline constexpr const char* kPollTimerProperty = "vekPollTimer";

// Marks a timer whose tick never asks a unit, with what it does instead, so
// the check over every window's timers passes it.
void MarkTimerAsksNoUnit(QTimer* timer, const char* why);
inline constexpr const char* kTimerAsksNoUnitProperty = "vekTimerAsksNoUnit";

// While one lives (UI thread), the code running is a poll: no button's action,
// and the end of the outermost one hands on the input its waits kept. Code
// that polls from elsewhere than ConnectPollTimer opens one around its requests.
class PollTickScope {
public:
    PollTickScope();
    ~PollTickScope();
    PollTickScope(const PollTickScope&) = delete;
    PollTickScope& operator=(const PollTickScope&) = delete;
};

// True on the UI thread while a poll runs (inside a PollTickScope): what it
// asks a unit is the poll's, not an action's of the operator. False
// elsewhere.
bool PollTickRunning();

// While one lives (tests): a UI-thread wait that gets no reply takes no real
// time. passes(ms) runs inside the wait with its length (input it sends comes
// during the wait), then the wait ends as when its time is up.
class WaitTimeScope {
public:
    explicit WaitTimeScope(std::function<void(int ms)> passes);
    ~WaitTimeScope();
    WaitTimeScope(const WaitTimeScope&) = delete;
    WaitTimeScope& operator=(const WaitTimeScope&) = delete;

private:
    std::function<void(int)> previous_;
};

// How long a wait runs before its indicator shows; tests shorten it.
constexpr int kReplyIndicatorDelayMs = 500;
void SetReplyIndicatorDelayMs(int ms);
// The indicator's objectName, for tests.
inline constexpr const char* kReplyIndicatorName = "frmReplyWait";

// While one lives (on the UI thread), waits show no indicator of their own: a
// progress dialog already tells the operator that the unit is being asked.
class ProgressShownScope {
public:
    ProgressShownScope();
    ~ProgressShownScope();
    ProgressShownScope(const ProgressShownScope&) = delete;
    ProgressShownScope& operator=(const ProgressShownScope&) = delete;
};

// Requests started from the UI thread while another one waited; such a
// request is refused (nothing goes out, no reply comes) and reported. Debug
// builds stop at the first.
int NestedReplyWaits();

}  // namespace vek
