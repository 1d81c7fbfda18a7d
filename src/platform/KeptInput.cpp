#include "platform/KeptInput.h"

#include "platform/Guard.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWheelEvent>
#include <QWindow>

#include <utility>

namespace vek {

namespace {

// The top-level widget an event for target ends up in: its own, that of
// its window, or for a shortcut's action that of the widget holding it.
QWidget* WindowOf(QObject* target)
{
    for (QObject* at = target; at; at = at->parent()) {
        if (at->isWidgetType())
            return static_cast<QWidget*>(at)->window();
        if (at->isWindowType()) {
            const auto* window = static_cast<QWindow*>(at);
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->windowHandle() == window)
                    return top;
            return nullptr;
        }
    }
    return nullptr;
}

// The window system would not hand it over now: hidden, or under a modal
// dialog that opened after the operator acted.
bool Unreachable(QObject* target)
{
    QWidget* top = WindowOf(target);
    if (!top)
        return false;
    if (!top->isVisible())
        return true;
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    // A window the modal dialog opened itself still takes input.
    for (const QWidget* at = top; at; at = at->parentWidget())
        if (at == modal)
            return false;
    return true;
}

// How to make the event again when it is handed on. A pointer event keeps
// its values, not a copy: every copy shares its point with the device, which
// moves that point with each later event.
std::function<std::unique_ptr<QEvent>()> Remake(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto& m = static_cast<const QMouseEvent&>(event);
        return [type = m.type(), at = m.position(), scene = m.scenePosition(), global = m.globalPosition(),
                button = m.button(), buttons = m.buttons(), modifiers = m.modifiers(),
                device = QPointer<const QPointingDevice>(m.pointingDevice()), time = m.timestamp()] {
            auto made = std::make_unique<QMouseEvent>(type, at, scene, global, button, buttons, modifiers, device.data());
            made->setTimestamp(time);
            return std::unique_ptr<QEvent>(std::move(made));
        };
    }
    case QEvent::Wheel: {
        const auto& w = static_cast<const QWheelEvent&>(event);
        return [at = w.position(), global = w.globalPosition(), pixels = w.pixelDelta(), angle = w.angleDelta(),
                buttons = w.buttons(), modifiers = w.modifiers(), phase = w.phase(), inverted = w.inverted(),
                source = w.source(), device = QPointer<const QPointingDevice>(w.pointingDevice()),
                time = w.timestamp()] {
            auto made = std::make_unique<QWheelEvent>(at, global, pixels, angle, buttons, modifiers, phase, inverted,
                                                      source, device.data());
            made->setTimestamp(time);
            return std::unique_ptr<QEvent>(std::move(made));
        };
    }
    default:
        return [copy = std::shared_ptr<const QEvent>(event.clone())] {
            return std::unique_ptr<QEvent>(copy->clone());
        };
    }
}

// The widget an event for target goes to as things stand now: the target
// itself when it is one, else the widget of the window under the pointer or
// with the focus.
QWidget* AimedWidget(QObject* target, const QEvent& event)
{
    if (target->isWidgetType())
        return static_cast<QWidget*>(target);
    QWidget* top = WindowOf(target);
    if (!top)
        return nullptr;
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel: {
        const QPoint at = static_cast<const QSinglePointEvent&>(event).position().toPoint();
        QWidget* under = top->childAt(at);
        return under ? under : top;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return top->focusWidget() ? top->focusWidget() : top;
    default:
        return nullptr;
    }
}

bool ActivatesAButton(const QEvent& event)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    switch (static_cast<const QKeyEvent&>(event).key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        return true;
    default:
        return false;
    }
}

// What a busy (held-off) button takes of an event aimed at it: no press, no
// activating key, no shortcut; a release only outside it, so that a press it
// holds from before the wait ends without a click. Null: nothing.
std::unique_ptr<QEvent> AsBusyTakesIt(QObject* target, std::unique_ptr<QEvent> event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Shortcut:
        return nullptr;
    case QEvent::MouseButtonRelease: {
        const auto& m = static_cast<const QMouseEvent&>(*event);
        const QPointF outside(-1, -1);
        QPointF scene = outside;
        QPointF global = outside;
        if (target->isWidgetType()) {
            const auto* widget = static_cast<QWidget*>(target);
            scene = widget->mapTo(widget->window(), outside);
            global = widget->mapToGlobal(outside);
        } else if (const QWidget* top = WindowOf(target)) {
            global = top->mapToGlobal(outside);
        }
        return std::make_unique<QMouseEvent>(QEvent::MouseButtonRelease, outside, scene, global, m.button(),
                                             m.buttons(), m.modifiers(), m.pointingDevice());
    }
    default:
        return ActivatesAButton(*event) ? nullptr : std::move(event);
    }
}

}  // namespace

void KeptInput::Keep(QObject* target, const QEvent& event)
{
    const QEvent::Type type = event.type();
    const bool move = type == QEvent::MouseMove;
    const Qt::MouseButtons buttons = move ? static_cast<const QMouseEvent&>(event).buttons() : Qt::NoButton;
    if (move && !events_.empty()) {
        Event& last = events_.back();
        if (last.type == QEvent::MouseMove && last.target == target && last.buttons == buttons) {
            last.make = Remake(event);
            return;
        }
    }
    if ((move || type == QEvent::Wheel) && events_.size() >= kMaxKept)
        return;
    events_.push_back({target, type, buttons, Remake(event)});
}

void KeptInput::Deliver(const std::function<bool(const QWidget*)>& busy)
{
    std::deque<Event> due = std::exchange(events_, {});
    for (Event& kept : due) {
        if (!kept.target || Unreachable(kept.target))
            continue;
        std::unique_ptr<QEvent> event = kept.make();
        if (busy && busy(AimedWidget(kept.target, *event)))
            event = AsBusyTakesIt(kept.target, std::move(event));
        if (!event)
            continue;
        RunGuarded([&] { QCoreApplication::sendEvent(kept.target, event.get()); });
    }
}

bool InputKeeper::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
        kept_.Keep(watched, *event);
        return true;
    case QEvent::MouseMove:
        // A drag's moves belong to it; hovering means nothing later.
        if (static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)
            kept_.Keep(watched, *event);
        return true;
    case QEvent::Close:
        if (!event->spontaneous())
            return QObject::eventFilter(watched, event);
        kept_.Keep(watched, *event);
        return true;
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::Drop:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

}  // namespace vek
