#include "shell/monitor/QueuedMonitorSink.h"

#include "platform/ReplyWait.h"

#include <QPointer>

namespace vek {

QueuedMonitorSink::QueuedMonitorSink(QObject* context, MonitorSink& target, WallClock clock)
    : context_(context), target_(target), clock_(std::move(clock))
{
}

void QueuedMonitorSink::Post(std::function<void()> fn)
{
    // Held back while the UI thread waits for a unit or a page's dialog is
    // open, in one queue with the activation, so they keep their order.
    // Held back, an effect may outlive the window it is for: it then does nothing.
    QMetaObject::invokeMethod(
        context_,
        [context = QPointer<QObject>(context_), fn = std::move(fn)] {
            RunWhenNothingHolds([context, fn] {
                if (context)
                    fn();
            });
        },
        Qt::QueuedConnection);
}

void QueuedMonitorSink::ReportAlarm(const MonitorReport& report)
{
    // Stamped now: a wait for a unit may hold the report back for seconds,
    // and the log must say when the unit went offline, not when it was written.
    const auto madeAt = clock_ ? clock_() : std::chrono::system_clock::now();
    Post([this, report, madeAt] { target_.ReportAlarmMadeAt(report, madeAt); });
}

void QueuedMonitorSink::FollowSelectedAddress()
{
    Post([this] { target_.FollowSelectedAddress(); });
}

void QueuedMonitorSink::ActivateCurrentFrame(const std::string& ip, int port)
{
    // Never inside a page's wait or dialog: the activation may re-read what it
    // edits. Waiting for it here stopped the whole watch for as long as the
    // page waited (30 s and more behind a long refresh).
    Post([this, ip, port] { target_.ActivateCurrentFrame(ip, port); });
}

void QueuedMonitorSink::SetFrameOnline(int frameKind, bool online)
{
    Post([this, frameKind, online] { target_.SetFrameOnline(frameKind, online); });
}

void QueuedMonitorSink::FrameNotice(int kind, const std::string& ip, int port, bool online)
{
    Post([this, kind, ip, port, online] { target_.FrameNotice(kind, ip, port, online); });
}

bool QueuedMonitorSink::CheckAnalogModulator(const std::string& ip, int port)
{
    // The probe stays on the monitor thread: it talks to the serial port under
    // the link's lock and touches no widget, so a slow port never stalls the UI.
    return target_.CheckAnalogModulator(ip, port);
}

void QueuedMonitorSink::ApplyAlarmEffects(const AlarmPageEffects& effects)
{
    Post([this, effects] { target_.ApplyAlarmEffects(effects); });
}

}  // namespace vek
