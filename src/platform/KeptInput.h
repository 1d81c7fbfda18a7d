#pragma once
// The operator's clicks and keys that arrive while a poll waits for a unit.
// They are kept, not dropped, and handed on in their order once the poll is
// over, to the object they first reached: a window (which finds the widget
// under the pointer or with the focus as it stands then) or a widget that was
// sent the event directly.
//
//   KeptInput kept;
//   InputKeeper keeper(kept);
//   qApp->installEventFilter(&keeper);   // during the wait
//   ...
//   qApp->removeEventFilter(&keeper);
//   kept.Deliver();                      // after the poll
#include <QObject>
#include <QPointer>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

class QEvent;

namespace vek {

class KeptInput {
public:
    // More than a person types or clicks during any wait; what comes beyond
    // it is dropped.
    static constexpr std::size_t kMaxKept = 1024;

    void Keep(QObject* target, const QEvent& event);
    // Sends every kept event to its target, oldest first, as the window system
    // would have. An event whose target is gone, hidden or under a modal
    // dialog opened since is dropped. Input kept while this runs (a handler
    // that starts a poll) waits for the next call.
    void Deliver();
    bool Empty() const { return events_.empty(); }

private:
    struct Event {
        QPointer<QObject> target;
        std::function<std::unique_ptr<QEvent>()> make;
    };
    std::deque<Event> events_;
};

// The event filter of a poll's wait: keeps clicks, keys, the wheel, a drag's
// moves, shortcuts and the window's close button in a KeptInput and stops
// them; drops hovering and the rest of the operator's input, as every wait does.
class InputKeeper : public QObject {
public:
    explicit InputKeeper(KeptInput& kept) : kept_(kept) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeptInput& kept_;
};

}  // namespace vek
