#include "platform/BusyControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace vek {

namespace {

// UI thread only.
QPointer<QAbstractButton> acting;
bool forgetPosted = false;

// The input's handling ends when control is back in an event loop: the
// button stops acting there.
void ForgetWhenHandled()
{
    if (std::exchange(forgetPosted, true))
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            forgetPosted = false;
            acting = nullptr;
        },
        Qt::QueuedConnection);
}

// Sees every click and key before the widget does (a wait's own filter,
// installed later, sees them first and keeps them).
class ActingTracker : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::Close:
            // The window sees it first, then the widget it goes to; a dialog
            // last, when the focus left it Enter for its default button.
            if (QPushButton* pressed = DefaultButtonPressedBy(*watched, *event))
                acting = pressed;
            else
                acting = watched->isWidgetType() ? qobject_cast<QAbstractButton*>(watched) : nullptr;
            ForgetWhenHandled();
            break;
        case QEvent::Timer:
            // A key that clicks a button by its letter holds it down and
            // clicks it from its own timer: the click is still that key's.
            // (An auto-repeating button's timer repeats a press held.)
            if (auto* button = qobject_cast<QAbstractButton*>(watched);
                button && button->isDown() && !button->autoRepeat()) {
                acting = button;
                ForgetWhenHandled();
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Disabling the focused button moves the focus on and enabling it takes the
// focus back; the widgets passed on the way must not hear of it (an edit
// would finish its editing and run its handler inside the wait).
class FocusEventsHeld : public QObject {
public:
    FocusEventsHeld() { QCoreApplication::instance()->installEventFilter(this); }
    ~FocusEventsHeld() override { QCoreApplication::instance()->removeEventFilter(this); }
    FocusEventsHeld(const FocusEventsHeld&) = delete;
    FocusEventsHeld& operator=(const FocusEventsHeld&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::FocusAboutToChange:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

}  // namespace

void TrackActingButtons()
{
    static QPointer<ActingTracker> tracker;
    if (tracker)
        return;
    tracker = new ActingTracker;
    tracker->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(tracker);
}

QAbstractButton* ActingButton() { return acting; }

QPushButton* DefaultButtonPressedBy(const QObject& receiver, const QEvent& event)
{
    const auto* dialog = qobject_cast<const QDialog*>(&receiver);
    if (!dialog || event.type() != QEvent::KeyPress)
        return nullptr;
    const auto& key = static_cast<const QKeyEvent&>(event);
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    const bool plain = key.modifiers() == Qt::NoModifier ||
                       (key.key() == Qt::Key_Enter && key.modifiers() == Qt::KeypadModifier);
    if (!enter || !plain)
        return nullptr;
    // The first default button shown, as the dialog picks it.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->isDefault() && button->isVisible())
            return button->isEnabled() ? button : nullptr;
    return nullptr;
}

void ForgetActingButton() { acting = nullptr; }

void BusyControls::TakeActing()
{
    if (acting && std::find(buttons_.begin(), buttons_.end(), acting) == buttons_.end())
        buttons_.push_back(acting);
}

void BusyControls::DisableForWait()
{
    for (const QPointer<QAbstractButton>& button : buttons_) {
        if (!button || !button->isEnabled() || button->isDown())
            continue;
        const bool hadFocus = button->window()->focusWidget() == button;
        const FocusEventsHeld held;
        button->setEnabled(false);
        disabled_.push_back({button.data(), hadFocus});
    }
}

void BusyControls::EnableAfterWait()
{
    for (const Disabled& d : std::exchange(disabled_, {})) {
        if (!d.button || d.button->isEnabled())
            continue;
        const FocusEventsHeld held;
        d.button->setEnabled(true);
        if (d.hadFocus)
            d.button->setFocus(Qt::OtherFocusReason);
    }
}

QWidget* BusyControls::HadFocusIn(const QWidget* window) const
{
    for (const Disabled& d : disabled_)
        if (d.hadFocus && d.button && d.button->window() == window)
            return d.button;
    return nullptr;
}

std::function<bool(const QWidget*)> BusyControls::Hits() const
{
    return [buttons = buttons_](const QWidget* widget) {
        return std::any_of(buttons.begin(), buttons.end(), [widget](const QPointer<QAbstractButton>& button) {
            return button && widget && (widget == button || button->isAncestorOf(widget));
        });
    };
}

}  // namespace vek
