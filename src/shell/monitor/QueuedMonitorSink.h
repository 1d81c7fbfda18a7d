#pragma once
// Carries the monitor's user-interface effects to the UI thread. The main
// window implements MonitorSink with plain UI-thread code and lets the
// monitor thread talk to this adapter instead:
//
//   QueuedMonitorSink toUi(this, *this);           // TForm1: QObject and MonitorSink
//   TSeverThread monitor(tree, toUi);
//
// Reports, address updates, frame notices, alarm effects and activations are
// queued in order and the monitor goes on at once: a wait of the UI thread for
// a page's unit, or a page's dialog, holds them back but never the monitor.
// CheckAnalogModulator runs on the monitor thread (the probe touches no
// widget). Nothing here blocks, so TSeverThread::Stop can always join.
#include "shell/monitor/MonitorEngine.h"

#include <QObject>

#include <chrono>
#include <functional>

namespace vek {

class QueuedMonitorSink : public MonitorSink {
public:
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    // context: an object of the UI thread that lives as long as target.
    // clock stamps each report as it is made (default: the system clock).
    QueuedMonitorSink(QObject* context, MonitorSink& target, WallClock clock = {});

    void ReportAlarm(const MonitorReport& report) override;
    void FollowSelectedAddress() override;
    void ActivateCurrentFrame(const std::string& ip, int port) override;
    void SetFrameOnline(int frameKind, bool online) override;
    void FrameNotice(int kind, const std::string& ip, int port, bool online) override;
    bool CheckAnalogModulator(const std::string& ip, int port) override;
    void ApplyAlarmEffects(const AlarmPageEffects& effects) override;

private:
    void Post(std::function<void()> fn);

    QObject* context_;
    MonitorSink& target_;
    WallClock clock_;
};

}  // namespace vek
