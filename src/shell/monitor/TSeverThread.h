#pragma once
// The monitor thread: runs MonitorEngine passes on a thread of its own from
// Start until Stop, which wakes it out of any pause and joins it. Between
// two units it holds no lock, so Stop never waits for more than the request
// under way.
//
//   TSeverThread monitor(tree, sink);   // main window's FormShow
//   monitor.SetDeletionGate(&deleteMutex);
//   monitor.Start();
//   ...
//   monitor.Stop();                      // FormClose, before the registries go
#include "shell/monitor/MonitorEngine.h"

#include <memory>
#include <thread>

namespace vek {

class TSeverThread {
public:
    // Probes the units on the network with the registries of the process.
    TSeverThread(DeviceTreeModel& tree, MonitorSink& sink, MonitorTimeouts timeouts = {},
                 MonitorTimings timings = {});
    // Any probes and registries (tests).
    TSeverThread(DeviceTreeModel& tree, TDevMange& online, TDevWarringMange& alarms,
                 MonitorProbes& probes, MonitorSink& sink, MonitorTimings timings = {});
    ~TSeverThread();
    TSeverThread(const TSeverThread&) = delete;
    TSeverThread& operator=(const TSeverThread&) = delete;

    void Start();
    void Stop();
    bool IsBusy() const { return engine_.IsBusy(); }
    void SetDeletionGate(std::mutex* gate) { engine_.SetDeletionGate(gate); }
    void SetTeletextProbeAllowed(bool allowed) { engine_.SetTeletextProbeAllowed(allowed); }

private:
    MonitorSink& sink_;
    std::unique_ptr<MonitorProbes> ownProbes_;
    StopSignal stop_;
    SignalSleeper sleeper_;
    MonitorEngine engine_;
    std::thread thread_;
};

}  // namespace vek
