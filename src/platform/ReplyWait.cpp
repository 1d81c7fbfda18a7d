#include "platform/ReplyWait.h"

#include "core/DeviceLink.h"
#include "core/HexText.h"
#include "platform/BusyControls.h"
#include "platform/CatalogText.h"
#include "platform/Guard.h"
#include "platform/KeptInput.h"
#include "platform/PollWorker.h"
#include "platform/UiThread.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QInputMethod>
#include <QLabel>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>
#include <deque>
#include <span>
#include <thread>
#include <utility>

namespace vek {

namespace {

std::atomic<bool> waiting{false};

// UI thread only: how deep the running code is in polls, the input the waits
// kept, the buttons whose own action waited, and whether the input is due to
// be handed on once control is back in the event loop (after an action of the
// operator; a poll hands it on when it ends).
int pollDepth = 0;
KeptInput kept;
BusyControls busy;
bool handOnDue = false;

// The open modal dialogs, innermost last. A dialog that input handed on
// opened takes the rest of that input, handed on inside its loop as before;
// any other puts the input state of the code that opened it aside until it
// closes: input kept for the window below waits for it. The dialog's own
// code is no poll either way.
struct ModalLevel {
    QPointer<const QObject> owner;
    int pollDepth;
    bool handingOn;
    bool takesTheRest;
    KeptInput kept;
    BusyControls busy;
    bool handOnDue;
};
std::deque<ModalLevel> modals;

// Effects and poll ticks wait while the UI thread waits for a unit or a
// page's modal dialog is open.
bool HeldBack() { return waiting || !modals.empty(); }

bool IsOrIsUnder(const QObject* object, const QObject* owner)
{
    for (const QObject* at = object; at; at = at->parent())
        if (at == owner)
            return true;
    return false;
}

// A poll timer ticks outside every wait, and while a modal dialog is open
// only when it belongs to that dialog. The input a wait kept is all handed
// on, one event a turn, before a poll starts another wait: a silent unit's
// poll, due again the moment it ends, would otherwise let one event through
// between two of its waits.
bool PollMayTick(const QTimer* timer, const QObject* context)
{
    if (waiting || !kept.Empty())
        return false;
    if (modals.empty())
        return true;
    const QObject* top = modals.back().owner;
    return top && (IsOrIsUnder(timer, top) || IsOrIsUnder(context, top));
}

std::function<void(int)>& WaitTimePasses()
{
    static std::function<void(int)> passes;
    return passes;
}
std::atomic<int> nestedWaits{0};
int indicatorDelayMs = kReplyIndicatorDelayMs;
int progressShown = 0;

// Calls held back while a reply is awaited, and effects held back while a
// reply is awaited or a dialog is open; each in order of arrival. A worker's
// call must get through a progress dialog, so the two wait apart.
std::deque<std::function<void()>> deferred;
std::deque<std::function<void()>> deferredEffects;
bool flushPosted = false;
// The round of the posted flush: a piece of work that returned (a handed-on
// event, a deferred call) starts a new round, posted behind what that work
// posted; a flush of an older round posted before the work ran is void.
unsigned flushRound = 0;
// True while an event of the kept input is being handed on (at this dialog
// level): the rest waits until it returns, and input a handler's wait keeps
// meanwhile joins the queue behind it.
bool handingOn = false;
// The depth of event loops at which the event being handed on was sent. A
// loop that event opened since (a menu's exec, a drag, a pop-up's own loop)
// turns deeper: it takes the rest of the queue, in order, as input made
// while it is open would reach it.
int handOnLoopLevel = -1;

int LoopLevel() { return QThread::currentThread()->loopLevel(); }

// The kept input waits for the window system to activate a dialog, or for
// the time its next event was made after the last; it goes on from a timer
// meanwhile, not from every turn, and the widgets' own timers run (a press
// held repeats).
bool awaitingTime = false;

// True while an event is being handed on and no loop it opened turns: the
// code running is that event's own.
bool SendingNow() { return handingOn && LoopLevel() <= handOnLoopLevel; }

bool NothingDeferred() { return deferred.empty() && deferredEffects.empty() && !handOnDue; }

void PostFlush();

// The dialog on top when kept input handed on opened it (the rest of that
// input goes into it), else null; closed is set when such a dialog is gone
// though its loop has not returned yet.
QWidget* DialogTakingTheRest(bool* closed)
{
    *closed = false;
    if (modals.empty() || !modals.back().takesTheRest)
        return nullptr;
    const QObject* owner = modals.back().owner;
    QWidget* dialog = owner && owner->isWidgetType() ? static_cast<QWidget*>(const_cast<QObject*>(owner)) : nullptr;
    if (dialog)
        *closed = !dialog->isVisible();
    else
        *closed = !QApplication::activeModalWidget();
    return dialog;
}

// Hands on the oldest kept event, as the window system would deliver it in
// this turn; the next goes on from a later turn, once this one returned, so
// what it posted runs first, as between two real events. What it starts (a
// wait, whose input joins the queue's tail; a dialog, inside whose loop the
// rest goes on) is over before the next. The buttons whose action waited
// take none of the input kept meanwhile, as disabled ones; buttons of
// actions it starts are held off anew.
void HandOn()
{
    // Whatever is left goes on from a later turn, also inside a dialog's
    // loop this event opens.
    handOnDue = true;
    PostFlush();
    const bool outer = std::exchange(handingOn, true);
    const int outerLevel = std::exchange(handOnLoopLevel, LoopLevel());
    if (!kept.Empty() && !waiting && pollDepth == 0) {
        bool dialogClosed = false;
        QWidget* dialogOnTop = DialogTakingTheRest(&dialogClosed);
        if (!dialogClosed) {
            busy = {};
            kept.HandOnNext(dialogOnTop);
        }
    }
    handingOn = outer;
    handOnLoopLevel = outerLevel;
    // With nothing left to hand on, no button is held off any more, and the
    // focus answers for itself whether it takes composed text.
    if (kept.Empty()) {
        busy = {};
        if (handOnDue)
            QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }
    handOnDue = !kept.Empty();
    if ((kept.AwaitsActivation() || kept.DueInMs() > 0) && !awaitingTime) {
        awaitingTime = true;
        const int ms = kept.AwaitsActivation() ? 10 : kept.DueInMs();
        QTimer::singleShot(ms, Qt::PreciseTimer, QCoreApplication::instance(), [] {
            awaitingTime = false;
            PostFlush();
        });
    }
    PostFlush();
}

void FlushDeferred();

void PostFlush()
{
    if (flushPosted || NothingDeferred())
        return;
    flushPosted = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [round = flushRound] {
            if (round == flushRound)
                FlushDeferred();
        },
        Qt::QueuedConnection);
}

// After a piece of work returned: the next goes on once what it posted ran,
// as between two events the window system delivers.
void PostFlushBehindWork()
{
    ++flushRound;
    flushPosted = false;
    PostFlush();
}

// Runs from the event loop, one piece of work a turn, as if that work had
// just arrived: what it starts may wait, open a dialog (whose own input and
// worker calls are handed on inside it) and keep input, and nothing of the
// flush is held meanwhile. A flush that falls into a wait leaves the queue
// alone; the end of that wait posts it again.
void FlushDeferred()
{
    flushPosted = false;
    if (waiting)
        return;
    std::function<void()> next;
    if (!deferred.empty()) {
        next = std::move(deferred.front());
        deferred.pop_front();
    } else if (handOnDue && pollDepth == 0 && !SendingNow() && !awaitingTime) {
        next = HandOn;
    } else if (!deferredEffects.empty() && !HeldBack()) {
        next = std::move(deferredEffects.front());
        deferredEffects.pop_front();
    } else {
        return;
    }
    // What runs from here is no button's action.
    ForgetActingButton();
    // The rest comes on a later turn, also inside an event loop this opens;
    // once it returned, behind what it posted.
    PostFlush();
    RunGuarded(next);
    if (!waiting)
        PostFlushBehindWork();
}

QString IndicatorText(const ReplyWait& wait)
{
    const std::string head =
        BytesToHexSpaced(std::span<const u8>(wait.request, static_cast<std::size_t>(wait.requestLen)));
    const QString trimmedHead = QString::fromStdString(head).trimmed();
    return CatalogFormat(MsgId::FmtAskingTheUnit, wait.ip, trimmedHead);
}

// The indicator only names the unit being asked: it takes neither input nor
// focus and is not modal. A modal one marks every other window blocked, and
// when it went away inside the wait the main window stayed blocked: the
// window system dropped every later click and key before any widget saw it.
QWidget* ShowIndicator(const ReplyWait& wait)
{
    auto* box = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                         Qt::WindowTransparentForInput);
    box->setObjectName(kReplyIndicatorName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setAutoFillBackground(true);
    auto* label = new QLabel(IndicatorText(wait), box);
    label->setObjectName("lblReplyWait");
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(label);
    box->adjustSize();
    if (const QWidget* over = QApplication::activeWindow()) {
        const QRect area = over->frameGeometry();
        box->move(area.center() - QPoint(box->width() / 2, box->height() / 2));
    }
    box->show();
    return box;
}

// The wait of the UI thread: a local event loop until ready() is true (the
// socket turned readable) or the time is up. Input is kept, the window
// paints, effects and poll ticks are held back until it ends. A button whose
// own action waits is disabled meanwhile.
int WaitOnUiThread(int timeoutMs, std::function<void(QEventLoop&, int&)> arm,
                   const std::function<QWidget*()>& indicatorFactory)
{
    waiting = true;
    if (pollDepth == 0) {
        busy.TakeActing();
        busy.DisableForWait();
    }
    // A key typed on the button disabled for the wait was aimed at it.
    InputKeeper keeper(kept, [](const QWidget* window) { return busy.HadFocusIn(window); }, busy.Hits());
    QCoreApplication::instance()->installEventFilter(&keeper);
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    QApplication::setOverrideCursor(Qt::BusyCursor);

    QEventLoop loop;
    int result = 0;
    if (arm)
        arm(loop, result);
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    if (const std::function<void(int)> passes = WaitTimePasses()) {
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&loop, passes, timeoutMs] {
            passes(timeoutMs);
            loop.quit();
        });
        deadline.start(0);
    } else {
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { loop.quit(); });
        deadline.start(timeoutMs);
    }

    QPointer<QWidget> indicator;
    QTimer showIndicator;
    showIndicator.setSingleShot(true);
    QObject::connect(&showIndicator, &QTimer::timeout, &loop, [&] { indicator = indicatorFactory(); });
    if (indicatorFactory && progressShown == 0 && indicatorDelayMs < timeoutMs)
        showIndicator.start(indicatorDelayMs);

    loop.exec();
    deadline.stop();
    showIndicator.stop();
    // Input that arrived at the very end is kept too, not left to slip in
    // between the requests of a handler.
    QCoreApplication::processEvents();

    // Hidden first: a top-level window deleted while shown may leave the
    // window system's bookkeeping of the other windows behind.
    if (indicator) {
        indicator->hide();
        delete indicator.data();
    }
    QApplication::restoreOverrideCursor();
    QCoreApplication::instance()->removeEventFilter(&keeper);
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    busy.EnableAfterWait();
    waiting = false;
    // The operator's action goes on with its next request, if any; what was
    // kept is handed on once it is over and control is back in the event loop.
    if (pollDepth == 0 && (!kept.Empty() || !busy.Empty()))
        handOnDue = true;
    PostFlush();
    return result;
}

int WaitForReply(const ReplyWait& wait)
{
    const int already = PollReadable(wait.handle, 0);
    if (already != 0 || wait.timeoutMs <= 0)
        return already;
    QSocketNotifier readable(static_cast<qintptr>(wait.handle), QSocketNotifier::Read);
    const int result = WaitOnUiThread(
        wait.timeoutMs,
        [&readable](QEventLoop& loop, int& ready) {
            QObject::connect(&readable, &QSocketNotifier::activated, &loop, [&readable, &loop, &ready] {
                readable.setEnabled(false);
                ready = 1;
                loop.quit();
            });
        },
        [&wait] { return ShowIndicator(wait); });
    // The loop may have ended early (the application quits): ask the socket.
    return result ? result : PollReadable(wait.handle, 0);
}

// A second request from the UI thread while one waits would run its wait
// inside the first, or block the window: it is refused, and told.
void RefuseNested()
{
    ++nestedWaits;
    qCritical("a UI-thread request started while another one waits: refused");
    Q_ASSERT_X(false, "ReplyWait", "a UI-thread request started while another one waits");
}

// Nothing goes out from the UI thread while it waits for a reply.
bool MaySend()
{
    if (!QCoreApplication::instance() || !OnUiThread())
        return WorkerMaySend();
    if (!waiting)
        return true;
    RefuseNested();
    return false;
}

int HookedWait(const ReplyWait& wait)
{
    if (!QCoreApplication::instance() || !OnUiThread())
        return WorkerReplyWait(wait.handle, wait.timeoutMs);
    if (waiting) {
        RefuseNested();
        return 0;
    }
    return WaitForReply(wait);
}

// Outside the waits: while kept input waits to be handed on, the operator's
// new input (the window system's own, and the shortcuts its keys trigger)
// joins the queue behind it, as during a wait. The widgets' own timers run
// between two events handed on, as between two made directly.
// Sees the presses and releases that reach a window directly: a stroke kept
// earlier is over then.
class DirectInputWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // While kept input waits to be handed on, the operator's new input
        // joins it behind, never ahead of it; the keyboard's compose step
        // hears, as during the wait, that every focus takes composed text.
        if (!waiting && !SendingNow() && !kept.Empty() &&
            (event->type() == QEvent::InputMethodQuery || IsOperatorsInput(*watched, *event)))
            return keeper_.eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (event->spontaneous()) {
                kept.PassedDirectly(*event);
                for (ModalLevel& level : modals)
                    level.kept.PassedDirectly(*event);
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The window system's input, and what Qt makes of a key (the focus's
    // claim, a shortcut) or an input method sends, which come as sent.
    static bool IsOperatorsInput(const QObject& watched, const QEvent& event)
    {
        switch (event.type()) {
        case QEvent::ShortcutOverride:
            return true;
        case QEvent::Shortcut:
        case QEvent::InputMethod:
            return KeptInput::Keeps(watched, event);
        default:
            return event.spontaneous() && KeptInput::Keeps(watched, event);
        }
    }

    InputKeeper keeper_{kept};
};

}  // namespace

void InstallReplyWait()
{
    SetReplyWaitHook(&HookedWait);
    SetSendGate(&MaySend);
    TrackActingButtons();
    static QPointer<DirectInputWatch> watch;
    if (!watch) {
        watch = new DirectInputWatch;
        watch->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watch);
    }
}

bool ReplyWaitActive() { return waiting; }

bool KeptInputWaits() { return !kept.Empty(); }

void PauseOnUiThread(int ms)
{
    if (ms <= 0)
        return;
    if (!QCoreApplication::instance() || !OnUiThread() || waiting) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    WaitOnUiThread(ms, nullptr, nullptr);
}

ModalHoldScope::ModalHoldScope(const QObject* owner)
{
    const bool openedByInput = handingOn;
    ModalLevel level{owner, std::exchange(pollDepth, 0), std::exchange(handingOn, false), openedByInput, {}, {},
                     false};
    if (!level.takesTheRest) {
        level.kept = std::exchange(kept, {});
        level.busy = std::exchange(busy, {});
        level.handOnDue = std::exchange(handOnDue, false);
    }
    modals.push_back(std::move(level));
}

ModalHoldScope::~ModalHoldScope()
{
    ModalLevel level = std::move(modals.back());
    modals.pop_back();
    pollDepth = level.pollDepth;
    handingOn = level.handingOn;
    if (!level.takesTheRest) {
        // Anything the dialog's waits kept and did not hand on yet is older
        // than nothing below: it goes first (a click on a dialog gone goes
        // nowhere, a key to the window that has the focus then).
        level.kept.TakeInFront(std::move(kept));
        kept = std::move(level.kept);
        busy = std::move(level.busy);
        handOnDue = level.handOnDue || !kept.Empty();
    }
    PostFlush();
}

bool EffectsHeldBack() { return HeldBack(); }

void RunAfterReplyWait(std::function<void()> fn)
{
    if (!fn)
        return;
    if (!waiting && deferred.empty()) {
        RunGuarded(fn);
        return;
    }
    deferred.push_back(std::move(fn));
    if (!waiting)
        PostFlush();
}

void RunWhenNothingHolds(std::function<void()> fn)
{
    if (!fn)
        return;
    if (!HeldBack() && NothingDeferred()) {
        RunGuarded(fn);
        return;
    }
    deferredEffects.push_back(std::move(fn));
    if (!HeldBack())
        PostFlush();
}

QMetaObject::Connection ConnectPollTimer(QTimer* timer, const QObject* context,
                                         std::function<void()> tick)
{
    timer->setProperty(kPollTimerProperty, true);
    return QObject::connect(timer, &QTimer::timeout, context, [timer, context, tick = std::move(tick)] {
        if (!PollMayTick(timer, context))
            return;
        const PollTickScope poll;
        RunGuarded(tick);
    });
}

void MarkTimerAsksNoUnit(QTimer* timer, const char* why) { timer->setProperty(kTimerAsksNoUnitProperty, why); }

PollTickScope::PollTickScope() { ++pollDepth; }

bool PollTickRunning() { return OnUiThread() && pollDepth > 0; }

PollTickScope::~PollTickScope()
{
    if (--pollDepth > 0 || (kept.Empty() && busy.Empty()))
        return;
    // Handed on from here, after the poll's last request: a click's handler
    // never runs between two requests of a poll. Inside a wait, or inside a
    // hand-on whose rest is still due, it waits for its turn.
    if (waiting || SendingNow()) {
        handOnDue = true;
        PostFlush();  // inside a wait, the wait's end posts it again
    } else {
        HandOn();
    }
}

WaitTimeScope::WaitTimeScope(std::function<void(int ms)> passes)
    : previous_(std::exchange(WaitTimePasses(), std::move(passes)))
{
}

WaitTimeScope::~WaitTimeScope() { WaitTimePasses() = std::move(previous_); }

ProgressShownScope::ProgressShownScope() { ++progressShown; }

ProgressShownScope::~ProgressShownScope() { --progressShown; }

void SetReplyIndicatorDelayMs(int ms) { indicatorDelayMs = ms; }

int NestedReplyWaits() { return nestedWaits; }

}  // namespace vek
