#pragma once
// The waits of the monitor vek runs, as its settings give them, for judging
// its passes (SoakPassFloor.h). Header only: the soak program and the shell
// tests link the monitor; the test support library does not.
#include "core/DeviceIdentity.h"
#include "shell/monitor/MonitorEngine.h"
#include "shell/monitor/MonitorProbes.h"
#include "support/soak/SoakPassFloor.h"

namespace vek::test {

inline MonitorWaits WaitsOfTheMonitor()
{
    const MonitorTimeouts timeouts;
    const MonitorTimings timings;
    MonitorWaits waits;
    waits.identityMs = kIdentityProbeTimeoutMs;  // NetworkMonitorProbes::IdentityType
    waits.identityBlockMs = IdentityTimeoutMs();
    waits.firstGenerationMs = timeouts.firstGenerationMs;
    waits.e1AdapterMs = timeouts.e1AdapterMs;
    waits.typeProbeMs = timeouts.typeProbeMs;
    waits.alarmMs = timeouts.alarmMs;
    waits.unitGapMs = timings.unitPauseMs;
    waits.passPauseMs = timings.passPauseMs;
    return waits;
}

// A first-generation unit that was online and did not answer keeps its
// probe's socket open until its second chance, asked after the retry wait.
// It was put aside only after waiting out a whole probe, so no more wait at
// once than probes fit into the retry wait; a unit put aside as the first
// one's chance comes due takes the place of the probe in flight.
inline int SecondChancesWaitingAtMost()
{
    return MonitorTimings{}.retryWaitMs / MonitorTimeouts{}.firstGenerationMs;
}

}  // namespace vek::test
