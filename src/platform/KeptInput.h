#pragma once
// The operator's clicks and keys that arrive while the UI thread waits for a
// unit. They are kept, not dropped, and handed on in their order once the
// wait's action is over, to the object they first reached: a window (which
// finds the widget under the pointer or with the focus as it stands then) or
// a widget that was sent the event directly.
//
//   KeptInput kept;
//   InputKeeper keeper(kept);
//   qApp->installEventFilter(&keeper);   // during the wait
//   ...
//   qApp->removeEventFilter(&keeper);
//   kept.Deliver();                      // after the poll or the action
#include <QEvent>
#include <QObject>
#include <QPointer>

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

    void Keep(QObject* target, const QEvent& event);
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
    struct Event {
        QPointer<QObject> target;
        QEvent::Type type;
        Qt::MouseButtons buttons;
        std::function<std::unique_ptr<QEvent>()> make;
    };
    std::deque<Event> events_;
};

// The event filter of a wait: keeps clicks, keys, the wheel, a drag's moves,
// shortcuts and the window's close button in a KeptInput and stops them;
// drops hovering, touch, tablets and drops.
class InputKeeper : public QObject {
public:
    explicit InputKeeper(KeptInput& kept) : kept_(kept) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeptInput& kept_;
};

}  // namespace vek
