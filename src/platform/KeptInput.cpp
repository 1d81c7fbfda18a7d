#include "platform/KeptInput.h"

#include "platform/BusyControls.h"
#include "platform/Guard.h"
#include "platform/WindowSystemEvent.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QContextMenuEvent>
#include <QApplication>
#include <QPushButton>
#include <QEvent>
#include <QEventLoop>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWidget>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <climits>
#include <map>
#include <optional>
#include <set>
#include <utility>

// Qt's own step for a key press from the window system: the focus may claim
// the key (ShortcutOverride), else the shortcut map tries it. Exported by
// QtGui for its test library.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace vek {

namespace {

std::function<qint64()>& KeptClock()
{
    static std::function<qint64()> clock;
    return clock;
}

// Now, on the keeper's clock.
qint64 NowMs()
{
    if (const std::function<qint64()>& clock = KeptClock())
        return clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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

// A mouse event made anew, with the mark the window system gives the second
// press of a double click: the window hands such a press to no widget (the
// double click that follows stands for it), though it still opens a
// context menu.
class RemadeMouseEvent : public QMouseEvent {
public:
    using QMouseEvent::QMouseEvent;
    void MarkSecondPress(bool second) { m_doubleClick = second; }
};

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
                device = QPointer<const QPointingDevice>(m.pointingDevice()), time = m.timestamp(),
                second = m.flags().testFlag(Qt::MouseEventCreatedDoubleClick)] {
            auto made =
                std::make_unique<RemadeMouseEvent>(type, at, scene, global, button, buttons, modifiers, device.data());
            made->setTimestamp(time);
            made->MarkSecondPress(second);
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

// Whether the widget takes input now: there, shown, enabled, and not under a
// modal dialog opened since.
bool Takes(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && !Unreachable(const_cast<QWidget*>(widget));
}

// The widget of top the window system would pick at a point of it.
QWidget* PickedAt(QWidget* top, QPoint at)
{
    QWidget* under = top->childAt(at);
    return under ? under : top;
}

// A point of from (in from's coordinates) in to's coordinates.
QPointF Mapped(const QObject* from, const QWidget* to, QPointF at)
{
    if (from->isWidgetType())
        return to->mapFromGlobal(static_cast<const QWidget*>(from)->mapToGlobal(at));
    if (const QWidget* top = to->window(); top->windowHandle() == from)
        return to->mapFrom(top, at);
    return to->mapFromGlobal(static_cast<const QWindow*>(from)->mapToGlobal(at));
}

// The entry of a menu or menu bar at a point, with where it lies.
QAction* EntryAt(const QWidget* widget, QPoint at, QRect* where)
{
    QAction* entry = nullptr;
    if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
        entry = menu->actionAt(at);
        if (entry)
            *where = menu->actionGeometry(entry);
    } else if (const auto* bar = qobject_cast<const QMenuBar*>(widget)) {
        entry = bar->actionAt(at);
        if (entry)
            *where = bar->actionGeometry(entry);
    }
    return entry;
}

// Where an entry lies now, if the menu still offers it to be clicked.
std::optional<QRect> OfferedAt(const QWidget* widget, const QAction* entry)
{
    if (!entry || !entry->isVisible() || !entry->isEnabled() || !widget->actions().contains(const_cast<QAction*>(entry)))
        return std::nullopt;
    QRect where;
    if (const auto* menu = qobject_cast<const QMenu*>(widget))
        where = menu->actionGeometry(const_cast<QAction*>(entry));
    else if (const auto* bar = qobject_cast<const QMenuBar*>(widget))
        where = bar->actionGeometry(const_cast<QAction*>(entry));
    if (where.isEmpty())
        return std::nullopt;
    return where;
}

// The pointer event made again at other places.
std::unique_ptr<QEvent> MovedTo(const QEvent& event, QPointF local, QPointF scene, QPointF global)
{
    if (event.type() == QEvent::Wheel) {
        const auto& w = static_cast<const QWheelEvent&>(event);
        auto made = std::make_unique<QWheelEvent>(local, global, w.pixelDelta(), w.angleDelta(), w.buttons(),
                                                  w.modifiers(), w.phase(), w.inverted(), w.source(),
                                                  w.pointingDevice());
        made->setTimestamp(w.timestamp());
        return made;
    }
    const auto& m = static_cast<const QMouseEvent&>(event);
    auto made = std::make_unique<RemadeMouseEvent>(m.type(), local, scene, global, m.button(), m.buttons(),
                                                   m.modifiers(), m.pointingDevice());
    made->setTimestamp(m.timestamp());
    made->MarkSecondPress(m.flags().testFlag(Qt::MouseEventCreatedDoubleClick));
    return made;
}

// A click the window system would not hand to the widget at its point now
// (another widget lies over it) still goes to it; it takes the focus as a
// click gives it.
void GiveClickFocus(QWidget* widget)
{
    for (QWidget* at = widget; at; at = at->parentWidget()) {
        if (at->isEnabled() && (at->focusPolicy() & Qt::ClickFocus)) {
            if (at->window()->focusWidget() != at)
                at->setFocus(Qt::MouseFocusReason);
            return;
        }
        if (at->isWindow())
            return;
    }
}

// An open pop-up the click did not hit closes, as a click outside it does.
// Returns whether a menu closed so: the click that closes a menu goes no
// further, but on the menu bar (which takes it to switch menus).
bool ClosePopupsAbove(const QWidget* widget)
{
    bool closedAMenu = false;
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (popup == widget->window())
            break;
        closedAMenu = closedAMenu || qobject_cast<QMenu*>(popup);
        popup->close();
        if (QApplication::activePopupWidget() == popup)
            break;
    }
    return closedAMenu && !qobject_cast<const QMenuBar*>(widget);
}

// Typing: a key, an input method's text, or the keyboard's request for a
// context menu (the menu key); each goes to the focus.
bool IsKey(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::InputMethod ||
           type == QEvent::ContextMenu;
}

// The window that takes keys now, shown.
QWidget* ActiveWindowShown()
{
    QWidget* active = QApplication::activeWindow();
    return active && active->isVisible() ? active : nullptr;
}

// The keyboard's context menu request as the window hands it to the widget
// with the focus: at its text cursor.
void SendKeyboardContextMenu(QWidget* to, const QEvent& request)
{
    const QPoint at = to->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, to->mapToGlobal(at),
                           static_cast<const QContextMenuEvent&>(request).modifiers());
    SendAsFromWindowSystem(to, &menu);
}

// Whether widget lies in within or in a window within opened (a dialog's
// menu or a combo box's list is a window of its own).
bool IsWithin(const QWidget* widget, const QWidget* within)
{
    for (const QWidget* at = widget; at; at = at->parentWidget())
        if (at == within)
            return true;
    return false;
}

// Whether a widget takes text (typed or composed): an edit does, a list, a
// combo box's button or a menu does not, and gets the keys themselves.
bool TakesText(QWidget* widget)
{
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(widget, &query);
    return query.value(Qt::ImEnabled).toBool();
}

// The keys whose press reached the program, directly or kept, and whose
// release has not yet. A key released that is not among them had its press
// taken by the keyboard's compose step (a dead key and a letter), or by a
// shortcut outside a wait.
using KeyId = std::pair<quint32, int>;
KeyId IdOf(const QKeyEvent& key) { return {key.nativeScanCode(), key.nativeScanCode() != 0 ? 0 : key.key()}; }
std::set<KeyId>& KeysDown()
{
    static std::set<KeyId> down;
    return down;
}
// Notes a key's press or release: for a release, whether its press came.
bool NoteKey(const QKeyEvent& key)
{
    if (key.type() == QEvent::KeyPress) {
        KeysDown().insert(IdOf(key));
        return true;
    }
    return KeysDown().erase(IdOf(key)) > 0;
}

// A key that starts a composition or goes on with one, never ends it.
bool IsDeadKey(int key)
{
    return (key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay) || key == Qt::Key_Multi_key;
}

// The modifiers a composition may take the press of, which end none.
bool IsModifierKey(int key)
{
    return (key >= Qt::Key_Shift && key <= Qt::Key_ScrollLock) || key == Qt::Key_AltGr;
}

// The press of a key whose release was kept: made of that release.
std::function<std::unique_ptr<QEvent>()> PressOf(std::function<std::unique_ptr<QEvent>()> makeRelease)
{
    return [makeRelease = std::move(makeRelease)] {
        const std::unique_ptr<QEvent> made = makeRelease();
        const auto& release = static_cast<const QKeyEvent&>(*made);
        auto press = std::make_unique<QKeyEvent>(QEvent::KeyPress, release.key(), release.modifiers(),
                                                 release.nativeScanCode(), release.nativeVirtualKey(),
                                                 release.nativeModifiers(), release.text(), false, 1,
                                                 release.device());
        press->setTimestamp(release.timestamp());
        return std::unique_ptr<QEvent>(std::move(press));
    };
}

// The press of the letter composed text came of (c for ç), made of that
// text: for text whose last key is still held, before its release came.
std::function<std::unique_ptr<QEvent>()> PressOfLetter(std::function<std::unique_ptr<QEvent>()> makeText)
{
    return [makeText = std::move(makeText)] {
        const std::unique_ptr<QEvent> made = makeText();
        const QString text = static_cast<const QInputMethodEvent&>(*made).commitString();
        const QString letter = text.normalized(QString::NormalizationForm_D).left(1);
        const QChar base = letter.isEmpty() ? QChar() : letter.front();
        const Qt::KeyboardModifiers modifiers = base.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        return std::unique_ptr<QEvent>(
            std::make_unique<QKeyEvent>(QEvent::KeyPress, static_cast<int>(base.toUpper().unicode()), modifiers, letter));
    };
}

// Drops the shortcuts a key would trigger on a held-off widget, as a
// disabled one takes none, while it lives.
class HeldOffShortcuts : public QObject {
public:
    explicit HeldOffShortcuts(const KeptInput::HeldOff& heldOff) : heldOff_(heldOff)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~HeldOffShortcuts() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut || !heldOff_)
            return false;
        if (watched->isWidgetType())
            return heldOff_(static_cast<QWidget*>(watched));
        if (const auto* action = qobject_cast<QAction*>(watched))
            for (QObject* user : action->associatedObjects())
                if (user->isWidgetType() && heldOff_(static_cast<QWidget*>(user)))
                    return true;
        return false;
    }

private:
    const KeptInput::HeldOff& heldOff_;
};

// Drops the key press (Enter, Return) that would make a dialog press its
// default button while that button is held off, as the dialog presses no
// disabled one; the focus still has the key first.
class HeldOffDefaultButton : public QObject {
public:
    HeldOffDefaultButton(const KeptInput::HeldOff& heldOff, const QEvent* key) : heldOff_(heldOff), key_(key)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~HeldOffDefaultButton() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event != key_ || !heldOff_)
            return false;
        const QPushButton* pressed = DefaultButtonPressedBy(*watched, *event);
        return pressed && heldOff_(pressed);
    }

private:
    const KeptInput::HeldOff& heldOff_;
    const QEvent* key_;
};

// A key that clicks a button by its letter (its mnemonic, a message box's
// Y or N) holds the button down a moment and clicks it from the button's
// own timer. The kept input after it goes on at once, so that click comes
// now, as part of the key: what it opens takes the rest of the input, as
// after a click.
class ClicksOfAKey {
public:
    ClicksOfAKey() : before_(Down()) {}
    // key: the key press handed on.
    void ClickNow(const QKeyEvent& key) const
    {
        // Space (or Select) holds the button with the focus down until its
        // release: that press is the key's own.
        const bool pressKey = key.key() == Qt::Key_Space || key.key() == Qt::Key_Select;
        // A click may open a dialog, whose end leaves the others gone.
        for (const QPointer<QAbstractButton>& button : Down()) {
            if (!button || std::find(before_.begin(), before_.end(), button) != before_.end())
                continue;
            if (pressKey && button->window()->focusWidget() == button)
                continue;
            const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(button->thread());
            if (!dispatcher)
                continue;
            for (const QAbstractEventDispatcher::TimerInfo& timer : dispatcher->registeredTimers(button.data())) {
                if (!button || !button->isDown())
                    break;
                QTimerEvent tick(timer.timerId);
                RunGuarded([&] { QCoreApplication::sendEvent(button, &tick); });
            }
        }
    }

private:
    static std::vector<QPointer<QAbstractButton>> Down()
    {
        std::vector<QPointer<QAbstractButton>> down;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                for (QAbstractButton* button : top->findChildren<QAbstractButton*>())
                    if (button->isDown())
                        down.emplace_back(button);
        return down;
    }

    std::vector<QPointer<QAbstractButton>> before_;
};

}  // namespace

void KeptInput::Keep(QObject* target, const QEvent& event, QWidget* focus, HeldOff heldOff)
{

    const QEvent::Type type = event.type();
    const bool move = type == QEvent::MouseMove;
    const Qt::MouseButtons buttons = move ? static_cast<const QMouseEvent&>(event).buttons() : Qt::NoButton;
    Event kept{target, type, buttons, Remake(event), false, {}, {}, {}, {}, {}, std::move(heldOff), {}, {}, {}, 0, false, {}, NowMs()};
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        kept.time = static_cast<const QInputEvent&>(event).timestamp();
    QWidget* top = WindowOf(target);
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: {
        const QPointF at = static_cast<const QSinglePointEvent&>(event).position();
        QWidget* on = target->isWidgetType() ? static_cast<QWidget*>(target)
                                             : (top ? PickedAt(top, at.toPoint()) : nullptr);
        if (!on)
            break;
        kept.aimed = true;
        kept.widget = on;
        kept.at = Mapped(target, on, at);
        kept.entry = EntryAt(on, kept.at.toPoint(), &kept.entryWas);
        if (type == QEvent::Wheel)
            break;
        // A double click goes on with the press before it.
        if (type == QEvent::MouseButtonPress || !open_ || openWidget_ != on) {
            open_ = std::make_shared<Stroke>();
            openWidget_ = on;
            openEntry_ = kept.entry;
            openEntryWas_ = kept.entryWas;
        }
        kept.stroke = open_;
        break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // Moves and the release of a press kept earlier go where it went; of a
        // press handed over before the wait, where the window has it.
        if (open_) {
            kept.aimed = true;
            kept.widget = openWidget_;
            kept.stroke = open_;
            kept.entry = openEntry_;
            kept.entryWas = openEntryWas_;
            if (openWidget_)
                kept.at = Mapped(target, openWidget_, static_cast<const QSinglePointEvent&>(event).position());
            if (type == QEvent::MouseButtonRelease && static_cast<const QMouseEvent&>(event).buttons() == Qt::NoButton)
                open_.reset();
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
        // An open menu or list takes the keys, whichever window has them;
        // once input closed it, they go to the window they were typed in.
        kept.popup = QApplication::activePopupWidget();
        kept.modal = QApplication::activeModalWidget();
        if (target->isWidgetType()) {
            focus = static_cast<QWidget*>(target);
            top = focus->window();
        } else if (!focus && top) {
            focus = top->focusWidget() ? top->focusWidget() : top;
        }
        if (focus) {
            kept.aimed = true;
            kept.widget = focus;
            kept.window = top ? top : focus->window();
        }
        NoteComposition(kept, event);
        break;
    default:
        break;
    }
    if (move && !events_.empty()) {
        Event& last = events_.back();
        if (last.type == QEvent::MouseMove && last.target == target && last.buttons == buttons &&
            last.stroke == kept.stroke) {
            last = std::move(kept);
            return;
        }
    }
    if ((move || type == QEvent::Wheel) && events_.size() >= kMaxKept)
        return;
    events_.push_back(std::move(kept));
}

void KeptInput::NoteComposition(Event& kept, const QEvent& event)
{
    if (event.type() == QEvent::InputMethod) {
        if (static_cast<const QInputMethodEvent&>(event).commitString().isEmpty())
            return;
        composing_ = false;
        kept.composed = lastKeyDue_ = std::make_shared<Composed>();
        return;
    }
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease)
        return;
    const auto& key = static_cast<const QKeyEvent&>(event);
    if (NoteKey(key)) {
        // A press came through: no composition takes keys now.
        if (event.type() == QEvent::KeyPress)
            composing_ = false;
        return;
    }
    if (IsModifierKey(key.key()))
        return;
    if (IsDeadKey(key.key())) {
        kept.pressComposed = true;
        // Released once the text came (keys pressed together): it ended.
        composing_ = !lastKeyDue_;
        return;
    }
    // The key that ended the composed text, typed as a letter, not as a
    // shortcut's.
    const bool asLetter = !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (lastKeyDue_ && asLetter) {
        kept.pressComposed = true;
        kept.composed = std::exchange(lastKeyDue_, nullptr);
    } else if (composing_) {
        kept.pressComposed = true;
    }
}

bool KeptInput::PressGoesFirst(const Event& kept) const
{
    if (!kept.pressComposed || kept.type != QEvent::KeyRelease || !kept.aimed)
        return false;
    // Its press went into text handed on as such (a click before its release
    // moved the focus), or went on in the text's place: it typed once already.
    if (kept.composed && (kept.composed->wentAsText || kept.composed->keyPressed))
        return false;
    QWidget* to = KeyGoesTo(kept);
    return Takes(to) && !TakesText(to);
}

bool KeptInput::TextGoesAsKeys(const Event& kept) const
{
    if (kept.type != QEvent::InputMethod || !kept.composed || !kept.aimed)
        return false;
    QWidget* to = KeyGoesTo(kept);
    return Takes(to) && !TakesText(to);
}

void KeptInput::PressInPlaceOfText(Event& text)
{
    const auto release = std::find_if(events_.begin(), events_.end(), [&](const Event& kept) {
        return kept.type == QEvent::KeyRelease && kept.composed == text.composed;
    });
    text.make = release != events_.end() ? PressOf(release->make) : PressOfLetter(std::move(text.make));
    text.type = QEvent::KeyPress;
    text.composed->keyPressed = true;
    text.composed.reset();
}

bool KeptInput::HandOnNext(QWidget* dialogOnTop)
{
    dialogOnTop_ = dialogOnTop;
    bool sent = false;
    while (!sent && !events_.empty()) {
        if (WaitsForActivation(events_.front()) || WaitsForItsTime(events_.front()))
            return false;
        // A key whose press went into composed text that goes to a widget
        // taking none: its press goes first, its release in a later turn, as
        // typed directly.
        if (PressGoesFirst(events_.front())) {
            Event press = events_.front();
            press.type = QEvent::KeyPress;
            press.make = PressOf(std::move(press.make));
            press.pressComposed = false;
            press.composed.reset();
            events_.front().pressComposed = false;
            events_.push_front(std::move(press));
        }
        // Composed text for a widget that takes none: the press of the key
        // that ended it goes right then, where the widget typed directly
        // gets it (its release may come after a click moved the focus).
        if (TextGoesAsKeys(events_.front()))
            PressInPlaceOfText(events_.front());
        Event kept = std::move(events_.front());
        events_.pop_front();
        lastMadeMs_ = kept.madeMs;
        lastHandedOn_.start();
        // The window system hands the double click on right behind its
        // second press, once that press returned (a menu it opened has run
        // by then): not from a later turn, into a loop the press opened.
        std::optional<Event> doubleClick;
        if (kept.type == QEvent::MouseButtonPress && kept.stroke && !events_.empty() &&
            events_.front().type == QEvent::MouseButtonDblClick && events_.front().stroke == kept.stroke) {
            doubleClick.emplace(std::move(events_.front()));
            events_.pop_front();
        }
        const QPointer<QWidget> menuBefore = QApplication::activePopupWidget();
        sent = Send(kept);
        if (doubleClick && Send(*doubleClick))
            sent = true;
        if (menuBefore && !menuBefore->isVisible())
            closedMenus_.emplace_back(menuBefore);
        focusAfterLast_.clear();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                focusAfterLast_[top] = top->focusWidget();
    }
    if (events_.empty()) {
        typing_.clear();
        focusAfterLast_.clear();
        closedMenus_.clear();
        composing_ = false;
        lastKeyDue_.reset();
        lastHandedOn_.invalidate();
        dueInMs_ = 0;
    }
    return sent;
}

void KeptInput::Deliver()
{
    while (!Empty()) {
        if (HandOnNext())
            continue;
        if (!AwaitsActivation() && DueInMs() == 0)
            break;
        QEventLoop turn;
        QTimer::singleShot(AwaitsActivation() ? 10 : DueInMs(), Qt::PreciseTimer, &turn, &QEventLoop::quit);
        turn.exec();
    }
}

void KeptInput::TakeInFront(KeptInput&& other)
{
    for (auto it = other.events_.rbegin(); it != other.events_.rend(); ++it)
        events_.push_front(std::move(*it));
    other.events_.clear();
}

void KeptInput::PassedDirectly(const QEvent& event)
{
    if (event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease)
        NoteKey(static_cast<const QKeyEvent&>(event));
    if (event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonRelease ||
        event.type() == QEvent::MouseButtonDblClick)
        open_.reset();
}

QWidget* KeptInput::KeyGoesTo(const Event& kept) const
{
    // An open menu or list takes every key.
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    QWidget* window = kept.window;
    // A modal dialog that input handed on before opened: the key goes into
    // it, as it would have had the operator waited for the dialog.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal && dialogOnTop_ && dialogOnTop_->isVisible())
        modal = dialogOnTop_;
    if (modal && modal != kept.modal && !IsWithin(window, modal))
        return modal->focusWidget() ? modal->focusWidget() : modal;
    // Typed into a menu that is gone: for the window once input closed it,
    // for nobody when the program did.
    QWidget* goesTo = kept.widget;
    if (kept.popup) {
        const bool closedByInput = std::any_of(closedMenus_.begin(), closedMenus_.end(),
                                               [&](const QPointer<QWidget>& menu) { return menu == kept.popup; });
        if (!closedByInput)
            return nullptr;
        if (window == kept.popup) {
            // The menu's own window had the keys: they go to the window the
            // menu was open over, as they would once it closed.
            QWidget* over = kept.popup->parentWidget();
            window = over ? over->window() : QApplication::activeWindow();
            if (!window || window == kept.popup)
                return nullptr;
            goesTo = window->focusWidget() ? window->focusWidget() : window;
        }
    }
    // Typed into a window that closed since (the window manager's close, a
    // dialog's Escape): the key goes where the window system sends keys now.
    if (!window || !window->isVisible()) {
        QWidget* active = ActiveWindowShown();
        if (!active)
            return nullptr;
        return active->focusWidget() ? active->focusWidget() : active;
    }
    if (const auto after = focusAfterLast_.find(window); after != focusAfterLast_.end())
        if (QWidget* focusNow = window->focusWidget(); focusNow && focusNow != after->second)
            return focusNow;
    if (const auto typing = typing_.find(window); typing != typing_.end() && typing->second)
        return typing->second;
    return goesTo;
}

bool KeptInput::WaitsForActivation(const Event& kept)
{
    const bool typed = IsKey(kept.type) && kept.aimed && !QApplication::activePopupWidget();
    // Typed into a window that closed since: the window system activates
    // another before it hands the key on.
    const bool windowGone = typed && (!kept.window || !kept.window->isVisible()) && !ActiveWindowShown();
    QWidget* to = typed && !windowGone ? KeyGoesTo(kept) : nullptr;
    QWidget* window = to ? to->window() : nullptr;
    const bool dialogOnTop = window && (window == QApplication::activeModalWidget() || window == dialogOnTop_.data());
    if (!windowGone && (!dialogOnTop || !window->isVisible() || window->isActiveWindow())) {
        activationWait_.invalidate();
        return false;
    }
    if (!activationWait_.isValid())
        activationWait_.start();
    if (activationWait_.elapsed() < kMaxActivationWaitMs)
        return true;
    // Never activated: the key goes where the dialog's focus is now.
    activationWait_.invalidate();
    return false;
}

bool KeptInput::WaitsForItsTime(const Event& kept)
{
    dueInMs_ = 0;
    if (!lastHandedOn_.isValid() || kept.madeMs <= lastMadeMs_)
        return false;
    const qint64 left = (kept.madeMs - lastMadeMs_) - lastHandedOn_.elapsed();
    if (left <= 0)
        return false;
    dueInMs_ = static_cast<int>(std::min<qint64>(left, INT_MAX));
    return true;
}

bool KeptInput::SendKey(Event& kept)
{
    const QPointer<QWidget> aimed = KeyGoesTo(kept);
    if (!Takes(aimed))
        return false;
    std::unique_ptr<QEvent> event = kept.make();
    if (kept.heldOff && kept.heldOff(aimed))
        event = AsBusyTakesIt(aimed, std::move(event));
    if (!event)
        return false;
    const QPointer<QWidget> top = aimed->window();
    const QPointer<QWidget> before = top->focusWidget();
    if (event->type() == QEvent::ContextMenu) {
        RunGuarded([&] { SendKeyboardContextMenu(aimed, *event); });
        return true;
    }
    // A key press is resolved now, against the focus it goes to: the focus
    // may claim it (an edit's Cut), else a shortcut it matches now takes it.
    std::optional<ClicksOfAKey> clicks;
    if (event->type() == QEvent::KeyPress) {
        clicks.emplace();
        const auto& key = static_cast<const QKeyEvent&>(*event);
        bool shortcut = false;
        RunGuarded([&] {
            const HeldOffShortcuts busyTakesNone(kept.heldOff);
            shortcut = qt_sendShortcutOverrideEvent(aimed, key.timestamp(), key.key(), key.modifiers(), key.text(),
                                                    key.isAutoRepeat(), static_cast<ushort>(key.count()));
        });
        if (shortcut) {
            clicks->ClickNow(key);
            if (top && aimed)
                typing_[top] = top->focusWidget() != before ? top->focusWidget() : aimed.data();
            return true;
        }
        if (!aimed)
            return true;
    }
    // Through the window it was typed in when it goes where that window
    // sends it: its shortcuts then work as for a key typed now.
    QObject* to = aimed == before && kept.target && kept.target->isWindowType() && WindowOf(kept.target) == top
                      ? kept.target.data()
                      : aimed.data();
    const bool typesText = kept.type == QEvent::InputMethod && TakesText(aimed);
    RunGuarded([&] {
        const HeldOffDefaultButton busyIsNotPressed(kept.heldOff, event.get());
        QCoreApplication::sendEvent(to, event.get());
    });
    if (typesText && kept.composed)
        kept.composed->wentAsText = true;
    if (clicks)
        clicks->ClickNow(static_cast<const QKeyEvent&>(*event));
    if (top && aimed)
        typing_[top] = top->focusWidget() != before ? top->focusWidget() : aimed.data();
    return true;
}

bool KeptInput::Send(Event& kept)
{
    if (kept.stroke && kept.stroke->dropped)
        return false;
    const auto drop = [&] {
        if (kept.stroke)
            kept.stroke->dropped = true;
        return false;
    };
    // A key goes to the focus, also once the window it was typed in is gone.
    if (IsKey(kept.type) && kept.aimed)
        return SendKey(kept);
    if (!kept.target)
        return drop();
    if (kept.aimed && !Takes(kept.widget))
        return drop();
    if (!kept.aimed) {
        if (Unreachable(kept.target))
            return false;
        // The operator's close request closes the window as then.
        if (kept.type == QEvent::Close && kept.target->isWidgetType()) {
            RunGuarded([&] { static_cast<QWidget*>(kept.target.data())->close(); });
            return true;
        }
        std::unique_ptr<QEvent> event = kept.make();
        if (kept.heldOff && kept.heldOff(AimedWidget(kept.target, *event)))
            event = AsBusyTakesIt(kept.target, std::move(event));
        if (!event)
            return false;
        RunGuarded([&] { QCoreApplication::sendEvent(kept.target, event.get()); });
        return true;
    }
    const QPointer<QWidget> on = kept.widget;
    QPointF at = kept.at;
    if (!kept.entryWas.isNull()) {
        const std::optional<QRect> now = OfferedAt(on, kept.entry);
        if (!now)
            return drop();
        at = QPointF(now->topLeft()) + (at - QPointF(kept.entryWas.topLeft()));
        if (!now->contains(at.toPoint()))
            at = now->center();
    }
    const bool wheel = kept.type == QEvent::Wheel;
    const bool starts = kept.type == QEvent::MouseButtonPress || wheel;
    if (kept.heldOff && kept.heldOff(on) && !wheel)
        return drop();
    if (starts) {
        // A wheel turn closes no pop-up: one open takes it (below).
        if (!wheel && ClosePopupsAbove(on))
            return drop();
        const bool underDialog = dialogOnTop_ && dialogOnTop_->isVisible() && !IsWithin(on, dialogOnTop_);
        if (!Takes(on) || underDialog)
            return drop();
    }
    const QPointer<QWidget> top = on->window();
    const QPoint inTop = on->mapTo(top, at.toPoint());
    bool direct = !top->windowHandle() || PickedAt(top, inTop) != on;
    if (kept.stroke) {
        if (starts)
            kept.stroke->direct = direct;
        direct = kept.stroke->direct;
    }
    // An open pop-up takes a wheel turn made anywhere: the window hands it
    // there.
    if (wheel && top->windowHandle() && QApplication::activePopupWidget() &&
        QApplication::activePopupWidget() != top)
        direct = false;
    // A wheel turn goes as the window system's own: the widget under it
    // takes the focus if the wheel gives it that, and what it leaves goes on
    // to its parent (the scroll area around it).
    const auto send = [wheel](QObject* to, QEvent* event) {
        if (wheel)
            SendAsFromWindowSystem(to, event);
        else
            QCoreApplication::sendEvent(to, event);
    };
    const std::unique_ptr<QEvent> original = kept.make();
    const QPointF global = on->mapToGlobal(at);
    const QPointer<QWidget> focusBefore = top->focusWidget();
    // The pointer came to a press's point before the press, as the window
    // system tells it (the hovering kept meanwhile is gone): a list that
    // follows the pointer (a combo box's) has the entry under it current and
    // takes the click on it, as for a press made now.
    std::vector<std::unique_ptr<QEvent>> events;
    if (kept.type == QEvent::MouseButtonPress) {
        const auto& press = static_cast<const QMouseEvent&>(*original);
        QMouseEvent arrive(QEvent::MouseMove, press.position(), press.scenePosition(), press.globalPosition(),
                           Qt::NoButton, Qt::NoButton, press.modifiers(), press.pointingDevice());
        arrive.setTimestamp(press.timestamp());
        events.push_back(direct ? MovedTo(arrive, at, on->mapTo(top, at), global)
                                : MovedTo(arrive, inTop, inTop, global));
    }
    events.push_back(direct ? MovedTo(*original, at, on->mapTo(top, at), global)
                            : MovedTo(*original, inTop, inTop, global));
    if (direct && kept.type == QEvent::MouseButtonPress)
        GiveClickFocus(on);
    for (const std::unique_ptr<QEvent>& event : events) {
        if (!on || !top)
            break;
        // Past the window, a double click's second press goes to no widget,
        // as the window hands it to none.
        if (direct && event->type() == QEvent::MouseButtonPress &&
            static_cast<const QMouseEvent&>(*event).flags().testFlag(Qt::MouseEventCreatedDoubleClick))
            continue;
        RunGuarded([&] { send(direct ? static_cast<QObject*>(on.data()) : top->windowHandle(), event.get()); });
    }
    if (top && top->focusWidget() != focusBefore)
        typing_[top] = top->focusWidget();
    return true;
}

namespace {

// Whether target is (in) the pop-up open on top, a menu or a list.
bool IsOpenPopup(const QObject& target)
{
    const QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        return false;
    if (target.isWindowType())
        return popup->windowHandle() == &target;
    return target.isWidgetType() && static_cast<const QWidget&>(target).window() == popup;
}

}  // namespace

KeptInputClockScope::KeptInputClockScope(std::function<qint64()> nowMs)
    : previous_(std::exchange(KeptClock(), std::move(nowMs)))
{
}

KeptInputClockScope::~KeptInputClockScope() { KeptClock() = std::move(previous_); }

bool KeptInput::Keeps(const QObject& target, const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::Shortcut:
        return true;
    case QEvent::ContextMenu:
        // The menu key's; a click's comes of the click handed on.
        return static_cast<const QContextMenuEvent&>(event).reason() == QContextMenuEvent::Keyboard;
    case QEvent::MouseMove:
        // An open list follows the pointer: the entry under it is the one
        // Return picks.
        return static_cast<const QMouseEvent&>(event).buttons() != Qt::NoButton || IsOpenPopup(target);
    case QEvent::Close:
        // Its window hears of every close as from the window system; the
        // widget hears of the operator's alone as such, of the program's
        // own (close(), a dialog's end) as sent.
        return event.spontaneous() && target.isWidgetType();
    default:
        return false;
    }
}

QWidget* InputKeeper::FocusHeldIn(QObject* watched) const
{
    QWidget* top = WindowOf(watched);
    return heldFocus_ && top ? heldFocus_(top) : nullptr;
}

namespace {

// The window the window system hands a click to when the window on top lets
// input through (the wait's own indicator): an open pop-up (a menu, a
// list), which lies above every other, else the modal dialog, else the
// active window, else any window there.
QWidget* WindowBeneath(const QWindow* through, QPoint global)
{
    const auto takes = [&](QWidget* top) {
        return top && top->isVisible() && top->windowHandle() != through &&
               !(top->windowFlags() & Qt::WindowTransparentForInput) && top->frameGeometry().contains(global);
    };
    for (QWidget* top :
         {QApplication::activePopupWidget(), QApplication::activeModalWidget(), QApplication::activeWindow()})
        if (takes(top))
            return top;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (takes(top) && !(top->windowType() == Qt::Popup))
            return top;
    return nullptr;
}

}  // namespace

bool InputKeeper::eventFilter(QObject* watched, QEvent* event)
{
    // A window that lets input through may still get it from the window
    // system (under X the wait's indicator does): it goes to the window
    // beneath, as the operator aimed it.
    const QEvent::Type type = event->type();
    const bool pointer = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                         type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove || type == QEvent::Wheel;
    if (pointer && watched->isWindowType() &&
        (static_cast<QWindow*>(watched)->flags() & Qt::WindowTransparentForInput)) {
        const auto& pointer = static_cast<const QSinglePointEvent&>(*event);
        const QPointF global = pointer.globalPosition();
        if (QWidget* beneath = WindowBeneath(static_cast<QWindow*>(watched), global.toPoint());
            beneath && beneath->windowHandle()) {
            const QPointF at = beneath->mapFromGlobal(global);
            const std::unique_ptr<QEvent> moved = MovedTo(*event, at, at, global);
            return eventFilter(beneath->windowHandle(), moved.get());
        }
        return true;
    }
    // The window system composes keys (a dead key and a letter) as they
    // arrive, for the focus of that moment if it takes text: input kept
    // before them (a click) may yet move the focus into a field, so then
    // every focus takes composed text, kept as typed and handed on to the
    // focus then (as the keys it came of, to one that takes no text). With
    // nothing kept yet the keys go to the focus of this
    // moment, which answers for itself: a list that takes no text gets the
    // keys, and finds a row by them.
    if (type == QEvent::InputMethodQuery && !kept_.Empty()) {
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        if (query->queries() == Qt::ImEnabled) {
            query->setValue(Qt::ImEnabled, true);
            query->accept();
            return true;
        }
    }
    // The focus claims every key now: no shortcut is decided while the key
    // is kept. It comes as the key pressed, resolved when handed on.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (KeptInput::Keeps(*watched, *event)) {
        // A drag's moves and a close request go where they were made, not
        // to a focus.
        const bool toFocus = event->type() != QEvent::MouseMove && event->type() != QEvent::Close;
        const bool first = kept_.Empty();
        kept_.Keep(watched, *event, toFocus ? FocusHeldIn(watched) : nullptr, heldOff_);
        // From now on every focus takes composed text (above).
        if (first && !kept_.Empty())
            QGuiApplication::inputMethod()->update(Qt::ImEnabled);
        // A close request refused now leaves the window open until it is
        // handed on.
        if (event->type() == QEvent::Close)
            event->ignore();
        return true;
    }
    switch (event->type()) {
    case QEvent::MouseMove:
        // Hovering over anything but an open pop-up means nothing later.
        return true;
    case QEvent::Close:
        // The program's own close, not the operator's.
        return QObject::eventFilter(watched, event);
    case QEvent::Timer:
        // A widget's own timer acts for a press held or a key kept down (a
        // scroll bar's or spin box's repeat): its action would start inside
        // the wait. It comes again once the wait is over.
        return watched->isWidgetType();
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
