// The monitor engine under test: a sink that records what it reports,
// probes that count what they are asked, a sleeper run by the test, and
// a fixture with a tree of units on the emulator.
#pragma once

#include "shell/monitor/MonitorEngine.h"
#include "support/emulator/EncoderUnits.h"
#include "support/emulator/EveryUnit.h"
#include "support/emulator/FirstGenEncoderUnit.h"
#include "support/emulator/IpqamUnits.h"
#include "support/emulator/TransmuxUnits.h"
#include "support/HeadEndEmulator.h"
#include "support/OneAnswerFault.h"
#include "support/soak/UnitFaults.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vek::test::monitor_engine {

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;

class RecordingSink : public MonitorSink {
public:
    void ReportAlarm(const MonitorReport& report) override { reports.push_back(report); }
    void FollowSelectedAddress() override { events.push_back("follow"); }
    void ActivateCurrentFrame(const std::string&, int) override { events.push_back("activate"); }
    void SetFrameOnline(int frameKind, bool online) override
    {
        events.push_back("frame " + std::to_string(frameKind) + (online ? " on" : " off"));
    }
    void FrameNotice(int kind, const std::string&, int, bool online) override
    {
        events.push_back("notice " + std::to_string(kind) + (online ? " on" : " off"));
    }
    bool CheckAnalogModulator(const std::string&, int) override
    {
        events.push_back("check 10");
        return analogOnline;
    }
    void ApplyAlarmEffects(const AlarmPageEffects& fx) override { effects.push_back(fx); }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const MonitorReport& r : reports)
            texts.push_back(r.text);
        return texts;
    }
    int Count(const std::string& event) const
    {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }

    std::vector<MonitorReport> reports;
    std::vector<std::string> events;
    std::vector<AlarmPageEffects> effects;
    bool analogOnline = false;
};

// A first-generation probe that answers what ask gives, without a network.
class ProbeBy : public FirstGenerationProbe {
public:
    explicit ProbeBy(std::function<std::vector<u8>()> ask) : ask_(std::move(ask)) {}
    std::vector<u8> Ask() override { return ask_(); }

private:
    std::function<std::vector<u8>()> ask_;
};

// An identity probe that answers what ask gives, without a network.
class IdentityBy : public IdentityProbe {
public:
    explicit IdentityBy(std::function<int()> ask) : ask_(std::move(ask)) {}
    int Ask() override { return ask_(); }

private:
    std::function<int()> ask_;
};

// The network probes with every request counted and the ping recorded, not run.
class SpyProbes : public NetworkMonitorProbes {
public:
    explicit SpyProbes(MonitorTimeouts t) : NetworkMonitorProbes(t) {}

    int RefineKind(const std::string& ip, int port, int kind) override
    {
        ++requests;
        return NetworkMonitorProbes::RefineKind(ip, port, kind);
    }
    std::unique_ptr<FirstGenerationProbe> OpenFirstGenerationProbe(const std::string& ip, int port,
                                                                   const std::vector<u8>& req) override
    {
        std::shared_ptr<FirstGenerationProbe> probe = NetworkMonitorProbes::OpenFirstGenerationProbe(ip, port, req);
        return std::make_unique<ProbeBy>([this, probe] {
            ++requests;
            return probe->Ask();
        });
    }
    std::unique_ptr<IdentityProbe> OpenIdentityProbe(const std::string& ip, int port,
                                                     IdentityQuery query) override
    {
        std::shared_ptr<IdentityProbe> probe = NetworkMonitorProbes::OpenIdentityProbe(ip, port, query);
        return std::make_unique<IdentityBy>([this, probe] {
            ++requests;
            return probe->Ask();
        });
    }
    std::optional<int> StatusBits(const std::string& ip, int port) override
    {
        ++requests;
        return NetworkMonitorProbes::StatusBits(ip, port);
    }
    bool QueryAlarms(const std::string& ip, int port, AlarmReply& out) override
    {
        ++requests;
        return NetworkMonitorProbes::QueryAlarms(ip, port, out);
    }
    void StartPing(const std::string& ip) override { pings.push_back(ip); }

    std::atomic<int> requests{0};
    std::vector<std::string> pings;
};

// Records every wait instead of sleeping, on a clock that moves only by the
// waits (and by Advance); a test may act during a wait or stop.
class ScriptedSleeper : public MonitorSleeper {
public:
    bool Sleep(int ms) override
    {
        {
            std::lock_guard lock(mutex_);
            waits_.push_back(ms);
            now_ += std::chrono::milliseconds(ms);
        }
        if (onSleep)
            onSleep(ms);
        return !stop;
    }
    bool StopRequested() const override { return stop; }
    std::chrono::steady_clock::time_point Now() const override
    {
        std::lock_guard lock(mutex_);
        return now_;
    }
    // Time that passes without a wait of the monitor (a receive timeout).
    void Advance(int ms)
    {
        std::lock_guard lock(mutex_);
        now_ += std::chrono::milliseconds(ms);
    }
    std::vector<int> Waits() const
    {
        std::lock_guard lock(mutex_);
        return waits_;
    }
    void ClearWaits()
    {
        std::lock_guard lock(mutex_);
        waits_.clear();
    }

    std::function<void(int)> onSleep;
    std::atomic<bool> stop{false};

private:
    mutable std::mutex mutex_;
    std::vector<int> waits_;
    std::chrono::steady_clock::time_point now_{};
};

// Long enough that a unit which answers is never judged silent on a busy
// machine; only a silent unit costs its timeout.
inline MonitorTimeouts ProbeTimeouts()
{
    MonitorTimeouts t;
    t.typeProbeMs = 1000;
    t.firstGenerationMs = 1000;
    t.e1AdapterMs = 1000;
    t.alarmMs = 1000;
    return t;
}

inline std::size_t CountRequests(const FakeDevice& device, const Bytes& prefix)
{
    std::size_t n = 0;
    for (const FakeDevice::Received& r : device.received())
        n += r.bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), r.bytes.begin());
    return n;
}

class MonitorEngineTest : public ::testing::Test {
protected:
    MonitorEngineTest() : probes(ProbeTimeouts()) {}

    MonitorEngine& Engine()
    {
        if (!engine)
            engine = std::make_unique<MonitorEngine>(tree, online, alarms, probes, sink, sleeper, timings);
        return *engine;
    }
    DevNodeId AddUnit(const std::string& ip, int port, int kind)
    {
        if (freqPoint == kNoDevNode)
            freqPoint = tree.addFreqPoint("474 MHz");
        const auto added = tree.addUnit(freqPoint, static_cast<std::uint8_t>(kind), "unit", ip, port);
        EXPECT_EQ(added.result, TreeEditResult::Done);
        return added.id;
    }
    DevNodeId AddUnit(const HeadEndUnit& unit, int kind) { return AddUnit(unit.ip(), unit.port(), kind); }
    // A unit of the profile on an address of its own, added to units.
    HeadEndUnit& StartUnit(std::vector<std::unique_ptr<HeadEndUnit>>& units, const UnitProfile& p)
    {
        units.push_back(std::make_unique<HeadEndUnit>(p, "127.0.0." + std::to_string(10 + units.size())));
        if (p.kind == 1)
            timings.encoderPort = units.back()->port();  // its probe port, 1000 on a real unit
        return *units.back();
    }
    // Runs one pass and returns the report texts it added.
    std::vector<std::string> Pass()
    {
        const std::size_t before = sink.reports.size();
        EXPECT_TRUE(Engine().RunPass());
        std::vector<std::string> added;
        for (std::size_t i = before; i < sink.reports.size(); ++i)
            added.push_back(sink.reports[i].text);
        return added;
    }
    int ImageOf(DevNodeId id) const { return tree.node(id)->image; }
    int KindOf(DevNodeId id) const { return tree.node(id)->record.kind; }

    DeviceTreeModel tree;
    TDevMange online;
    TDevWarringMange alarms;
    SpyProbes probes;
    RecordingSink sink;
    ScriptedSleeper sleeper;
    MonitorTimings timings;
    std::unique_ptr<MonitorEngine> engine;
    DevNodeId freqPoint = kNoDevNode;
};

using Texts = std::vector<std::string>;
inline const Bytes kIdentity{0x47, 0x0F};
inline const Bytes kAlarmQuery{0x47, 0x95};

}  // namespace vek::test::monitor_engine
