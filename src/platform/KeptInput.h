#pragma once
// The operator's clicks and keys that arrive while the UI thread waits for a
// unit. They are kept, not dropped, and handed on in their order once the
// wait's action is over, to the widget they were made on: a click to the
// widget under the pointer when it was made, at that point of it (a menu's
// click to the entry it hit, wherever the entry is now), a drag's moves and
// release to the widget of its press, a key to the widget that had the focus
// when it was typed (or that the operator's input handed on before it moved
// the focus to). One whose widget is gone, hidden, disabled or under a modal
// dialog opened since is dropped: a click on nothing is no lost input.
//
//   KeptInput kept;
//   InputKeeper keeper(kept);
//   qApp->installEventFilter(&keeper);   // during the wait
//   ...
//   qApp->removeEventFilter(&keeper);
//   kept.Deliver();                      // after the poll or the action
#include <QAction>
#include <QEvent>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

class QWidget;

namespace vek {

class KeptInput {
public:
    // More moves and wheel turns than a person makes during any wait; those
    // beyond it are dropped. A drag's moves in a row fold into the last one.
    // Presses, releases and keys are never dropped: a lost release leaves a
    // slider or scroll bar grabbed.
    static constexpr std::size_t kMaxKept = 1024;

    // focus: the widget that had the focus in target's window when the wait
    // began, where the wait moved it (a button disabled for the wait).
    void Keep(QObject* target, const QEvent& event, QWidget* focus = nullptr);
    // Sends every kept event to its target, oldest first, as the window system
    // would have. An event whose target is gone, hidden or under a modal
    // dialog opened since is dropped. A widget that busy() names takes no
    // click and no activating key, as a disabled one; a release aimed at it
    // lands outside it, so a press it holds ends without a click. Input kept
    // while this runs (a handler that waits) waits for the next call.
    void Deliver(const std::function<bool(const QWidget*)>& busy = {});
    bool Empty() const { return events_.empty(); }
    std::size_t Size() const { return events_.size(); }

private:
    // A press with the moves and the release that follow it: they go where
    // the press went, or nowhere.
    struct Stroke {
        bool dropped = false;
        bool direct = false;  // sent to its widget, past the window's own pick
    };
    struct Event {
        QPointer<QObject> target;
        QEvent::Type type;
        Qt::MouseButtons buttons;
        std::function<std::unique_ptr<QEvent>()> make;
        // The widget it was made on; without one (a shortcut, the close
        // button, a release whose press came before the wait) the target
        // picks as the window system would.
        bool aimed = false;
        QPointer<QWidget> widget;
        QPointF at;  // in widget
        QPointer<QAction> entry;  // the menu entry under the point
        QRect entryWas;
        std::shared_ptr<Stroke> stroke;
    };
    // The stroke a press opened, its widget and the entry it hit, until its
    // release is kept.
    std::shared_ptr<Stroke> open_;
    QPointer<QWidget> openWidget_;
    QPointer<QAction> openEntry_;
    QRect openEntryWas_;
    std::deque<Event> events_;
};

// The event filter of a wait: keeps clicks, keys, the wheel, a drag's moves,
// shortcuts and the window's close button in a KeptInput and stops them;
// drops hovering, touch, tablets and drops.
class InputKeeper : public QObject {
public:
    // heldFocus(window): the widget that had the focus in window before the
    // wait disabled it, else null.
    explicit InputKeeper(KeptInput& kept, std::function<QWidget*(const QWidget*)> heldFocus = {})
        : kept_(kept), heldFocus_(std::move(heldFocus))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* FocusHeldIn(QObject* watched) const;

    KeptInput& kept_;
    std::function<QWidget*(const QWidget*)> heldFocus_;
};

}  // namespace vek
