#include "platform/ReplyWait.h"

#include "core/DeviceLink.h"
#include "core/HexText.h"
#include "platform/CatalogText.h"
#include "platform/Guard.h"
#include "platform/UiThread.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <deque>
#include <span>
#include <thread>
#include <vector>

namespace vek {

namespace {

std::atomic<bool> waiting{false};
int modalHolds = 0;  // UI thread only

// Effects and poll ticks wait while the UI thread waits for a unit or a
// page's modal dialog is open.
bool HeldBack() { return waiting || modalHolds > 0; }
std::atomic<int> nestedWaits{0};
int indicatorDelayMs = kReplyIndicatorDelayMs;
int progressShown = 0;

// Calls held back while a reply is awaited, and effects held back while a
// reply is awaited or a dialog is open; each in order of arrival. A worker's
// call must get through a progress dialog, so the two wait apart.
std::deque<std::function<void()>> deferred;
std::deque<std::function<void()>> deferredEffects;
bool flushPosted = false;
bool flushing = false;

bool NothingDeferred() { return deferred.empty() && deferredEffects.empty(); }

void FlushDeferred();

void PostFlush()
{
    if (flushPosted || NothingDeferred())
        return;
    flushPosted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { FlushDeferred(); },
                              Qt::QueuedConnection);
}

// Runs from the event loop. A flush that falls into a wait leaves the queue
// alone; the end of that wait posts it again.
void FlushDeferred()
{
    flushPosted = false;
    if (waiting || flushing)
        return;
    flushing = true;
    for (;;) {
        std::deque<std::function<void()>>* queue = nullptr;
        if (waiting)
            break;
        if (!deferred.empty())
            queue = &deferred;
        else if (!deferredEffects.empty() && !HeldBack())
            queue = &deferredEffects;
        if (!queue)
            break;
        std::function<void()> fn = std::move(queue->front());
        queue->pop_front();
        RunGuarded(fn);
    }
    flushing = false;
}

// Drops what the operator does while a reply is awaited: clicks, keys, the
// wheel and the window's close button. Painting, timers and the rest go on.
// A button held when the wait began (the press that started it) has its
// release kept back and completed once the wait is over, away from any
// control, so the pressed control lets go without a second handler.
class InputSwallower : public QObject {
public:
    InputSwallower() : held_(QGuiApplication::mouseButtons()) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            KeepHeldRelease(watched, static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonPress:
            // A button pressed anew during the wait is no longer the one that
            // started it: its release is the operator's input, dropped.
            held_ &= ~static_cast<QMouseEvent*>(event)->button();
            return true;
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            return event->spontaneous();
        default:
            return QObject::eventFilter(watched, event);
        }
    }

    // After the filter is gone: each kept release reaches its window outside
    // every control, where it ends the press and clicks nothing.
    void CompleteHeldReleases()
    {
        for (const HeldRelease& r : releases_) {
            if (!r.window)
                continue;
            const QPointF outside(-1, -1);
            QMouseEvent release(QEvent::MouseButtonRelease, outside, outside, r.window->mapToGlobal(outside),
                                r.button, r.buttons, r.modifiers);
            QCoreApplication::sendEvent(r.window.data(), &release);
        }
        releases_.clear();
    }

private:
    struct HeldRelease {
        QPointer<QWindow> window;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
    };

    // Only the window sees the release first; widgets get it from there.
    void KeepHeldRelease(QObject* watched, const QMouseEvent* release)
    {
        if (!watched->isWindowType() || !(held_ & release->button()))
            return;
        held_ &= ~release->button();
        releases_.push_back({static_cast<QWindow*>(watched), release->button(), release->buttons(),
                             release->modifiers()});
    }

    Qt::MouseButtons held_;
    std::vector<HeldRelease> releases_;
};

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
// socket turned readable) or the time is up. Input is dropped, the window
// paints, effects and poll ticks are held back until it ends.
int WaitOnUiThread(int timeoutMs, std::function<void(QEventLoop&, int&)> arm,
                   const std::function<QWidget*()>& indicatorFactory)
{
    waiting = true;
    InputSwallower swallower;
    QCoreApplication::instance()->installEventFilter(&swallower);
    QApplication::setOverrideCursor(Qt::BusyCursor);

    QEventLoop loop;
    int result = 0;
    if (arm)
        arm(loop, result);
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { loop.quit(); });
    deadline.start(timeoutMs);

    QPointer<QWidget> indicator;
    QTimer showIndicator;
    showIndicator.setSingleShot(true);
    QObject::connect(&showIndicator, &QTimer::timeout, &loop, [&] { indicator = indicatorFactory(); });
    if (indicatorFactory && progressShown == 0 && indicatorDelayMs < timeoutMs)
        showIndicator.start(indicatorDelayMs);

    loop.exec();
    deadline.stop();
    showIndicator.stop();
    // Input that arrived at the very end is dropped too, not left for later.
    QCoreApplication::processEvents();

    // Hidden first: a top-level window deleted while shown may leave the
    // window system's bookkeeping of the other windows behind.
    if (indicator) {
        indicator->hide();
        delete indicator.data();
    }
    QApplication::restoreOverrideCursor();
    QCoreApplication::instance()->removeEventFilter(&swallower);
    waiting = false;
    swallower.CompleteHeldReleases();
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

int HookedWait(const ReplyWait& wait)
{
    if (!QCoreApplication::instance() || !OnUiThread())
        return PollReadable(wait.handle, wait.timeoutMs);
    if (waiting) {
        // A second request from the UI thread while one waits would run its
        // wait inside the first, or block the window; it gets no reply.
        ++nestedWaits;
        Q_ASSERT_X(false, "ReplyWait", "a UI-thread request started while another one waits");
        return 0;
    }
    return WaitForReply(wait);
}

}  // namespace

void InstallReplyWait() { SetReplyWaitHook(&HookedWait); }

bool ReplyWaitActive() { return waiting; }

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

ModalHoldScope::ModalHoldScope() { ++modalHolds; }

ModalHoldScope::~ModalHoldScope()
{
    --modalHolds;
    PostFlush();
}

bool EffectsHeldBack() { return HeldBack(); }

void RunAfterReplyWait(std::function<void()> fn)
{
    if (!fn)
        return;
    if (!waiting && !flushing && deferred.empty()) {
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
    if (!HeldBack() && !flushing && NothingDeferred()) {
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
    return QObject::connect(timer, &QTimer::timeout, context, [tick = std::move(tick)] {
        if (!HeldBack())
            RunGuarded(tick);
    });
}

ProgressShownScope::ProgressShownScope() { ++progressShown; }

ProgressShownScope::~ProgressShownScope() { --progressShown; }

void SetReplyIndicatorDelayMs(int ms) { indicatorDelayMs = ms; }

int NestedReplyWaits() { return nestedWaits; }

}  // namespace vek
