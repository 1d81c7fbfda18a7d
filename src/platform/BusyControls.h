#pragma once
// The buttons whose own action waits for a unit. A click (or a key, or a
// press) on a button starts its action inside the handling of that input;
// when the action waits, the button is held off: disabled for the wait, as
// desktop programs do, and input kept meanwhile that would press it again is
// not handed to it. So a second click on Get while Get waits never becomes a
// second Get, and every other click still counts.
//
//   TrackActingButtons();          // once, with the reply wait
//   busy.TakeActing();             // a wait of the operator's action begins
//   busy.DisableForWait();  ...  busy.EnableAfterWait();
//   InputKeeper keeper(kept, {}, busy.Hits());  // input meanwhile passes it by
#include <QPointer>

#include <functional>
#include <vector>

class QAbstractButton;
class QEvent;
class QObject;
class QPushButton;
class QWidget;

namespace vek {

// Watches input as it reaches widgets (UI thread; installing twice is harmless).
void TrackActingButtons();

// The button handling the operator's input right now, or nullptr. Code that
// runs from the event loop on its own (deferred calls, the monitor's effects)
// forgets it first: it is no action of that button.
QAbstractButton* ActingButton();
// The default button a dialog clicks for a key press that reached it (Enter
// or Return the focus left to it), or nullptr.
QPushButton* DefaultButtonPressedBy(const QObject& receiver, const QEvent& event);
void ForgetActingButton();

class BusyControls {
public:
    // The button handling input now (if any) joins the held-off ones.
    void TakeActing();
    // Disables the held-off buttons that are enabled, keeping where the focus
    // is; a button held down is left alone (disabling it would release it).
    void DisableForWait();
    // Enables again what DisableForWait disabled, with the focus it had.
    void EnableAfterWait();

    bool Empty() const { return buttons_.empty(); }
    // The button of window that had the focus when DisableForWait moved it on.
    QWidget* HadFocusIn(const QWidget* window) const;
    // Whether a widget is (or lies in) a held-off button.
    std::function<bool(const QWidget*)> Hits() const;

private:
    struct Disabled {
        QPointer<QWidget> button;
        bool hadFocus;
    };
    std::vector<QPointer<QAbstractButton>> buttons_;
    std::vector<Disabled> disabled_;
};

}  // namespace vek
