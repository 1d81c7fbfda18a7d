/*
 * Runs the engine on a thread and keeps the stop signal and the sink's waiting state in step with
 * it: both are reset before the thread starts and set before it is joined.
 */
#include "shell/monitor/TSeverThread.h"

namespace vek {

TSeverThread::TSeverThread(DeviceTreeModel& tree, MonitorSink& sink, MonitorTimeouts timeouts,
                           MonitorTimings timings)
    : sink_(sink),
      ownProbes_(std::make_unique<NetworkMonitorProbes>(timeouts)),
      sleeper_(stop_),
      engine_(tree, GetDevMange(), GetDevWarringMange(), *ownProbes_, sink, sleeper_, timings)
{
}

TSeverThread::TSeverThread(DeviceTreeModel& tree, TDevMange& online, TDevWarringMange& alarms,
                           MonitorProbes& probes, MonitorSink& sink, MonitorTimings timings)
    : sink_(sink), sleeper_(stop_), engine_(tree, online, alarms, probes, sink, sleeper_, timings)
{
}

TSeverThread::~TSeverThread() { Stop(); }

void TSeverThread::Start()
{
    // A second Start without a Stop between does nothing.
    if (thread_.joinable())
        return;
    stop_.Reset();
    sink_.ResumeWaiting();
    thread_ = std::thread([this] { engine_.Run(); });
}

void TSeverThread::Stop()
{
    stop_.RequestStop();
    sink_.StopWaiting();
    if (thread_.joinable())
        thread_.join();
}

}  // namespace vek
