// The soak run's judgement of the monitor's passes: each against the floor
// its unanswered requests and its gaps set, from the emulator's record.
#include "support/soak/SoakMonitorWaits.h"
#include "support/soak/SoakPassFloor.h"
#include "support/soak/SoakPasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vek;
using namespace vek::test;

namespace {

constexpr std::int64_t kT0 = 1'765'000'000'000;
constexpr RequestFate A = RequestFate::Answered;
constexpr RequestFate S = RequestFate::Silenced;
constexpr RequestFate Q = RequestFate::RequestLost;
constexpr RequestFate R = RequestFate::ReplyLost;

// Round figures, so the cases' floors can be added up by hand.
MonitorWaits RoundWaits()
{
    MonitorWaits w;
    w.identityMs = 300;
    w.identityBlockMs = 200;
    w.firstGenerationMs = 1000;
    w.e1AdapterMs = 3000;
    w.typeProbeMs = 200;
    w.alarmMs = 100;
    w.unitGapMs = 10;
    w.passPauseMs = 5000;
    return w;
}

struct Event {
    std::int64_t ms;  // from the pass's start
    RequestFate fate;
};

std::vector<RequestEvent> At(const std::vector<Event>& events)
{
    std::vector<RequestEvent> out;
    for (const Event& e : events)
        out.push_back({kT0 + e.ms, e.fate});
    return out;
}

UnitRecord Unit(int kind, bool firstGeneration, const std::vector<Event>& probes,
                const std::vector<Event>& alarms = {}, const std::vector<Event>& types = {})
{
    UnitRecord u;
    u.ip = "127.0.1.1";
    u.kind = kind;
    u.firstGeneration = firstGeneration;
    u.probes = At(probes);
    u.alarmQueries = At(alarms);
    u.typeProbes = At(types);
    return u;
}

}  // namespace

TEST(SoakPassFloor, EachUnansweredRequestWaitsOutItsOwnTimeout)
{
    // The pass runs from 0 to 100 s (the next pass's first probe); its last
    // 5 s are the pause.
    constexpr std::int64_t kNext = 100'000;
    struct Case {
        const char* what;
        std::vector<UnitRecord> units;
        double floorSeconds;
        int answering;
        int silent;
    };
    const Case cases[] = {
        {"no units: the frequency point's gap", {}, 0.010, 0, 0},
        {"an answering unit costs its gap", {Unit(0x4A, false, {{0, A}}, {{1, A}})}, 0.020, 1, 0},
        {"a silent unit: its probe and the repeat",
         {Unit(0x4A, false, {{0, S}, {300, S}})}, 0.620, 0, 1},
        {"lost either way, the same wait", {Unit(0x4A, false, {{0, Q}, {300, R}}, {})}, 0.620, 0, 0},
        {"a lost alarm query", {Unit(0x4A, false, {{0, A}}, {{5, Q}})}, 0.120, 1, 0},
        {"a first-generation unit's probe and its deferred repeat",
         {Unit(3, true, {{1000, S}, {10'000, S}})}, 2.020, 0, 1},
        {"the E1 adapter's own probe", {Unit(kE1AdapterKind, false, {{0, Q}, {3000, A}}, {{3001, A}})}, 3.020, 1, 0},
        {"the QPSK transmultiplexer's block", {Unit(kQpskTransMuxKind, false, {{0, Q}, {200, Q}})}, 0.420, 0, 0},
        {"an IP-QAM's status read after its answered probe",
         {Unit(kIpQamStatusKind, false, {{0, A}, {1, R}}, {{201, A}})}, 0.220, 1, 0},
        {"an IP-QAM's repeat after its lost probe",
         {Unit(kIpQamStatusKind, false, {{0, Q}, {300, A}, {301, A}}, {{302, A}})}, 0.320, 1, 0},
        {"a lost kind probe", {Unit(18, false, {{200, A}}, {{201, A}}, {{0, Q}})}, 0.220, 1, 0},
        {"silent for part of the pass: answered, then silenced at its alarm query",
         {Unit(0x4A, false, {{0, A}}, {{1, S}})}, 0.120, 0, 1},
        {"silent from before the pass to part of it: answers on its repeat",
         {Unit(3, true, {{-9000, S}, {0, S}, {9000, A}}, {{9001, A}})}, 1.020, 0, 1},
        {"silenced after its visit: the next pass pays",
         {Unit(0x4A, false, {{0, A}, {kNext + 10, S}, {kNext + 310, S}}, {{1, A}})}, 0.020, 1, 0},
        {"a deferred repeat in the pause waits inside it",
         {Unit(3, true, {{80'000, Q}, {kNext - 4000, Q}})}, 1.020, 0, 0},
        {"units add up",
         {Unit(0x4A, false, {{0, S}, {300, S}}), Unit(3, true, {{600, Q}}), Unit(0x4A, false, {{1600, A}}, {{1601, A}})},
         0.600 + 1.000 + 0.040, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoakRecord record;
        record.units = c.units;
        const PassFloor f = MeasurePassFloor(record, kT0, kT0 + kNext, RoundWaits());
        EXPECT_NEAR(f.seconds, c.floorSeconds, 1e-9);
        EXPECT_EQ(f.answering, c.answering);
        EXPECT_EQ(f.silent, c.silent);
    }
}

namespace {

// A population's visits in one pass: how many units stay silent through
// their probe and repeat, how many lose the probe once, how many answer.
struct PassMix {
    int silent;
    int lostOnce;
    int answering;
    double slowdown;  // the monitor's time against what the waits set
};

constexpr int kUnits = 400;

// Records the passes as the emulator would see a monitor spending `slowdown`
// times every wait and gap; returns the passes measured from the record.
SoakPasses RecordPasses(const std::vector<PassMix>& mixes, const MonitorWaits& w, SoakRecord& record)
{
    record.units.assign(kUnits, Unit(0x4A, false, {}));
    std::int64_t now = kT0;
    std::vector<std::int64_t> firstUnitProbes;
    for (const PassMix& mix : mixes) {
        const auto spend = [&](int ms) { now += static_cast<std::int64_t>(std::llround(ms * mix.slowdown)); };
        spend(w.unitGapMs);  // the frequency point
        for (int i = 0; i < kUnits; ++i) {
            UnitRecord& u = record.units[static_cast<std::size_t>(i)];
            if (i == 0)
                firstUnitProbes.push_back(now);
            if (i < mix.silent) {
                for (int k = 0; k < 2; ++k) {
                    u.probes.push_back({now, S});
                    spend(w.identityMs);
                }
            } else if (i < mix.silent + mix.lostOnce) {
                u.probes.push_back({now, Q});
                spend(w.identityMs);
                u.probes.push_back({now, A});
                u.alarmQueries.push_back({now, A});
            } else {
                u.probes.push_back({now, A});
                u.alarmQueries.push_back({now, A});
            }
            spend(w.unitGapMs);
        }
        now += w.passPauseMs;
    }
    firstUnitProbes.push_back(now + w.unitGapMs);  // the pass after the last
    // The warm-up ended during the first pass.
    return MeasureSoakPasses(MonitorPassStarts(firstUnitProbes), firstUnitProbes[0] + 1, now + w.unitGapMs);
}

}  // namespace

TEST(SoakPassFloor, ASlowerMonitorFailsHoweverManyUnitsWereSilentAndMoreSilentUnitsDoNot)
{
    struct Case {
        const char* what;
        std::vector<PassMix> passes;
        bool holds;
    };
    const Case cases[] = {
        {"passes alike", {{10, 120, 270, 1.0}, {10, 120, 270, 1.0}, {10, 120, 270, 1.0}}, true},
        {"a pass that met four times the silent units",
         {{10, 120, 270, 1.0}, {40, 120, 240, 1.0}, {10, 120, 270, 1.0}}, true},
        {"a pass that met none", {{10, 120, 270, 1.0}, {0, 120, 280, 1.0}, {30, 90, 280, 1.0}}, true},
        {"answers and wake-ups that take a little time", {{10, 120, 270, 1.04}, {40, 120, 240, 1.06}, {10, 120, 270, 1.05}}, true},
        {"a monitor slowed by 10 %", {{10, 120, 270, 1.0}, {10, 120, 270, 1.1}, {10, 120, 270, 1.0}}, false},
        {"slowed by 10 % while fewer units were silent",
         {{40, 120, 240, 1.0}, {40, 120, 240, 1.0}, {5, 120, 275, 1.1}}, false},
        {"slowed by 10 % while more units were silent",
         {{5, 120, 275, 1.0}, {5, 120, 275, 1.0}, {60, 120, 220, 1.1}}, false},
        {"the first pass slowed by 10 %", {{10, 120, 270, 1.1}, {10, 120, 270, 1.0}, {10, 120, 270, 1.0}}, false},
        {"slowed by 10 % in every pass", {{10, 120, 270, 1.1}, {40, 120, 240, 1.1}, {10, 120, 270, 1.1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoakRecord record;
        const SoakPasses passes = RecordPasses(c.passes, WaitsOfTheMonitor(), record);
        ASSERT_EQ(passes.seconds.size(), c.passes.size());
        const std::vector<PassFloor> floors = MeasurePassFloors(record, passes, WaitsOfTheMonitor());
        const SoakPassCheck check = JudgeSoakPasses(passes, floors);
        EXPECT_EQ(check.holds, c.holds) << check.text;
        const std::vector<std::string> lines = PassFloorLines(passes, floors);
        ASSERT_EQ(lines.size(), c.passes.size());
        // Where the second pass's time went.
        const PassMix& second = c.passes[1];
        EXPECT_NE(lines[1].find(std::to_string(second.lostOnce + second.answering) + " units answering, " +
                                std::to_string(second.silent) + " silent"),
                  std::string::npos)
            << lines[1];
    }
}
