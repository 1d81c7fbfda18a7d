#pragma once
// Delivers an event as the window system delivers its own: Qt takes it as
// the operator's (spontaneous), so a click or a wheel turn moves the focus
// as the widget's focus policy says, and a wheel turn a widget leaves goes on
// to its parent (a scroll area around it). An event sent by the program
// does neither.
class QEvent;
class QObject;

namespace vek {

bool SendAsFromWindowSystem(QObject* receiver, QEvent* event);

}  // namespace vek
