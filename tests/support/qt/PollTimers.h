#pragma once
// Finds the timers that could ask a unit inside another request's wait: every
// QTimer under a window must be a poll timer (ConnectPollTimer) or be marked
// as asking no unit, with its reason.
#include "platform/ReplyWait.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

namespace vek::test {

// By object name and the class of the timer's parent.
inline QStringList TimersThatMayTickIntoAWait(const QObject& root)
{
    QStringList found;
    for (const QTimer* timer : root.findChildren<QTimer*>()) {
        if (timer->property(kPollTimerProperty).toBool())
            continue;
        if (!timer->property(kTimerAsksNoUnitProperty).toString().isEmpty())
            continue;
        found << QStringLiteral("%1 under %2").arg(timer->objectName(), timer->parent()->metaObject()->className());
    }
    return found;
}

}  // namespace vek::test
