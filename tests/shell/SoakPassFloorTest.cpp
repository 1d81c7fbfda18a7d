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

// A fixed start, since no time here is turned into text. Events are offsets from it, and a
// negative one lies before the pass.
constexpr std::int64_t kPassT0 = 1'765'000'000'000;
constexpr RequestFate kOk = RequestFate::Answered;
constexpr RequestFate kSil = RequestFate::Silenced;
constexpr RequestFate kLostOut = RequestFate::RequestLost;
constexpr RequestFate kLostBack = RequestFate::ReplyLost;
constexpr RequestFate kNoReply = RequestFate::NoReply;

// Round figures, so the cases' floors can be added up by hand.
MonitorWaits RoundWaits()
{
    MonitorWaits w;
    // Each kind of wait is charged by its own figure, so a case's floor shows which waits were
    // counted: 300 twice for a newer unit's probe and repeat, 1000 for one first-generation probe.
    w.identityMs = 300;
    w.identityBlockMs = 200;
    w.firstGenerationMs = 1000;
    w.e1AdapterMs = 3000;
    w.typeProbeMs = 200;
    w.alarmMs = 100;
    // Paid once for the frequency point and once for each unit: 10 ms with no units, 20 ms with
    // one, 40 ms with three.
    w.unitGapMs = 10;
    // Left out of a pass's seconds, so no expected floor includes it.
    w.passPauseMs = 5000;
    return w;
}

struct FloorEvent {
    std::int64_t ms;  // from the pass's start
    RequestFate fate;
};

std::vector<RequestEvent> At(const std::vector<FloorEvent>& events)
{
    std::vector<RequestEvent> out;
    for (const FloorEvent& e : events)
        out.push_back({kPassT0 + e.ms, e.fate});
    return out;
}

// Flaps stay empty, so whether a unit counts as silent has to follow from the fates of its
// requests.
UnitRecord FloorUnit(int kind, bool firstGeneration, const std::vector<FloorEvent>& probes,
                const std::vector<FloorEvent>& alarms = {}, const std::vector<FloorEvent>& types = {})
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
        // A unit whose requests were merely lost, with no answer in the pass, counts neither here
        // nor as silent, so the two need not add up to the number of units.
        int answering;
        int silent;
    };
    // A silent newer unit costs 300 + 300 for its probe and repeat and 10 + 10 in gaps, 0.620 s. A
    // repeat sent at 96'000 waits until 97'000, inside the pause, so only the first wait of 1000
    // is charged. Four lost probes and two lost alarm queries would come to 1.4 s, but a single
    // visit cannot cost that much, so 1.1 s is charged besides the gaps.
    const Case cases[] = {
        {"no units: the frequency point's gap", {}, 0.010, 0, 0},
        {"an answering unit costs its gap", {FloorUnit(0x4A, false, {{0, kOk}}, {{1, kOk}})}, 0.020, 1, 0},
        {"a silent unit: its probe and the repeat",
         {FloorUnit(0x4A, false, {{0, kSil}, {300, kSil}})}, 0.620, 0, 1},
        {"lost either way, the same wait", {FloorUnit(0x4A, false, {{0, kLostOut}, {300, kLostBack}}, {})}, 0.620, 0, 0},
        {"a probe the unit had no reply for", {FloorUnit(4, true, {{0, kNoReply}})}, 1.020, 0, 0},
        {"a lost alarm query", {FloorUnit(0x4A, false, {{0, kOk}}, {{5, kLostOut}})}, 0.120, 1, 0},
        {"a first-generation unit's probe and its deferred repeat",
         {FloorUnit(3, true, {{1000, kSil}, {10'000, kSil}})}, 2.020, 0, 1},
        {"the E1 adapter's own probe", {FloorUnit(kE1AdapterKind, false, {{0, kLostOut}, {3000, kOk}}, {{3001, kOk}})}, 3.020, 1, 0},
        {"the QPSK transmultiplexer's block", {FloorUnit(kQpskTransMuxKind, false, {{0, kLostOut}, {200, kLostOut}})}, 0.420, 0, 0},
        {"an IP-QAM's status read after its answered probe",
         {FloorUnit(kIpQamStatusKind, false, {{0, kOk}, {1, kLostBack}}, {{201, kOk}})}, 0.220, 1, 0},
        {"an IP-QAM's repeat after its lost probe",
         {FloorUnit(kIpQamStatusKind, false, {{0, kLostOut}, {300, kOk}, {301, kOk}}, {{302, kOk}})}, 0.320, 1, 0},
        {"a lost kind probe", {FloorUnit(18, false, {{200, kOk}}, {{201, kOk}}, {{0, kLostOut}})}, 0.220, 1, 0},
        {"silent for part of the pass: answered, then silenced at its alarm query",
         {FloorUnit(0x4A, false, {{0, kOk}}, {{1, kSil}})}, 0.120, 0, 1},
        {"silent from before the pass to part of it: answers on its repeat",
         {FloorUnit(3, true, {{-9000, kSil}, {0, kSil}, {9000, kOk}}, {{9001, kOk}})}, 1.020, 0, 1},
        {"silenced after its visit: the next pass pays",
         {FloorUnit(0x4A, false, {{0, kOk}, {kNext + 10, kSil}, {kNext + 310, kSil}}, {{1, kOk}})}, 0.020, 1, 0},
        {"a deferred repeat in the pause waits inside it",
         {FloorUnit(3, true, {{80'000, kLostOut}, {kNext - 4000, kLostOut}})}, 1.020, 0, 0},
        {"an encoder asked where no unit listens waits out its probe", {FloorUnit(1, true, {})}, 1.020, 0, 0},
        {"a unit's page asking while it is on screen costs no more than a visit can",
         {FloorUnit(0x4A, false, {{0, kLostOut}, {300, kLostOut}, {30'000, kLostOut}, {40'000, kLostOut}},
                    {{50'000, kLostOut}, {60'000, kLostOut}})},
         0.300 + 0.300 + 0.200 + 0.200 + 0.100 + 0.020, 0, 0},
        {"units add up",
         {FloorUnit(0x4A, false, {{0, kSil}, {300, kSil}}), FloorUnit(3, true, {{600, kLostOut}}), FloorUnit(0x4A, false, {{1600, kOk}}, {{1601, kOk}})},
         0.600 + 1.000 + 0.040, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoakRecord record;
        record.units = c.units;
        // The end is the next pass's first probe; requests from there on belong to that pass, as
        // in the case of a unit silenced after its visit.
        const PassFloor f = MeasurePassFloor(record, kPassT0, kPassT0 + kNext, RoundWaits());
        // The floor is a sum of fractions of a second, so it is compared with a tiny tolerance and
        // not for equality.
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
    // RecordPasses does not read this: the units left after the first two groups answer. It must
    // therefore bring the sum to kFloorUnits, as 10 + 120 + 270 does, or the count expected in the
    // report line would be wrong.
    int answering;
    double slowdown;  // the monitor's time against what the waits set
};

constexpr int kFloorUnits = 400;

// Records the passes as the emulator would see a monitor spending `slowdown`
// times every wait and gap; returns the passes measured from the record.
SoakPasses RecordPasses(const std::vector<PassMix>& mixes, const MonitorWaits& w, SoakRecord& record)
{
    // Replaces whatever the record held with units that have no events yet.
    record.units.assign(kFloorUnits, FloorUnit(0x4A, false, {}));
    std::int64_t now = kPassT0;
    std::vector<std::int64_t> firstUnitProbes;
    for (const PassMix& mix : mixes) {
        // Only waits and gaps are stretched. The pause further down is added as it is, so a
        // slowdown of 1.1 lengthens exactly the part that the floor covers.
        const auto spend = [&](int ms) { now += static_cast<std::int64_t>(std::llround(ms * mix.slowdown)); };
        spend(w.unitGapMs);  // the frequency point
        for (int i = 0; i < kFloorUnits; ++i) {
            UnitRecord& u = record.units[static_cast<std::size_t>(i)];
            // Only the first probe of the first unit is noted, before any repeat, as it marks the
            // start of the pass.
            if (i == 0)
                firstUnitProbes.push_back(now);
            // The groups follow one another by index: with 10 silent and 120 lost once, units 0 to
            // 9 are silent, 10 to 129 lose one probe, and 130 to 399 answer at once.
            if (i < mix.silent) {
                for (int k = 0; k < 2; ++k) {
                    u.probes.push_back({now, kSil});
                    spend(w.identityMs);
                }
            } else if (i < mix.silent + mix.lostOnce) {
                // The repeat goes out when the wait is over and is answered in no time, so the
                // unit costs one wait and still counts as answering.
                u.probes.push_back({now, kLostOut});
                spend(w.identityMs);
                u.probes.push_back({now, kOk});
                u.alarmQueries.push_back({now, kOk});
            } else {
                u.probes.push_back({now, kOk});
                u.alarmQueries.push_back({now, kOk});
            }
            spend(w.unitGapMs);
        }
        now += w.passPauseMs;
    }
    // A pass ends where the next begins, so without this extra start the last pass would not be
    // whole and would not be measured.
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
    // Each pass is held against its own floor and not against the others. That is why more silent
    // units do no harm, and why a monitor slowed by 10 % in all its passes still fails, though its
    // passes agree with each other. Up to 6 % over the floor is accepted here.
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
        // The same waits build the record and set the floors, so a slowdown of 1.0 lands on the
        // floor whatever their values are.
        const SoakPasses passes = RecordPasses(c.passes, WaitsOfTheMonitor(), record);
        // Stops the test if a pass was missed, because the floors and the lines are matched to the
        // passes by position.
        ASSERT_EQ(passes.seconds.size(), c.passes.size());
        const std::vector<PassFloor> floors = MeasurePassFloors(record, passes, WaitsOfTheMonitor());
        const SoakPassCheck check = JudgeSoakPasses(passes, floors);
        EXPECT_EQ(check.holds, c.holds) << check.text;
        const std::vector<std::string> lines = PassFloorLines(passes, floors);
        ASSERT_EQ(lines.size(), c.passes.size());
        // Where the second pass's time went.
        const PassMix& second = c.passes[1];
        // Units that lost one probe answered the repeat and count as answering: the first case
        // must read 390 units answering, 10 silent.
        EXPECT_NE(lines[1].find(std::to_string(second.lostOnce + second.answering) + " units answering, " +
                                std::to_string(second.silent) + " silent"),
                  std::string::npos)
            << lines[1];
    }
}
