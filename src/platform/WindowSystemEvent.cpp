#include "platform/WindowSystemEvent.h"

#include <QCoreApplication>

// The one function outside Qt that QCoreApplication lets send an event as
// the window system's own.
bool qt_sendSpontaneousEvent(QObject* receiver, QEvent* event);
bool qt_sendSpontaneousEvent(QObject* receiver, QEvent* event)
{
    return QCoreApplication::sendSpontaneousEvent(receiver, event);
}

namespace vek {

bool SendAsFromWindowSystem(QObject* receiver, QEvent* event) { return qt_sendSpontaneousEvent(receiver, event); }

}  // namespace vek
