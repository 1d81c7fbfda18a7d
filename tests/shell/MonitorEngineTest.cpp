// The monitor engine's rules and its probing: identities, second chances
// and the retry wait.
#include "MonitorEngineFixture.h"

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;
using namespace vek::test::monitor_engine;
using namespace std::chrono_literals;

TEST(MonitorRules, IdentityWordAdjustments)
{
    struct Case {
        int word;
        int type;
        bool match;
    };
    const Case cases[] = {
        {0x4A, 0x4A, true},    {0x4B, 0x4A, false},   {-1, 0x4A, false},
        {0x9000, 144, true},   {0x8600, 134, true},   {0x9100, 145, true},
        {0x0E00, 14, true},    {73, 14, true},        {86, 21, true},
        {0x4A00, 0x4A, false},  // only four types answer in the other byte order
        {73, 73, true},        {86, 86, true},        {0, 0x4A, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IdentityMatches(c.word, c.type), c.match) << c.word << " for " << c.type;
}

TEST(MonitorRules, StatusImagesOfTheIpQamModulator)
{
    const std::pair<int, int> images[] = {{1, 47}, {3, 50}, {5, 51}, {7, 49}, {0, 47}, {2, 47}, {6, 47}};
    for (const auto& [bits, image] : images)
        EXPECT_EQ(StatusImage(bits), image) << bits;
}

TEST_F(MonitorEngineTest, TreeOfFrequencyPointsSendsNothing)
{
    tree.addFreqPoint("474 MHz");
    tree.addFreqPoint("482 MHz");
    tree.addFreqPoint("490 MHz");
    sleeper.onSleep = [this](int ms) {
        if (ms == 5000)
            sleeper.stop = true;
    };
    Engine().Run();
    EXPECT_EQ(sleeper.Waits(), (std::vector<int>{10, 10, 10, 5000}));
    EXPECT_EQ(probes.requests.load(), 0);
    EXPECT_TRUE(sink.reports.empty());
    EXPECT_TRUE(sink.events.empty());
}

TEST_F(MonitorEngineTest, IdentityUnitEdgesAreReportedOnce)
{
    UnitProfile profile = HeadEndUnit::Newer(0x4A);
    HeadEndUnit unit(profile);
    const DevNodeId id = AddUnit(unit, 0x4A);
    EXPECT_EQ(ImageOf(id), kImageOffline);

    EXPECT_EQ(Pass(), Texts{"Online"});
    EXPECT_EQ(sink.reports[0], (MonitorReport{0, unit.ip(), 0x4A, "Online"}));
    EXPECT_EQ(ImageOf(id), kImageOnline);
    EXPECT_TRUE(online.IsOnline(unit.ip(), 0x4A));
    EXPECT_EQ(sink.Count("activate"), 1);
    EXPECT_EQ(sink.Count("follow"), 1);

    unit.device().clearReceived();
    EXPECT_EQ(Pass(), Texts{});
    EXPECT_EQ(sink.Count("activate"), 1) << "only on the edge";
    EXPECT_EQ(sink.Count("follow"), 2) << "on every pass while online";
    EXPECT_EQ(CountRequests(unit.device(), kAlarmQuery), 1u) << "alarms asked on every pass";

    // It stops answering: asked again at once, then reported offline.
    unit.SetSilent(true);
    unit.device().clearReceived();
    EXPECT_EQ(Pass(), Texts{"Offline"});
    EXPECT_EQ(CountRequests(unit.device(), kIdentity), 2u);
    EXPECT_EQ(CountRequests(unit.device(), kAlarmQuery), 0u);
    EXPECT_EQ(ImageOf(id), kImageOffline);
    EXPECT_FALSE(online.IsOnline(unit.ip(), 0x4A));

    unit.device().clearReceived();
    EXPECT_EQ(Pass(), Texts{});
    EXPECT_EQ(CountRequests(unit.device(), kIdentity), 1u) << "no second query for an offline unit";

    unit.SetSilent(false);
    EXPECT_EQ(Pass(), Texts{"Online"});
    EXPECT_EQ(sink.Count("activate"), 2);
    const std::vector<int> waits = sleeper.Waits();
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 9000), 0) << "identity units are asked again at once";
}

TEST_F(MonitorEngineTest, IdentityUnitAnsweringTheSecondQueryStaysOnline)
{
    HeadEndUnit unit(HeadEndUnit::Newer(0x86));
    AddUnit(unit, 0x86);
    EXPECT_EQ(Pass(), Texts{"Online"});
    unit.device().silentTo(kIdentity, 1);  // one lost reply
    unit.device().clearReceived();
    EXPECT_EQ(Pass(), Texts{});
    EXPECT_EQ(CountRequests(unit.device(), kIdentity), 2u);
    EXPECT_TRUE(online.IsOnline(unit.ip(), 0x86));
}

// Holds back every identity reply past the identity query's 300 ms wait.
class LateIdentity : public RequestJudge {
public:
    explicit LateIdentity(std::chrono::milliseconds late) : late_(late) {}
    RequestFate Judge(const Bytes&, bool silent) override
    {
        return silent ? RequestFate::Silenced : RequestFate::Answered;
    }
    void Deliver(const Bytes& request, std::vector<FakeDevice::Reply>& replies) override
    {
        if (StartsWith(request, kIdentity))
            for (FakeDevice::Reply& r : replies)
                r.delay = late_;
    }

private:
    std::chrono::milliseconds late_;
};

// A unit judged by its identity that was online and answers every query
// after its wait: the answer to the first query comes while the second
// waits, and counts as much as an answer to the second, as a first-generation
// unit's late answer does. Answers in time: online, as before.
TEST_F(MonitorEngineTest, IdentityUnitAnsweringEveryQueryLateStaysOnline)
{
    struct Case {
        const char* what;
        std::chrono::milliseconds late;
    };
    const Case cases[] = {
        {"answers in time", std::chrono::milliseconds(0)},
        {"answers every query 150 ms after its wait", std::chrono::milliseconds(450)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadEndUnit unit(HeadEndUnit::Newer(0x4A));
        AddUnit(unit, 0x4A);
        ASSERT_TRUE(Engine().RunPass());
        ASSERT_TRUE(online.IsOnline(unit.ip(), unit.port(), 0x4A));
        LateIdentity wire(c.late);
        unit.SetJudge(&wire);
        const std::size_t reports = sink.reports.size();
        ASSERT_TRUE(Engine().RunPass());
        EXPECT_TRUE(online.IsOnline(unit.ip(), unit.port(), 0x4A));
        EXPECT_EQ(sink.reports.size(), reports) << "no Offline";
        unit.SetJudge(nullptr);
        tree.remove(freqPoint);
        freqPoint = kNoDevNode;
    }
}

TEST_F(MonitorEngineTest, FirstGenerationUnitGetsItsSecondChanceAfterTheWait)
{
    HeadEndUnit unit(HeadEndUnit::FirstGeneration(3));
    const Bytes probe = HeadEndUnit::ProbeOf(3);
    const DevNodeId id = AddUnit(unit, 3);

    // Never online: one probe, no second chance.
    unit.SetSilent(true);
    EXPECT_EQ(Pass(), Texts{});
    EXPECT_EQ(CountRequests(unit.device(), probe), 1u);
    EXPECT_EQ(Engine().PendingRetries(), 0u);

    unit.SetSilent(false);
    EXPECT_EQ(Pass(), Texts{"Online"});
    EXPECT_EQ(ImageOf(id), kImageOnline);
    EXPECT_TRUE(online.IsOnline(unit.ip(), 3));
    EXPECT_EQ(sink.Count("activate"), 0) << "first-generation units activate no frame";

    // Silent, but back before the second probe: it stays online.
    unit.SetSilent(true);
    unit.device().clearReceived();
    EXPECT_EQ(Pass(), Texts{});
    EXPECT_EQ(Engine().PendingRetries(), 1u);
    unit.SetSilent(false);
    for (int i = 0; i < 3 && Engine().PendingRetries() > 0; ++i) {
        EXPECT_TRUE(Engine().PauseAfterPass());
        if (Engine().PendingRetries() > 0) {
            EXPECT_EQ(Pass(), Texts{}) << "a unit waiting for its second probe is not probed again";
        }
    }
    EXPECT_EQ(Engine().PendingRetries(), 0u);
    EXPECT_EQ(CountRequests(unit.device(), probe), 2u);
    EXPECT_TRUE(online.IsOnline(unit.ip(), 3));
    EXPECT_EQ(ImageOf(id), kImageOnline);

    // Silent through the wait: offline after the second probe, 9 s after the first.
    unit.SetSilent(true);
    unit.device().clearReceived();
    sleeper.ClearWaits();
    EXPECT_EQ(Pass(), Texts{});
    // The second probe may go out in a pass or in the pause after it; the count
    // is taken when it has been judged, before a later pass asks again.
    for (int i = 0; i < 3 && Engine().PendingRetries() > 0; ++i) {
        ASSERT_TRUE(Engine().PauseAfterPass());
        if (Engine().PendingRetries() > 0)
            Pass();
    }
    EXPECT_EQ(Engine().PendingRetries(), 0u);
    EXPECT_EQ(sink.Texts().back(), "Offline");
    EXPECT_EQ(CountRequests(unit.device(), probe), 2u);
    EXPECT_EQ(ImageOf(id), kImageOffline);
    for (int ms : sleeper.Waits())
        EXPECT_LE(ms, timings.passPauseMs) << "no wait of its own for the second probe";
}

// A unit that was online and misses its probe's wait is asked again on the
// probe's own socket: an answer to the first probe that comes meanwhile
// counts as much as an answer to the second.
TEST(MonitorSecondChance, AnAnswerToEitherProbeKeepsTheUnitOnline)
{
    struct Case {
        const char* what;
        bool answersFirstLate;  // after its wait, before the second probe's wait ends
        bool answersSecond;
        int passes;  // after the pass that saw it online
        bool online;
    };
    const Case cases[] = {
        {"answers neither probe", false, false, 1, false},
        {"answers only the second probe", false, true, 2, true},
        {"answers every first probe late, pass after pass", true, false, 3, true},
    };
    const Bytes probe = HeadEndUnit::ProbeOf(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadEndUnit unit(HeadEndUnit::FirstGeneration(3));
        DeviceTreeModel tree;
        TDevMange online;
        TDevWarringMange alarms;
        MonitorTimeouts timeouts = ProbeTimeouts();
        timeouts.firstGenerationMs = 250;
        timeouts.alarmMs = 50;
        SpyProbes probes(timeouts);
        RecordingSink sink;
        ScriptedSleeper sleeper;
        const DevNodeId id = tree.addUnit(tree.addFreqPoint("f"), 3, "qam", unit.ip(), unit.port()).id;
        MonitorEngine engine(tree, online, alarms, probes, sink, sleeper, MonitorTimings{});
        ASSERT_TRUE(engine.RunPass());
        ASSERT_TRUE(online.IsOnline(unit.ip(), unit.port(), 3));

        unit.SetSilent(true);
        std::size_t answered = unit.device().received().size();
        // Each probe still unanswered is answered during the monitor's next wait,
        // when the probe's own wait has ended.
        sleeper.onSleep = [&](int) {
            if (!c.answersFirstLate)
                return;
            const std::vector<FakeDevice::Received> got = unit.device().received();
            for (; answered < got.size(); ++answered)
                if (StartsWith(got[answered].bytes, probe))
                    unit.device().sendTo(got[answered], probe);
        };
        for (int pass = 0; pass < c.passes; ++pass) {
            ASSERT_TRUE(engine.RunPass());
            ASSERT_EQ(engine.PendingRetries(), 1u) << "pass " << pass;
            // The unit wakes for the second probe only.
            if (c.answersSecond)
                unit.SetSilent(false);
            for (int i = 0; i < 3 && engine.PendingRetries() > 0; ++i)
                ASSERT_TRUE(engine.PauseAfterPass());
            ASSERT_EQ(engine.PendingRetries(), 0u);
            EXPECT_EQ(online.IsOnline(unit.ip(), unit.port(), 3), c.online) << "pass " << pass;
            if (c.answersSecond)
                unit.SetSilent(true);
        }
        EXPECT_EQ(sink.Texts(), c.online ? Texts{"Online"} : (Texts{"Online", "Offline"}));
        EXPECT_EQ(tree.node(id)->image, c.online ? kImageOnline : kImageOffline);
    }
}

TEST_F(MonitorEngineTest, StopDuringTheRetryWaitJudgesNothing)
{
    HeadEndUnit unit(HeadEndUnit::FirstGeneration(5));
    AddUnit(unit, 5);
    EXPECT_EQ(Pass(), Texts{"Online"});
    unit.SetSilent(true);
    EXPECT_EQ(Pass(), Texts{});
    sleeper.stop = true;
    EXPECT_FALSE(Engine().PauseAfterPass());
    EXPECT_EQ(sink.Texts(), Texts{"Online"});
    EXPECT_TRUE(online.IsOnline(unit.ip(), 5));
}
