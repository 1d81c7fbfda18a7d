#pragma once
// The monitor thread's work without the thread: walks the device tree, probes
// every unit as its kind requires, keeps the online registry and the node
// images current, reports each change of state and each new alarm code, and
// keeps the shown device page in step with the tree.
//
// Everything that touches the user interface goes through MonitorSink, which
// the main window implements by handing each call to the UI thread, queued:
// the monitor never waits for the UI thread, so a page that waits for its
// unit or holds a dialog open never holds up the watch over the others. Node images and refined
// kinds go into the DeviceTreeModel, whose listener tells the tree widget.
// Every wait goes through MonitorSleeper, so a stop request ends a pass at
// once and tests run without real pauses.
#include "shell/monitor/AlarmQuery.h"
#include "shell/tree/DeviceTreeModel.h"
#include "shell/monitor/MonitorProbes.h"
#include "core/StopSignal.h"
#include "frames/TDevMange.h"
#include "shell/monitor/TDevWarringMange.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vek {

// The user-interface effects of the monitor, called on the monitor's thread.
class MonitorSink {
public:
    virtual ~MonitorSink() = default;
    // A row of the alarm list and a line of the log, with the alarm sound
    // while it is on (ReportAlarm).
    virtual void ReportAlarm(const MonitorReport& report) = 0;
    // The same report, handed over later than the monitor made it: the row
    // and the line show madeAt, the time the monitor made it.
    virtual void ReportAlarmMadeAt(const MonitorReport& report, std::chrono::system_clock::time_point madeAt)
    {
        (void)madeAt;
        ReportAlarm(report);
    }
    // The frame of the selected node takes the selected node's address and
    // port (SetAddress with GetCurDevIp and GetCurDevPort), when there is one.
    virtual void FollowSelectedAddress() = 0;
    // SetActive(true) of the current frame, now that the unit at ip and port
    // has come online.
    virtual void ActivateCurrentFrame(const std::string& ip, int port) = 0;
    // SetOnline of the frame watching kind 16 or 17 (built-in frames) or 10.
    virtual void SetFrameOnline(int frameKind, bool online) = 0;
    // The online / offline notice of the first-generation frames of kinds 4
    // and 13, for the unit at ip and port.
    virtual void FrameNotice(int kind, const std::string& ip, int port, bool online) = 0;
    // CheckDeviceType of the frame of type 10 (it asks its serial port);
    // false without that frame. The monitor waits for the answer.
    virtual bool CheckAnalogModulator(const std::string& ip, int port) = 0;
    // Lamps and buttons of one alarm reply.
    virtual void ApplyAlarmEffects(const AlarmPageEffects& effects) = 0;
    // The monitor is stopping: whatever waits for the UI thread returns now
    // (a check then reads "offline"). ResumeWaiting undoes it for a new start.
    virtual void StopWaiting() {}
    virtual void ResumeWaiting() {}
};

// The monitor's waits. Sleep returns false when the monitor is to stop.
class MonitorSleeper {
public:
    virtual ~MonitorSleeper() = default;
    virtual bool Sleep(int ms) = 0;
    virtual bool StopRequested() const = 0;
    // The clock the monitor's waits are measured on.
    virtual std::chrono::steady_clock::time_point Now() const { return std::chrono::steady_clock::now(); }
};

class SignalSleeper : public MonitorSleeper {
public:
    explicit SignalSleeper(StopSignal& signal) : signal_(signal) {}
    bool Sleep(int ms) override { return signal_.WaitFor(ms); }
    bool StopRequested() const override { return signal_.StopRequested(); }

private:
    StopSignal& signal_;
};

struct MonitorTimings {
    int unitPauseMs = 10;     // after each node
    int passPauseMs = 5000;   // after each pass
    int retryWaitMs = 9000;   // before a first-generation unit that was online is asked again
    int encoderPort = 1000;   // kind 1 is probed and asked for its alarms there
};

// Kinds probed with their own request instead of the identity query.
bool IsFirstGenerationKind(int kind);
// The probe of a first-generation kind; empty for other kinds.
std::vector<u8> FirstGenerationProbeOf(int kind);
// Whether an identity type word names the expected type (with the byte-order
// and alias adjustments of some units).
bool IdentityMatches(int word, int type);
// The image of an online unit of type 0x90 by its status bits.
int StatusImage(int statusBits);

class MonitorEngine {
public:
    MonitorEngine(DeviceTreeModel& tree, TDevMange& online, TDevWarringMange& alarms,
                  MonitorProbes& probes, MonitorSink& sink, MonitorSleeper& sleeper,
                  MonitorTimings timings = {});

    // TSeverThread::Execute: passes with their pauses until stopped.
    void Run();
    // One walk over the tree with the pause after each node; false when stopped.
    // Second probes that come due meanwhile are sent between the nodes.
    bool RunPass();
    // The pause after a pass, sending the second probes that come due in it.
    bool PauseAfterPass();
    // First-generation units waiting for their second probe.
    std::size_t PendingRetries() const { return retries_.size(); }

    // 1 while a unit is being probed; node deletion waits for 0.
    bool IsBusy() const { return busy_.load(); }
    // The main window's critical section, entered and left after each node
    // (a deletion holds it). Set before the monitor runs.
    void SetDeletionGate(std::mutex* gate) { gate_ = gate; }
    // The teletext page clears it while it reads a long program list.
    void SetTeletextProbeAllowed(bool allowed) { teletextProbe_.store(allowed); }

private:
    using Clock = std::chrono::steady_clock;

    // A first-generation unit that was online and missed its probe: asked
    // again once due, while the pass goes on with the other units.
    struct PendingRetry {
        DevNodeSnapshot node;  // as it was asked
        int kind = 0;          // the kind it is probed as
        Clock::time_point due;
        // The first probe, its socket still open: an answer that comes
        // meanwhile is there for the second.
        std::unique_ptr<FirstGenerationProbe> probe;
    };

    void WatchUnit(const DevNodeSnapshot& node);
    enum class Probe { Judged, Deferred, Stopped };
    // Judged by the kind's own probe; a unit that was online and stays silent
    // is deferred to its second probe.
    Probe ProbeFirstGeneration(const DevNodeSnapshot& node, int kind, bool& online);
    bool IsRetryPending(DevNodeId id) const;
    // Sends the second probes that are due and settles their units; false when stopped.
    bool RunDueRetries();
    void WaitForDeletion();
    // Judged by the identity; returns the type the unit is registered under,
    // or nullopt when the node was edited or deleted while it was asked.
    std::optional<int> WatchByIdentity(const DevNodeSnapshot& node, int type, bool& online);
    static bool IdentityAnswers(IdentityProbe& probe, int type);
    // The verdict about the node as it was asked; dropped when it no longer
    // stands so (another address, port or kind, or deleted meanwhile).
    void Settle(const DevNodeSnapshot& node, int type, bool online);
    // asked: the port the query goes to; nodePort: the unit's own.
    void QueryAlarms(const std::string& ip, int nodePort, int asked);
    void Report(int image, const std::string& ip, int type, const std::string& text);
    // The image of a node whose unit answered: its status image for the IPQAM
    // modulator; nothing (the node keeps its image) when the status query
    // went unanswered on a node already shown online.
    std::optional<int> OnlineImage(const DevNodeSnapshot& node, int type);
    int PortOf(int kind, int nodePort) const;

    DeviceTreeModel& tree_;
    TDevMange& online_;
    TDevWarringMange& alarms_;
    MonitorProbes& probes_;
    MonitorSink& sink_;
    MonitorSleeper& sleeper_;
    MonitorTimings timings_;
    std::mutex* gate_ = nullptr;
    std::atomic<bool> busy_{false};
    std::atomic<bool> teletextProbe_{true};
    std::vector<PendingRetry> retries_;  // the monitor's thread only
};

}  // namespace vek
