#pragma once
// The network between the monitor and one emulated unit, as a soak run needs
// it: each request or its reply lost with a probability, from a random
// source seeded per unit (the same seed gives the same losses for the same
// sequence of requests), and a record of every probe, alarm query and kind
// probe with what became of it.
//
//   UnitFaults faults(unit.kind(), profile.firstGeneration, 0.3, seed, index);
//   unit.SetJudge(&faults);
//   ... faults.Record() ...
#include "support/HeadEndEmulator.h"
#include "support/soak/SoakRecord.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <random>

namespace vek::test {

class UnitFaults : public RequestJudge {
public:
    using WallClock = std::function<std::int64_t()>;  // milliseconds since the epoch

    UnitFaults(int kind, bool firstGeneration, double loss, std::uint64_t seed, std::size_t unitIndex,
               WallClock clock = {});

    RequestFate Judge(const Bytes& request, bool silent) override;
    // A request the unit had no reply for is recorded as unanswered.
    void Deliver(const Bytes& request, std::vector<FakeDevice::Reply>& replies) override;

    // Silence spans, told by whoever switches the unit.
    void SilenceStarted();
    void SilenceEnded();
    // Probes gone unanswered because the unit was silent, since it fell silent.
    int SilencedProbes() const;
    // Whether the last two probes silenced in this span came as a probe and
    // its repeat (close together): the monitor has judged the unit by now.
    bool SilencedProbeAndRepeat(std::int64_t withinMs) const;

    UnitRecord Record(const std::string& ip, std::vector<std::uint16_t> alarms) const;

private:
    std::int64_t Now() const;
    // What the monitor judges the unit by, as it sends it.
    bool IsMonitorProbe(const Bytes& request) const;

    const int kind_;
    const bool firstGeneration_;
    const double loss_;
    WallClock clock_;
    mutable std::mutex mutex_;
    std::mt19937_64 random_;
    std::vector<RequestEvent> probes_;
    std::vector<RequestEvent> alarmQueries_;
    std::vector<FlapSpan> flaps_;
    std::vector<RequestEvent> typeProbes_;
    std::vector<RequestEvent>* lastRecorded_ = nullptr;  // where the request being answered went
    std::vector<std::int64_t> silencedNow_;  // times of the probes of the current silence
};

// Every `everySeconds` one unit chosen by the seed falls silent; it answers
// again once the monitor has had its probe and repeat (or three probes)
// go unanswered, so a unit that was online is seen going offline.
class UnitFlapper {
public:
    struct Target {
        HeadEndUnit* unit;
        UnitFaults* faults;
    };
    static constexpr int kProbesToMiss = 3;
    static constexpr std::int64_t kRepeatWithinMs = 12'000;  // a first-generation repeat comes 9 s later

    UnitFlapper(std::vector<Target> targets, int everySeconds, std::uint64_t seed);
    // Called now and then (every second); silences and restores units.
    void Tick(std::int64_t nowMs);

private:
    std::vector<Target> targets_;
    std::int64_t everyMs_;
    std::mt19937_64 random_;
    std::int64_t nextMs_ = -1;
};

std::int64_t WallClockMs();

}  // namespace vek::test
