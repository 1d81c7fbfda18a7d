// The soak run's machinery in the emulator: per-unit seeded loss, the record
// of probes and alarm queries, and the flapping units.
#include "support/HeadEndEmulator.h"
#include "support/TestWaits.h"
#include "support/soak/SoakRecord.h"
#include "support/soak/UnitFaults.h"

#include "core/CommonCommands.h"
#include "core/DeviceIdentity.h"
#include "shell/tree/DeviceProbe.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vek;
using namespace vek::test;

namespace {

// For a unit that is not of the first generation, the first of these is recorded as a probe and
// the second as an alarm query. The version query lands in neither list and serves as the request
// the record must leave out.
const Bytes kIdentityProbe{0x47, 0x0F};
const Bytes kSoakAlarmQuery{0x47, 0x95};
const Bytes kVersionQuery{0x47, 0x97};

// Judge moves the unit's random sequence on with each call, so the result depends on what was
// judged before. Two objects can be compared only if both start from the same position.
std::vector<RequestFate> Fates(UnitFaults& faults, int n)
{
    std::vector<RequestFate> out;
    for (int i = 0; i < n; ++i)
        out.push_back(faults.Judge(kIdentityProbe, false));
    return out;
}

// A clock the test moves by hand.
struct ManualWallClock {
    std::int64_t ms = 1'000'000;
    // The returned function points back at this object, so the clock must outlive every UnitFaults
    // that holds it and must not be moved or copied in the meantime.
    UnitFaults::WallClock Fn()
    {
        return [this] { return ms; };
    }
};

}  // namespace

TEST(SoakEmulator, LossIsReproducibleForASeedAndNearItsProbability)
{
    // The arguments are the kind, whether it is first generation, the loss probability, the seed
    // and the unit's index. The last two objects differ from the first in the seed alone and in
    // the index alone, so each must change the sequence by itself.
    UnitFaults a(0x90, false, 0.3, 7, 3);
    UnitFaults again(0x90, false, 0.3, 7, 3);
    UnitFaults otherSeed(0x90, false, 0.3, 8, 3);
    UnitFaults otherUnit(0x90, false, 0.3, 7, 4);
    const auto fates = Fates(a, 4000);
    EXPECT_EQ(fates, Fates(again, 4000));
    EXPECT_NE(fates, Fates(otherSeed, 4000));
    EXPECT_NE(fates, Fates(otherUnit, 4000));

    int requestLost = 0, replyLost = 0;
    for (RequestFate f : fates) {
        requestLost += f == RequestFate::RequestLost;
        replyLost += f == RequestFate::ReplyLost;
    }
    // Of 4000 requests about 1200 should be lost, and 1080 to 1320 are accepted. The seed is
    // fixed, so the outcome is the same on every run.
    EXPECT_NEAR((requestLost + replyLost) / 4000.0, 0.3, 0.03);
    // Losses must go both ways: with about 1200 in all, each direction needs more than a third.
    EXPECT_GT(requestLost, 400);
    EXPECT_GT(replyLost, 400);
}

TEST(SoakEmulator, NoLossAnswersEverythingAndFullLossNothing)
{
    UnitFaults none(0x90, false, 0.0, 1, 0);
    UnitFaults all(0x90, false, 1.0, 1, 0);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(none.Judge(kIdentityProbe, false), RequestFate::Answered);
        // Full loss may take the request or the reply, so only an answer is ruled out.
        EXPECT_NE(all.Judge(kIdentityProbe, false), RequestFate::Answered);
    }
}

TEST(SoakEmulator, SilenceDoesNotShiftTheLossesThatFollow)
{
    UnitFaults quiet(0x90, false, 0.3, 5, 1);
    UnitFaults plain(0x90, false, 0.3, 5, 1);
    for (int i = 0; i < 10; ++i) {
        // A silenced request must still use up its random draw. After ten requests both objects
        // then stand at the same place, and the next 500 fates agree; if silence skipped the draw,
        // each flap would change all later losses of the unit.
        EXPECT_EQ(quiet.Judge(kIdentityProbe, true), RequestFate::Silenced);
        plain.Judge(kIdentityProbe, false);
    }
    EXPECT_EQ(Fates(quiet, 500), Fates(plain, 500));
}

TEST(SoakEmulator, RecordKeepsProbesAlarmQueriesAndKindProbesOfTheUnitsKind)
{
    ManualWallClock clock;
    UnitFaults identity(0x90, false, 0.0, 1, 0, clock.Fn());
    identity.Judge(kIdentityProbe, false);
    identity.Judge(kVersionQuery, false);
    clock.ms += 10;
    // Asked while silent, the query is still recorded, with its own fate and the time 1'000'010.
    identity.Judge(kSoakAlarmQuery, true);
    identity.Judge(HeadEndUnit::ProbeOf(3), false);  // not this unit's probe
    clock.ms += 10;
    identity.Judge({0x47, 0x53, 0x03}, true);  // the kind probe of the modulators' kin
    identity.Judge({0x47, 0x43, 0x01}, false);  // and of the multiplexers'

    // For this unit the roles are swapped: its own kind's probe counts and the identity probe does
    // not, which leaves one probe of the two.
    UnitFaults firstGeneration(3, true, 0.0, 1, 1, clock.Fn());
    firstGeneration.Judge(HeadEndUnit::ProbeOf(3), false);
    firstGeneration.Judge(kIdentityProbe, false);

    const UnitRecord r = identity.Record("127.0.1.1", {5, 7});
    ASSERT_EQ(r.probes.size(), 1u);
    EXPECT_EQ(r.probes[0].ms, 1'000'000);
    EXPECT_TRUE(r.probes[0].Answered());
    ASSERT_EQ(r.alarmQueries.size(), 1u);
    EXPECT_EQ(r.alarmQueries[0].fate, RequestFate::Silenced);
    EXPECT_EQ(r.alarmQueries[0].ms, 1'000'010);
    ASSERT_EQ(r.typeProbes.size(), 2u);
    EXPECT_EQ(r.typeProbes[0].fate, RequestFate::Silenced);
    // Two steps of 10 ms after the start. Both kind probes are kept, whichever kin they ask for,
    // and whether or not the unit was silent.
    EXPECT_EQ(r.typeProbes[1].ms, 1'000'020);
    EXPECT_EQ(firstGeneration.Record("127.0.1.2", {}).probes.size(), 1u);
}

TEST(SoakEmulator, LostRequestsReachNoReplyOnTheNetwork)
{
    // Declared before the unit, which keeps a pointer to it, so that it is destroyed after the
    // unit.
    UnitFaults faults(0x4A, false, 1.0, 1, 0);
    HeadEndUnit unit(HeadEndUnit::Newer(0x4A));
    unit.SetJudge(&faults);
    int type = -1;
    EXPECT_FALSE(QueryDeviceTypeOfIp(unit.ip(), unit.port(), type, 50));  // short: nothing comes
    // Without a judge the unit answers again, which shows that the timeout above came from the
    // loss and not from the socket. The second query also leaves no trace in the record, hence the
    // single probe below.
    unit.SetJudge(nullptr);
    EXPECT_TRUE(QueryDeviceTypeOfIp(unit.ip(), unit.port(), type, kAnsweredWaitMs));
    EXPECT_EQ(faults.Record(unit.ip(), {}).probes.size(), 1u);
}

TEST(SoakEmulator, ARequestTheUnitHasNoReplyForIsRecordedUnanswered)
{
    // With a loss of zero no request or reply goes missing, so NoReply can only mean that the unit
    // had nothing to send.
    UnitFaults faults(0x4A, false, 0.0, 1, 0);
    HeadEndUnit unit(HeadEndUnit::Newer(0x4A));
    unit.SetJudge(&faults);
    // A newer unit of another kin has no reply to the modulators' kind probe.
    EXPECT_EQ(ProbeDevType(unit.ip(), unit.port(), 18, 50), 18);
    int type = -1;
    EXPECT_TRUE(QueryDeviceTypeOfIp(unit.ip(), unit.port(), type, kAnsweredWaitMs));
    const UnitRecord r = faults.Record(unit.ip(), {});
    ASSERT_EQ(r.typeProbes.size(), 1u);
    EXPECT_EQ(r.typeProbes[0].fate, RequestFate::NoReply);
    EXPECT_FALSE(r.typeProbes[0].Answered());
    ASSERT_EQ(r.probes.size(), 1u);
    EXPECT_TRUE(r.probes[0].Answered());
}

TEST(SoakRecordText, RoundTripsAndRefusesBrokenLines)
{
    SoakRecord record;
    // The two units cover what the text has to carry between them: alarms and none, a silence
    // still open (end 0) and a closed one, both generations, and all five fates.
    record.units.push_back({"127.0.1.1", 144, false, {5, 7}, {{100, RequestFate::Answered}, {200, RequestFate::ReplyLost}},
                            {{150, RequestFate::RequestLost}}, {{300, 0}}, {}});
    record.units.push_back({"127.0.1.2", 3, true, {}, {{400, RequestFate::Silenced}}, {}, {{350, 450}},
                            {{420, RequestFate::NoReply}}});
    SoakRecord back;
    ASSERT_TRUE(ParseSoakRecord(SoakRecordText(record), back));
    ASSERT_EQ(back.units.size(), 2u);
    EXPECT_EQ(back.units[0].alarms, (std::vector<std::uint16_t>{5, 7}));
    EXPECT_EQ(back.units[0].probes.size(), 2u);
    EXPECT_EQ(back.units[0].probes[1].fate, RequestFate::ReplyLost);
    EXPECT_EQ(back.units[1].flaps[0].endMs, 450);
    ASSERT_EQ(back.units[1].typeProbes.size(), 1u);
    EXPECT_EQ(back.units[1].typeProbes[0].fate, RequestFate::NoReply);
    EXPECT_TRUE(back.units[1].firstGeneration);

    // In turn: a probe before any unit, a probe for unit 1 when only unit 0 exists, an unknown
    // fate letter, a kind probe without its fate, a first unit not numbered 0, and an alarm code
    // above the 65535 that 16 bits hold.
    for (const char* broken : {"probe 0 100 A\n", "unit 0 127.0.1.1 144 0\nprobe 1 100 A\n",
                               "unit 0 127.0.1.1 144 0\nprobe 0 100 X\n",
                               "unit 0 127.0.1.1 144 0\ntype 0 100\n", "unit 1 127.0.1.1 144 0\n",
                               "unit 0 127.0.1.1 144 0 70000\n"})
        EXPECT_FALSE(ParseSoakRecord(broken, back)) << broken;
}

class UnitFlapperTest : public ::testing::Test {
protected:
    UnitFlapperTest()
    {
        // Units 0 and 1 are newer ones and unit 2 is of the first generation, whose probe and
        // repeat spacing differ. The targets are raw pointers into the two lists; the objects are
        // held by unique_ptr, so they stay put while the lists grow.
        for (int i = 0; i < 3; ++i) {
            units.push_back(std::make_unique<HeadEndUnit>(i == 2 ? HeadEndUnit::FirstGeneration(3)
                                                                 : HeadEndUnit::Newer(0x90)));
            faults.push_back(std::make_unique<UnitFaults>(units.back()->kind(), i == 2, 0.0, 1, i, clock.Fn()));
            targets.push_back({units.back().get(), faults.back().get()});
        }
    }

    // Gives the lowest silent index, or -1 when no unit is silent.
    int SilentIndex() const
    {
        for (std::size_t i = 0; i < units.size(); ++i)
            if (units[i]->IsSilent())
                return static_cast<int>(i);
        return -1;
    }

    // Moves the clock first, then lets the unit's faults judge its probe directly, with no network
    // involved. The unit's present silence is passed along, so the fate follows what the flapper
    // has just done.
    void Probe(int i, std::int64_t afterMs)
    {
        clock.ms += afterMs;
        const Bytes probe = i == 2 ? HeadEndUnit::ProbeOf(3) : kIdentityProbe;
        faults[static_cast<std::size_t>(i)]->Judge(probe, units[static_cast<std::size_t>(i)]->IsSilent());
    }

    // Declared first and so destroyed last, because the faults keep a function that reads it.
    ManualWallClock clock;
    std::vector<std::unique_ptr<HeadEndUnit>> units;
    std::vector<std::unique_ptr<UnitFaults>> faults;
    std::vector<UnitFlapper::Target> targets;
};

TEST_F(UnitFlapperTest, SilencesOneUnitEveryPeriodAndRestoresItAfterProbeAndRepeat)
{
    UnitFlapper flapper(targets, 20, 9);
    // The first Tick only starts the period. After 19 s nothing is silent yet, and one second
    // later a unit is.
    flapper.Tick(clock.ms);
    clock.ms += 19'000;
    flapper.Tick(clock.ms);
    EXPECT_EQ(SilentIndex(), -1);
    clock.ms += 1'000;
    flapper.Tick(clock.ms);
    const int silent = SilentIndex();
    // The value is used as an index below, so the test has to stop here at -1.
    ASSERT_GE(silent, 0);

    // One missed probe is not enough; the repeat (at once, or 9 s later for
    // the first generation) is.
    Probe(silent, 100);
    flapper.Tick(clock.ms);
    EXPECT_EQ(SilentIndex(), silent);
    Probe(silent, silent == 2 ? 9'000 : 300);
    // The unit comes back at a Tick, not at the probe itself, so the recorded end of the silence
    // is this Tick's time.
    flapper.Tick(clock.ms);
    EXPECT_FALSE(units[static_cast<std::size_t>(silent)]->IsSilent());

    const UnitRecord r = faults[static_cast<std::size_t>(silent)]->Record("ip", {});
    ASSERT_EQ(r.flaps.size(), 1u);
    EXPECT_EQ(r.flaps[0].endMs, clock.ms);
    EXPECT_EQ(r.probes.size(), 2u);
    EXPECT_EQ(r.probes[1].fate, RequestFate::Silenced);
}

TEST_F(UnitFlapperTest, ProbesAPassApartNeedAThirdBeforeTheUnitAnswersAgain)
{
    UnitFlapper flapper(targets, 20, 9);
    flapper.Tick(clock.ms);
    clock.ms += 20'000;
    flapper.Tick(clock.ms);
    const int silent = SilentIndex();
    ASSERT_GE(silent, 0);
    Probe(silent, 100);
    Probe(silent, 60'000);  // the next pass: the unit was offline, no repeat came
    flapper.Tick(clock.ms);
    EXPECT_EQ(SilentIndex(), silent);
    // The second probe came 60 s after the first, too late to be its repeat, so it did not end the
    // silence. The third one does, whatever the spacing.
    Probe(silent, 60'000);
    flapper.Tick(clock.ms);
    EXPECT_FALSE(units[static_cast<std::size_t>(silent)]->IsSilent());
}

TEST_F(UnitFlapperTest, TheSeedChoosesTheUnits)
{
    const auto chosen = [this](std::uint64_t seed) {
        // Each call starts a fresh flapper, but the shared clock runs on. Equal orders for equal
        // seeds therefore also show that the choice does not depend on the time of day.
        UnitFlapper flapper(targets, 1, seed);
        std::vector<int> order;
        flapper.Tick(clock.ms);
        for (int k = 0; k < 6; ++k) {
            clock.ms += 1000;
            flapper.Tick(clock.ms);
            order.push_back(SilentIndex());
            // No probes arrive here to end a silence, so the units are released by hand. Otherwise
            // SilentIndex could keep reporting an earlier choice.
            for (auto& u : units)
                u->SetSilent(false);
        }
        return order;
    };
    const std::vector<int> first = chosen(3);
    EXPECT_EQ(first, chosen(3));
    for (int index : first)
        EXPECT_GE(index, 0);
}
