#pragma once
// The operator's clicks and keys that arrive while the UI thread waits for a
// unit. They are kept, not dropped, in one queue, and handed on one at a
// time, oldest first, with the gaps they were made with, each as the window
// system would deliver it at that moment: a click to the widget under the
// pointer when it was made, at that
// point of it (a menu's click to the entry it hit, wherever the entry is
// now), a drag's moves and release to the widget of its press, the pointer's
// moves over an open pop-up (a list follows them) to it, a key to the
// widget that has the focus when it is handed on, where the input handed on
// before it left the focus or the program moved it since (into a dialog a
// click opened, the edit a click focused, the field a click's handler posted
// the focus to; not into a menu a click closed), or once the window it was typed
// in closed, to the focus of the window the window system activates then.
// The menu key's request for a context menu goes as a key. Text the keyboard
// composed during the wait (a dead key and a letter) for a widget that takes
// no text goes as the keys it was composed of, as such a widget gets them
// typed directly. A click whose widget is gone,
// hidden, disabled or under a modal dialog opened since is dropped with its
// moves and release: a click on nothing is no lost input.
//
//   KeptInput kept;
//   InputKeeper keeper(kept);
//   qApp->installEventFilter(&keeper);   // during the wait
//   ...
//   qApp->removeEventFilter(&keeper);
//   while (kept.HandOnNext()) {}         // from the event loop, each after the last returned
#include <QAction>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QWidget;

namespace vek {

class KeptInput {
public:
    // More moves and wheel turns than a person makes during any wait; those
    // beyond it are dropped. A drag's moves in a row fold into the last one.
    // Presses, releases and keys are never dropped: a lost release leaves a
    // slider or scroll bar grabbed.
    static constexpr std::size_t kMaxKept = 1024;

    // Whether a widget is held off (a button whose own action waits): it
    // takes no click and no activating key of the input kept meanwhile.
    using HeldOff = std::function<bool(const QWidget*)>;

    // focus: the widget that had the focus in target's window when the wait
    // began, where the wait moved it (a button disabled for the wait).
    // heldOff: the buttons held off while this event was made.
    void Keep(QObject* target, const QEvent& event, QWidget* focus = nullptr, HeldOff heldOff = {});
    // Sends the oldest kept event that still has a widget to go to, as the
    // window system would now, and returns whether one was sent. A held-off
    // widget takes no click and no activating key, as a disabled one; a
    // release aimed at it lands outside it, so a press it holds ends without
    // a click. Input kept while it runs (a handler that waits) joins the
    // queue behind the rest.
    // dialogOnTop: a dialog that input handed on opened, when the window
    // system does not know it as modal.
    bool HandOnNext(QWidget* dialogOnTop = nullptr);
    // A key goes into a dialog once the window system has made it the active
    // window: before, the dialog has no focus of its own and the key would
    // reach nothing. True while the oldest kept event waits for that; it
    // waits kMaxActivationWaitMs at most.
    bool AwaitsActivation() const { return activationWait_.isValid(); }
    static constexpr int kMaxActivationWaitMs = 2000;
    // Kept input goes on with the gaps it was made with: a widget tells by
    // its own clock a search typed on from a new one, a triple click from a
    // click after a pause, and repeats a press held. How long the oldest
    // kept event still waits for its time, else 0.
    int DueInMs() const { return dueInMs_; }
    // Hands on everything, in turn, each at its time: the event loop runs
    // meanwhile.
    void Deliver();
    // A press or release that reached its window directly: a stroke kept
    // earlier is over, and a release kept from now on belongs to that press;
    // a key released later was pressed, not composed.
    void PassedDirectly(const QEvent& event);
    // Whether a wait keeps the event for target (a click, key, wheel turn,
    // drag move, shortcut or the operator's close request), rather than
    // passing or dropping it.
    static bool Keeps(const QObject& target, const QEvent& event);
    bool Empty() const { return events_.empty(); }
    std::size_t Size() const { return events_.size(); }
    // Puts other's events in front of this queue's (older input first).
    void TakeInFront(KeptInput&& other);

private:
    // A press with the moves and the release that follow it: they go where
    // the press went, or nowhere.
    struct Stroke {
        bool dropped = false;
        bool direct = false;  // sent to its widget, past the window's own pick
    };
    // Text the keyboard composed: the window system took the presses of the
    // keys it came of and handed on their releases alone.
    struct Composed {
        bool wentAsText = false;   // handed on to a widget that takes text
        bool keyPressed = false;   // handed on as its last key's press instead
    };
    struct Event {
        QPointer<QObject> target;
        QEvent::Type type;
        Qt::MouseButtons buttons;
        std::function<std::unique_ptr<QEvent>()> make;
        // The widget it was made on (for a key, the focus of the window it
        // was typed in); without one (a shortcut, the close button, a release
        // whose press came before the wait) the target picks as the window
        // system would.
        bool aimed = false;
        QPointer<QWidget> widget;
        QPointF at;  // in widget
        QPointer<QAction> entry;  // the menu entry under the point
        QRect entryWas;
        std::shared_ptr<Stroke> stroke;
        HeldOff heldOff;
        // A key: the window it was typed in, the menu open then (which took
        // it) and the modal dialog on top then.
        QPointer<QWidget> window;
        QPointer<QWidget> popup;
        QPointer<QWidget> modal;
        // When a press or double click was made, by the window system's clock.
        ulong time = 0;
        // A key's release whose press went into composed text; composed text
        // and the release of the key that ended it share `composed`.
        bool pressComposed = false;
        std::shared_ptr<Composed> composed;
        // When it was made, on the keeper's clock.
        qint64 madeMs = 0;
    };
    bool Send(Event& kept);
    bool SendKey(Event& kept);
    QWidget* KeyGoesTo(const Event& kept) const;
    bool WaitsForActivation(const Event& kept);
    bool WaitsForItsTime(const Event& kept);
    void NoteComposition(Event& kept, const QEvent& event);
    bool PressGoesFirst(const Event& kept) const;
    bool TextGoesAsKeys(const Event& kept) const;
    void PressInPlaceOfText(Event& text);

    // The stroke a press opened, its widget and the entry it hit, until its
    // release is kept.
    std::shared_ptr<Stroke> open_;
    QPointer<QWidget> openWidget_;
    QPointer<QAction> openEntry_;
    QRect openEntryWas_;
    // Between a dead key's release and the composed text: the keys released
    // meanwhile went into it. Then, the composed text whose last key's
    // release is still to come.
    bool composing_ = false;
    std::shared_ptr<Composed> lastKeyDue_;
    std::deque<Event> events_;
    // While input is handed on: per window, where typing goes since the
    // input handed on moved the focus; the menus that input closed.
    std::map<const QWidget*, QPointer<QWidget>> typing_;
    // Per window, its focus once the last event was handed on: where the
    // program moved the focus since (a posted call), the keys after go.
    std::map<const QWidget*, QPointer<QWidget>> focusAfterLast_;
    std::vector<QPointer<QWidget>> closedMenus_;
    QPointer<QWidget> dialogOnTop_;
    QElapsedTimer activationWait_;
    // The last event handed on: when it was made, and since when it is
    // handed on.
    qint64 lastMadeMs_ = 0;
    QElapsedTimer lastHandedOn_;
    int dueInMs_ = 0;
};

// While one lives (tests): input is kept by this clock (milliseconds), so
// a pause made during a wait takes no real time; it is handed on with the
// gaps that clock tells.
class KeptInputClockScope {
public:
    explicit KeptInputClockScope(std::function<qint64()> nowMs);
    ~KeptInputClockScope();
    KeptInputClockScope(const KeptInputClockScope&) = delete;
    KeptInputClockScope& operator=(const KeptInputClockScope&) = delete;

private:
    std::function<qint64()> previous_;
};

// The event filter of a wait: keeps clicks, keys, the wheel, a drag's moves,
// shortcuts, the menu key's context menu and the window's close button in a
// KeptInput and stops them;
// drops hovering (but over an open pop-up), touch, tablets and drops. No
// widget's own timer (a scroll
// bar's or spin box's repeat, a press held) acts while it is installed.
class InputKeeper : public QObject {
public:
    // heldFocus(window): the widget that had the focus in window before the
    // wait disabled it, else null. heldOff: the buttons held off meanwhile.
    explicit InputKeeper(KeptInput& kept, std::function<QWidget*(const QWidget*)> heldFocus = {},
                         KeptInput::HeldOff heldOff = {})
        : kept_(kept), heldFocus_(std::move(heldFocus)), heldOff_(std::move(heldOff))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* FocusHeldIn(QObject* watched) const;

    KeptInput& kept_;
    std::function<QWidget*(const QWidget*)> heldFocus_;
    KeptInput::HeldOff heldOff_;
};

}  // namespace vek
