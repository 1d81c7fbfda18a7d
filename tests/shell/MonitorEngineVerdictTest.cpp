// The monitor engine's verdicts: each lands only on the node it was asked
// of, silent units go offline without stalling a pass, and every emulated
// kind answers the probe of its kind.
#include "MonitorEngineFixture.h"

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;
using namespace vek::test::monitor_engine;
using namespace std::chrono_literals;

namespace {

// Units that answer as told, without a network; a test edits the tree inside
// one probe, before the unit answers.
class ScriptedProbes : public MonitorProbes {
public:
    // The edit runs before the kind is returned, so the engine gets its answer about a node that
    // has already changed. With the default refineFrom of -1 the kinds used here pass through
    // unrefined.
    int RefineKind(const std::string&, int, int kind) override
    {
        During("type");
        return kind == refineFrom ? refineTo : kind;
    }
    // Opening decides nothing. The reply is made up inside Ask, so a change of silent or edit
    // between passes also reaches a probe that the engine has kept open for its second try.
    std::unique_ptr<FirstGenerationProbe> OpenFirstGenerationProbe(const std::string&, int,
                                                                   const std::vector<u8>& request) override
    {
        return std::make_unique<ProbeBy>([this, request] {
            During("first generation");
            if (silent)
                return std::vector<u8>{};
            std::vector<u8> reply = request;  // the probe echoed, long enough for every kind
            // Pads a short request with zeros to 8 bytes and leaves a longer one as it is. The
            // length matters because a teletext reply of 5 bytes is judged as no answer, while 6
            // bytes are enough.
            reply.resize(std::max<std::size_t>(reply.size(), 8), 0);
            return reply;
        });
    }
    std::unique_ptr<IdentityProbe> OpenIdentityProbe(const std::string&, int, IdentityQuery query) override
    {
        return std::make_unique<IdentityBy>([this, query] {
            // Only the type word is a judging query. Other queries return 0 before During is
            // reached, so they can neither use up the edit nor be silenced.
            if (query != IdentityQuery::TypeWord)
                return 0;
            During("identity");
            // -1 is the word of a unit that did not answer; IdentityMatches accepts it for no type
            // the rules test tries it on.
            return silent ? -1 : identity;
        });
    }
    // Bits of 1 map to image 47, the plain online image, so a status reading could not blur the
    // image comparison in the verdict test.
    std::optional<int> StatusBits(const std::string&, int) override { return 1; }
    // Without an alarm reply, the rows in the sink can only come from the online and offline
    // verdicts.
    bool QueryAlarms(const std::string&, int, AlarmReply&) override { return false; }
    void StartPing(const std::string&) override {}

    int refineFrom = -1;
    int refineTo = -1;
    int identity = -1;
    bool silent = false;
    std::string editIn;          // the probe the edit is made in
    std::function<void()> edit;  // made once

private:
    void During(const std::string& probe)
    {
        // The exchange empties edit before calling it, so a probe asked again does not repeat the
        // edit. The emptied member is also the test's evidence that the probe was reached.
        if (edit && probe == editIn)
            std::exchange(edit, nullptr)();
    }
};

}  // namespace

// The operator edits a unit's node while the monitor asks the unit. The
// verdict is about the unit as it was asked: it lands (row, image, registry,
// page, refined kind) only on a node that still stands at that address, port
// and kind; a rename changes none of them.
TEST(MonitorVerdict, LandsOnlyOnTheNodeAsItWasAsked)
{
    struct Stage {
        const char* what;
        int kind;             // the node's kind when the pass begins
        int judgedAs;         // the kind the unit is judged and registered as
        const char* editIn;   // the probe the edit is made in
        bool secondProbe;     // online before, then silent: the edit comes in its second probe
        const char* verdict;  // what lands on an unchanged node
    };
    // Only the first stage has a kind that the scripted probes refine: node kind 2 is judged as
    // 12. In the other stages the kind asked and the kind judged are the same.
    const Stage stages[] = {
        {"type probe", 2, 12, "type", false, "Online"},
        {"identity query", 0x4A, 0x4A, "identity", false, "Online"},
        {"first-generation probe", 3, 3, "first generation", false, "Online"},
        {"second probe of a unit that fell silent", 3, 3, "first generation", true, "Offline"},
    };
    // Differs from each stage's kind and judgedAs, so the kind edit is a real change in every
    // stage.
    constexpr int kOperatorsKind = 5;
    struct Edit {
        const char* what;
        bool lands;
        std::function<void(DeviceTreeModel&, const DevNodeView&)> make;
    };
    // Each edit changes one field and hands the others back as they stand. The rename is the
    // control: it shows that the verdict of each stage can land at all, without which the four
    // rows that expect nothing would prove little.
    const Edit edits[] = {
        {"rename", true,
         [](DeviceTreeModel& t, const DevNodeView& n) {
             t.editUnit(n.id, n.record.kind, "renamed", n.record.ip, n.record.port);
         }},
        {"address", false,
         [](DeviceTreeModel& t, const DevNodeView& n) {
             t.editUnit(n.id, n.record.kind, n.record.name, "127.0.0.250", n.record.port);
         }},
        {"port", false,
         [](DeviceTreeModel& t, const DevNodeView& n) {
             t.editUnit(n.id, n.record.kind, n.record.name, n.record.ip, n.record.port + 1);
         }},
        {"kind", false,
         [](DeviceTreeModel& t, const DevNodeView& n) {
             t.editUnit(n.id, kOperatorsKind, n.record.name, n.record.ip, n.record.port);
         }},
        {"delete", false, [](DeviceTreeModel& t, const DevNodeView& n) { t.remove(n.id); }},
    };
    const std::string ip = "127.0.0.40";
    constexpr int kPort = 5000;
    for (const Stage& stage : stages) {
        // Tree, registry, sink and engine are new for each pair of stage and edit, so no online
        // state or pending retry carries over into the next pair.
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(edit.what) + " during the " + stage.what);
            DeviceTreeModel tree;
            TDevMange online;
            TDevWarringMange alarms;
            RecordingSink sink;
            ScriptedSleeper sleeper;
            ScriptedProbes probes;
            probes.refineFrom = 2;
            probes.refineTo = 12;
            probes.identity = stage.judgedAs;
            MonitorEngine engine(tree, online, alarms, probes, sink, sleeper);
            const DevNodeId id =
                tree.addUnit(tree.addFreqPoint("474 MHz"), static_cast<std::uint8_t>(stage.kind), "unit", ip, kPort)
                    .id;
            // Only a unit that was online gets a second probe, so one pass brings it online and a
            // silent pass queues the retry. This has to happen before the edit is installed, or
            // the edit would be used up in one of these earlier probes.
            if (stage.secondProbe) {
                ASSERT_TRUE(engine.RunPass());
                ASSERT_TRUE(online.IsOnline(ip, kPort, stage.judgedAs));
                probes.silent = true;
                ASSERT_TRUE(engine.RunPass());
                ASSERT_EQ(engine.PendingRetries(), 1u);
            }
            // Taken after the preparation, so the comparisons below see only what the edited probe
            // causes. In the second-probe stage onlineBefore is true, in the others false.
            const int imageBefore = tree.node(id)->image;
            const bool onlineBefore = online.IsOnline(ip, kPort, stage.judgedAs);
            const std::size_t reportsBefore = sink.reports.size();
            const std::size_t eventsBefore = sink.events.size();
            probes.editIn = stage.editIn;
            // The node is looked up when the edit runs, not here, so the edit works on the record
            // as it stands in the middle of the probe.
            probes.edit = [&tree, &edit, id] { edit.make(tree, *tree.node(id)); };

            if (stage.secondProbe) {
                // The second probe may go out in a pause or in a pass, so both are run in turn.
                // The limit of three rounds turns a retry that is never judged into a failed
                // assertion instead of an endless loop.
                for (int i = 0; i < 3 && engine.PendingRetries() > 0; ++i) {
                    ASSERT_TRUE(engine.PauseAfterPass());
                    if (engine.PendingRetries() > 0) {
                        ASSERT_TRUE(engine.RunPass());
                    }
                }
                ASSERT_EQ(engine.PendingRetries(), 0u);
            } else {
                ASSERT_TRUE(engine.RunPass());
            }
            // An empty std::function tests as false. If the probe had not been reached, the edits
            // that expect no effect would pass without having tested anything.
            ASSERT_FALSE(probes.edit) << "the edit was made inside the probe";

            Texts rows;
            for (std::size_t i = reportsBefore; i < sink.reports.size(); ++i)
                rows.push_back(sink.reports[i].text);
            const std::vector<std::string> events(sink.events.begin() + std::ptrdiff_t(eventsBefore),
                                                  sink.events.end());
            // Empty after the delete edit, which is why the node is checked before use further
            // down.
            const std::optional<DevNodeView> node = tree.node(id);
            if (edit.lands) {
                const bool judgedOnline = std::string(stage.verdict) == "Online";
                EXPECT_EQ(rows, Texts{stage.verdict});
                EXPECT_EQ(online.IsOnline(ip, kPort, stage.judgedAs), judgedOnline);
                EXPECT_EQ(node->image, judgedOnline ? kImageOnline : kImageOffline);
                // In the type probe stage the rename hands back kind 2, and the verdict then
                // writes 12 over it: a rename does not hold up the refinement.
                EXPECT_EQ(node->record.kind, stage.judgedAs);
                continue;
            }
            EXPECT_EQ(rows, Texts{});
            EXPECT_EQ(events, std::vector<std::string>{}) << "the shown page is neither followed nor woken";
            // Unchanged rather than offline: when the second probe of an edited unit stays silent,
            // the entry at the old address remains online, because the verdict is dropped as a
            // whole.
            EXPECT_EQ(online.IsOnline(ip, kPort, stage.judgedAs), onlineBefore);
            if (node) {
                EXPECT_EQ(node->image, imageBefore);
                // For an address or port edit in the type probe stage this expects 2, not 12: the
                // refined kind is dropped along with the rest of the verdict.
                EXPECT_EQ(node->record.kind, std::string(edit.what) == "kind" ? kOperatorsKind : stage.kind)
                    << "the operator's kind stays";
            }
        }
    }
}

namespace {

// First-generation units without a network: each silent unit costs the
// probe's receive timeout on the monitor's clock.
class EmulatedFirstGeneration : public MonitorProbes {
public:
    // The clock is kept by reference and has to outlive this object; it must be the same sleeper
    // the engine waits on, or timeouts and pauses would not add up on one time line.
    EmulatedFirstGeneration(ScriptedSleeper& clock, int timeoutMs) : clock_(clock), timeoutMs_(timeoutMs) {}

    int RefineKind(const std::string&, int, int kind) override { return kind; }
    std::unique_ptr<FirstGenerationProbe> OpenFirstGenerationProbe(const std::string& ip, int,
                                                                   const std::vector<u8>& request) override
    {
        return std::make_unique<ProbeBy>([this, ip, request] {
            ++probes[ip];
            if (silent.contains(ip)) {
                // Noted before the timeout is added, so the gap between two misses runs from one
                // probe's start to the next one's start and includes the first timeout.
                missedAt[ip].push_back(clock_.Now());
                clock_.Advance(timeoutMs_);
                return std::vector<u8>{};
            }
            return request;  // the unit echoes its probe
        });
    }
    std::unique_ptr<IdentityProbe> OpenIdentityProbe(const std::string&, int, IdentityQuery query) override
    {
        return std::make_unique<IdentityBy>([query] { return query == IdentityQuery::TypeWord ? -1 : 0; });
    }
    std::optional<int> StatusBits(const std::string&, int) override { return 0; }
    bool QueryAlarms(const std::string&, int, AlarmReply&) override { return false; }
    void StartPing(const std::string&) override {}

    // Looked up at each Ask, so a test can silence units between two passes of the same engine.
    std::set<std::string> silent;
    std::map<std::string, int> probes;
    std::map<std::string, std::vector<std::chrono::steady_clock::time_point>> missedAt;

private:
    ScriptedSleeper& clock_;
    int timeoutMs_;
};

}  // namespace

// Time here is the sleeper's clock, moved by the monitor's waits and by the timeouts of silent
// units. The test can therefore measure how long a pass would take for 200 units without spending
// that time.
TEST(MonitorMassFailure, SilentUnitsAreMarkedOfflineWithinTwoPassesWithoutStallingThePass)
{
    constexpr int kUnits = 200;
    constexpr int kTimeoutMs = 1000;
    DeviceTreeModel tree;
    TDevMange online;
    TDevWarringMange alarms;
    RecordingSink sink;
    ScriptedSleeper sleeper;
    EmulatedFirstGeneration probes(sleeper, kTimeoutMs);
    MonitorEngine engine(tree, online, alarms, probes, sink, sleeper, MonitorTimings{});

    const DevNodeId point = tree.addFreqPoint("474 MHz");
    std::vector<std::string> ips;
    std::vector<DevNodeId> ids;
    for (int i = 0; i < kUnits; ++i) {
        ips.push_back("10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1));
        ids.push_back(tree.addUnit(point, 3, "qam", ips.back(), 5000).id);
    }
    ASSERT_TRUE(engine.RunPass());
    // One Online row for each unit. Only units seen online get a second chance, so the failure
    // below depends on this pass.
    ASSERT_EQ(sink.reports.size(), static_cast<std::size_t>(kUnits));

    // A switch fails: every tenth unit goes silent, the last of them near the end of the pass.
    std::vector<std::size_t> silenced;
    // Takes the indexes 9, 19 and so on up to 199, which makes 20 units spread over the whole
    // pass.
    for (std::size_t i = 9; i < ips.size(); i += 10) {
        probes.silent.insert(ips[i]);
        silenced.push_back(i);
    }
    ASSERT_EQ(silenced.size(), 20u);
    ASSERT_TRUE(engine.PauseAfterPass());
    // Forgets the earlier waits but does not turn the clock back, so the pass is measured from a
    // start time and not from zero.
    sleeper.ClearWaits();
    const auto start = sleeper.Now();
    ASSERT_TRUE(engine.RunPass());
    // With 20 timeouts of 1 s and a 10 ms wait after each of 201 nodes, the pass takes about 22 s.
    // If every second probe also fell due within it, that would be about 42 s, still under the 60
    // s limit; a 9 s wait for each unit would add 180 s.
    const auto firstPass = sleeper.Now() - start;
    ASSERT_TRUE(engine.PauseAfterPass());
    ASSERT_TRUE(engine.RunPass());

    for (std::size_t i : silenced) {
        EXPECT_FALSE(online.IsOnline(ips[i], 3)) << ips[i];
        EXPECT_EQ(tree.node(ids[i])->image, kImageOffline) << ips[i];
        // The miss of the pass, then the second chance (and perhaps the next pass's probe).
        const auto& missed = probes.missedAt[ips[i]];
        // Stops the test here if there was no second miss, since the next line reads missed[1].
        ASSERT_GE(missed.size(), 2u);
        EXPECT_GE(missed[1] - missed[0], 9000ms) << "asked again only after the long pause";
    }
    // 200 units less the 20 silent ones leaves 180: the failure takes no answering unit offline
    // with it.
    EXPECT_EQ(online.Count(), kUnits - static_cast<int>(silenced.size()));
    EXPECT_EQ(engine.PendingRetries(), 0u);
    // The silent units' receive timeouts (two each) and the pauses; never 20 x 9 s on top.
    EXPECT_LT(firstPass, 60s);
    // Covers both passes and the pause between them. A blocking retry wait would show up here as a
    // single wait of 9000 ms.
    for (int ms : sleeper.Waits())
        EXPECT_LE(ms, 5000);
}

// Both nodes are entered as kind 2, and only the unit behind the first one is a teletext
// multiplexer. The type probe has to tell them apart and change just that node.
TEST_F(MonitorEngineTest, MultiplexerAnsweringTheTeletextProbeBecomesKind12)
{
    HeadEndUnit teletext(HeadEndUnit::FirstGeneration(12));
    HeadEndUnit mux(HeadEndUnit::FirstGeneration(2), "127.0.0.2");
    const DevNodeId teletextId = AddUnit(teletext, 2);
    const DevNodeId muxId = AddUnit(mux, 2);

    EXPECT_EQ(Pass(), (Texts{"Online", "Online"}));
    EXPECT_EQ(KindOf(teletextId), 12);
    EXPECT_EQ(KindOf(muxId), 2);
    // The row already carries the refined kind, so the kind is settled before the Online report is
    // made.
    EXPECT_EQ(sink.reports[0].devType, 12);
    EXPECT_TRUE(online.IsOnline(teletext.ip(), 12));
    // The counts are exact: a unit that was probed again within the same pass would show 2.
    EXPECT_EQ(CountRequests(teletext.device(), HeadEndUnit::ProbeOf(12)), 1u);
    EXPECT_EQ(CountRequests(mux.device(), HeadEndUnit::ProbeOf(2)), 1u);
    // SpyProbes records a ping instead of running it. The list holds one entry per unit, in tree
    // order.
    EXPECT_EQ(probes.pings, (std::vector<std::string>{teletext.ip(), mux.ip()}));
}

TEST_F(MonitorEngineTest, TeletextProbeFlagOffLeavesTheTeletextMultiplexerAlone)
{
    HeadEndUnit teletext(HeadEndUnit::FirstGeneration(12));
    AddUnit(teletext, 12);
    // With the flag off, the unit gets no probe after its type probe, and so no row and no ping.
    // Switching it back on takes effect in the next pass of the same engine.
    Engine().SetTeletextProbeAllowed(false);
    EXPECT_EQ(Pass(), Texts{});
    EXPECT_EQ(teletext.device().receivedCount(), 1u) << "only the type probe";
    EXPECT_TRUE(probes.pings.empty());

    Engine().SetTeletextProbeAllowed(true);
    EXPECT_EQ(Pass(), Texts{"Online"});
}

TEST(MonitorFirstGeneration, ReplyDecidesOnline)
{
    struct Case {
        const char* what;
        int kind;
        Bytes reply;  // empty: the emulator's own answer
        bool online;
        int nodePort = 0;  // 0: the unit's own
    };
    // The rows mark the limits of a valid reply. FF FF at the start means no answer while a lone
    // FF counts as one, and teletext turns from offline to online between 5 and 6 bytes.
    const Case cases[] = {
        {"QAM modulator answering", 3, {}, true},
        {"a reply beginning FF FF", 3, B({0xFF, 0xFF, 0x00}), false},
        {"a single FF is a reply", 3, B({0xFF}), true},
        {"teletext: 6 bytes", 12, B({0x47, 0x43, 0x10, 0, 0, 0}), true},
        {"teletext: 5 bytes are too few", 12, B({0x47, 0x43, 0x10, 0, 0}), false},
        {"encoder on its own port", 1, {}, true, 9},
        {"4-in-1 encoder", 9, {}, true},
    };
    for (const Case& c : cases) {
        HeadEndUnit unit(HeadEndUnit::FirstGeneration(c.kind));
        // A scripted reply is installed only where the case has one; otherwise the emulator
        // answers the probe by itself.
        if (!c.reply.empty())
            unit.AnswerAlso(HeadEndUnit::ProbeOf(c.kind), c.reply);
        DeviceTreeModel tree;
        TDevMange online;
        TDevWarringMange alarms;
        SpyProbes probes(ProbeTimeouts());
        RecordingSink sink;
        ScriptedSleeper sleeper;
        const int nodePort = c.nodePort ? c.nodePort : unit.port();
        tree.addUnit(tree.addFreqPoint("f"), static_cast<std::uint8_t>(c.kind), "u", unit.ip(), nodePort);
        MonitorTimings timings;
        // On the encoder row the node says port 9, where no emulator listens, so the probe can
        // reach the unit only through this setting. On the other rows the node's port is already
        // the unit's own.
        timings.encoderPort = unit.port();
        // The encoder is reached on its own port whatever the node says.
        MonitorEngine engine(tree, online, alarms, probes, sink, sleeper, timings);
        EXPECT_TRUE(engine.RunPass()) << c.what;
        // The registry goes by the port in the node, even for the encoder, which is asked on
        // another one: that unit is looked up under port 9.
        EXPECT_EQ(online.IsOnline(unit.ip(), nodePort, c.kind), c.online) << c.what;
        // The alarm query follows only an online verdict, so a rejected reply must leave this
        // count at zero.
        EXPECT_EQ(CountRequests(unit.device(), kAlarmQuery), c.online ? 1u : 0u) << c.what;
    }
}

// The two units differ only in their port. If the state were kept by address and type alone, the
// answering unit would set it and the silent one clear it, and each pass would report Online and
// then Offline.
TEST_F(MonitorEngineTest, TwoUnitsOfOneTypeBehindOneAddressKeepAStateEach)
{
    // One answers, the other is silent: the same two units on every pass.
    struct Case {
        const char* what;
        UnitProfile profile;
        int kind;
    };
    const Case cases[] = {
        {"identity-probed units", HeadEndUnit::Newer(0x4A), 0x4A},
        {"first-generation units", HeadEndUnit::FirstGeneration(3), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadEndUnit answering(c.profile, "127.0.0.1");
        HeadEndUnit silent(c.profile, "127.0.0.1");
        silent.SetSilent(true);
        // Registry, sink and engine belong to the case, while the tree, the sleeper and the probes
        // are the fixture's and are shared by both cases.
        TDevMange registry;
        RecordingSink reports;
        MonitorEngine engine(tree, registry, alarms, probes, reports, sleeper, timings);
        const DevNodeId point = tree.addFreqPoint(c.what);
        const DevNodeId a = tree.addUnit(point, static_cast<std::uint8_t>(c.kind), "a", answering.ip(), answering.port()).id;
        const DevNodeId b = tree.addUnit(point, static_cast<std::uint8_t>(c.kind), "b", silent.ip(), silent.port()).id;

        // The second pass is the one that counts: a state shared by both units would be reported
        // again there.
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_TRUE(engine.RunPass());
        EXPECT_EQ(reports.Texts(), Texts{"Online"}) << "no Offline/Online in turn";
        EXPECT_TRUE(registry.IsOnline(answering.ip(), answering.port(), c.kind));
        EXPECT_FALSE(registry.IsOnline(silent.ip(), silent.port(), c.kind));
        EXPECT_EQ(ImageOf(a), kImageOnline);
        EXPECT_EQ(ImageOf(b), kImageOffline);
        // Only the unit judged by its identity activates the current frame when it comes online; a
        // first-generation unit does not.
        EXPECT_EQ(reports.Count("activate"), c.kind == 0x4A ? 1 : 0);
        // The tree outlives the case but the emulated units do not. Left in place, these nodes
        // would be asked again by the next case's engine and would add to its results.
        tree.remove(point);
    }
}

TEST_F(MonitorEngineTest, AlarmCodeOfOneAddressIsReportedOnceAcrossTypes)
{
    UnitProfile a = HeadEndUnit::Newer(0x4A);
    a.alarms = {5};
    UnitProfile b = HeadEndUnit::Newer(0x90);
    // Repeats code 5 of the first unit. The rows expected below contain nothing for this unit
    // except its Online.
    b.alarms = {5, 0, 7};
    HeadEndUnit first(a);
    HeadEndUnit second(b);  // same address, another port and type
    AddUnit(first, 0x4A);
    AddUnit(second, 0x90);

    // Each unit's Online row comes before its alarms, and the first unit in tree order is the one
    // that reports the shared code.
    EXPECT_EQ(Pass(), (Texts{"Online", "Channel 2 No Video Input", "Online"}));
    EXPECT_EQ(sink.reports[1].devType, 0x4A) << "the reply family is the report's type";
    EXPECT_EQ(Pass(), Texts{}) << "a persisting alarm is not reported again";

    alarms.ClearAlarmRegistry();  // "Refresh Report"
    // Clearing the alarm registry leaves the online states alone, so no Online row returns. Both
    // units still send code 5, yet it gives one row.
    EXPECT_EQ(Pass(), Texts{"Channel 2 No Video Input"});
}

TEST_F(MonitorEngineTest, FirstGenerationAlarmsCarryTheirPageEffects)
{
    UnitProfile profile = HeadEndUnit::FirstGeneration(9);
    profile.alarms = {5};
    HeadEndUnit encoder(profile);
    AddUnit(encoder, 9);
    EXPECT_EQ(Pass(), (Texts{"Online", "Channel 2 No Video Input"}));
    EXPECT_EQ(sink.reports[1].imageIndex, 9);
    // The row's type is 0x46, the reply family, and not the tree's kind 9, which appears as the
    // image index instead.
    EXPECT_EQ(sink.reports[1].devType, 0x46);
    ASSERT_EQ(sink.effects.size(), 1u);
    EXPECT_EQ(sink.effects[0].ip, encoder.ip());
    EXPECT_EQ(sink.effects[0].port, encoder.port()) << "the unit's own, apart from others at its address";
    EXPECT_TRUE(sink.effects[0].fourInOneGreenIfSelected);
    // The lamps are counted from zero, so index 1 belongs to the Channel 2 named in the row's
    // text.
    EXPECT_TRUE(sink.effects[0].fourInOneRedIfSelected[1]);
    EXPECT_EQ(Pass(), Texts{});
    // One set of effects for each pass: the second pass adds its own although its alarm gives no
    // new row.
    EXPECT_EQ(sink.effects.size(), 2u) << "lamps follow every reply, reported or not";
}

// The image follows the bits on each pass: 3 gives image 50, 7 gives 49, and 1 gives the plain
// online image.
TEST_F(MonitorEngineTest, IpQamModulatorShowsItsStatusBits)
{
    UnitProfile profile = HeadEndUnit::Newer(0x90);
    profile.statusBits = 3;
    HeadEndUnit unit(profile);
    const DevNodeId id = AddUnit(unit, 0x90);
    Pass();
    EXPECT_EQ(ImageOf(id), kImageStatus50);
    unit.SetStatusBits(7);
    Pass();
    EXPECT_EQ(ImageOf(id), kImageStatus49);
    unit.SetIdentityType(0x9000);  // the other byte order still counts
    unit.SetStatusBits(1);
    // Neither the swapped identity word nor the changed bits is an edge between online and
    // offline, so no row is added.
    EXPECT_EQ(Pass(), Texts{});
    EXPECT_EQ(ImageOf(id), kImageOnline);
}

// A pass asks an online IPQAM modulator its identity twice: the probe, then
// its status. A status answer lost on the way is no status.
TEST_F(MonitorEngineTest, ALostStatusAnswerKeepsTheIpQamNodesImage)
{
    UnitProfile profile = HeadEndUnit::Newer(0x90);
    profile.statusBits = 7;
    HeadEndUnit unit(profile);
    const DevNodeId id = AddUnit(unit, 0x90);
    // Counts identity requests and loses the answer to the second. The first is the probe, which
    // must get through, or the pass would test a lost probe instead of a lost status.
    OneAnswerFault first(kIdentity, 2, AnswerFault::Lost);
    unit.SetJudge(&first);
    EXPECT_EQ(Pass(), Texts{"Online"});
    EXPECT_TRUE(first.Met());
    EXPECT_EQ(ImageOf(id), kImageOnline) << "online, its status not known yet";
    unit.SetJudge(nullptr);
    Pass();
    ASSERT_EQ(ImageOf(id), kImageStatus49);

    // A new judge, so that its count begins with this pass's probe and the second answer is again
    // the status.
    OneAnswerFault lost(kIdentity, 2, AnswerFault::Lost);
    unit.SetJudge(&lost);
    EXPECT_EQ(Pass(), Texts{});
    EXPECT_TRUE(lost.Met());
    EXPECT_EQ(ImageOf(id), kImageStatus49) << "every alarm still set as far as anyone knows";
    unit.SetJudge(nullptr);
    unit.SetStatusBits(1);
    Pass();
    // The image was kept, not frozen: the next status that arrives replaces it.
    EXPECT_EQ(ImageOf(id), kImageOnline);
}

// The four units are judged in different ways: two built-in frames by identity, a first-generation
// unit by its probe, and the analog modulator by asking the sink. Each tells the sink through its
// own event.
TEST_F(MonitorEngineTest, BuiltInFramesAndFirstGenerationNoticesFollowTheirUnits)
{
    HeadEndUnit transMux(HeadEndUnit::Newer(82));            // tree kind 16
    HeadEndUnit e1(HeadEndUnit::Newer(80), "127.0.0.3");     // tree kind 17
    e1.AnswerAlso(B({0x47, 0x50, 0x04}), B({0x47, 0x50, 0x04, 0x01}));
    HeadEndUnit qpsk(HeadEndUnit::FirstGeneration(4), "127.0.0.4");
    const DevNodeId transMuxId = AddUnit(transMux, 16);
    AddUnit(e1, 17);
    AddUnit(qpsk, 4);
    // No emulator stands behind this address. The verdict comes from the sink's
    // CheckAnalogModulator, which returns analogOnline.
    AddUnit("127.0.0.5", 4001, 10);  // the analog modulator: its frame decides
    sink.analogOnline = true;

    EXPECT_EQ(Pass(), (Texts{"Online", "Online", "Online", "Online"}));
    EXPECT_TRUE(online.IsOnline(transMux.ip(), 82)) << "registered under its frame's code";
    EXPECT_TRUE(online.IsOnline(e1.ip(), 80));
    EXPECT_TRUE(online.IsOnline("127.0.0.5", 10));
    EXPECT_EQ(KindOf(transMuxId), 16) << "the node keeps its kind";
    EXPECT_EQ(sink.Count("frame 16 on"), 1);
    EXPECT_EQ(sink.Count("frame 17 on"), 1);
    EXPECT_EQ(sink.Count("frame 10 on"), 1);
    EXPECT_EQ(sink.Count("notice 4 on"), 1);
    EXPECT_EQ(sink.Count("check 10"), 1);

    // The first is judged by identity and asked again at once, so it goes off within the next
    // pass. The second has to wait for its second probe, so the two show the difference side by
    // side.
    transMux.SetSilent(true);
    qpsk.SetSilent(true);
    sink.analogOnline = false;
    Pass();
    EXPECT_EQ(sink.Count("frame 16 off"), 1);
    EXPECT_EQ(sink.Count("frame 10 off"), 1);
    EXPECT_EQ(sink.Count("frame 17 on"), 2) << "told on every pass";
    // The first-generation unit is judged only by its second probe, after the wait.
    EXPECT_EQ(sink.Count("notice 4 off"), 0);
    ASSERT_EQ(Engine().PendingRetries(), 1u);
    // The retry wait of 9 s is longer than one pause of at most 5 s, so it takes more than one
    // round; the waits move the clock.
    for (int i = 0; i < 3 && Engine().PendingRetries() > 0; ++i) {
        ASSERT_TRUE(Engine().PauseAfterPass());
        if (Engine().PendingRetries() > 0)
            Pass();
    }
    EXPECT_EQ(Engine().PendingRetries(), 0u);
    // One notice for the edge, however many passes ran while the second probe was pending.
    EXPECT_EQ(sink.Count("notice 4 off"), 1);
}

// Three levels rather than two, so a walk that looked only at the direct children of a unit would
// miss the deepest one.
TEST_F(MonitorEngineTest, UnitsNestedBelowUnitsAreWatchedToo)
{
    HeadEndUnit outer(HeadEndUnit::Newer(0x86));
    HeadEndUnit inner(HeadEndUnit::Newer(0x86), "127.0.0.3");
    HeadEndUnit deepest(HeadEndUnit::Newer(0x86), "127.0.0.4");
    const DevNodeId outerId = AddUnit(outer, 0x86);
    const DevNodeId innerId = tree.addUnit(outerId, 0x86, "inner", inner.ip(), inner.port()).id;
    const DevNodeId deepestId = tree.addUnit(innerId, 0x86, "deepest", deepest.ip(), deepest.port()).id;
    // If the tree refused the nesting there would be no node to read, and the image checks below
    // would look into an empty result.
    ASSERT_NE(deepestId, kNoDevNode);
    EXPECT_EQ(Pass(), (Texts{"Online", "Online", "Online"}));
    EXPECT_EQ(ImageOf(innerId), kImageOnline);
    EXPECT_EQ(ImageOf(deepestId), kImageOnline);
}

// The test plays the deleting side by holding the gate while a second thread runs the pass. The
// pass must stop between two nodes and go on once the gate is released.
TEST_F(MonitorEngineTest, PassWaitsAfterEachNodeWhileANodeIsBeingDeleted)
{
    tree.addFreqPoint("474 MHz");
    tree.addFreqPoint("482 MHz");
    std::mutex gate;
    // This call also builds the engine, before the second thread starts, so the two threads do not
    // race to create it.
    Engine().SetDeletionGate(&gate);
    // Locked before the thread exists; otherwise the pass could get past the first node before the
    // gate is closed.
    std::unique_lock deleting(gate);
    std::atomic<bool> done{false};
    std::thread monitor([&] {
        Engine().RunPass();
        done = true;
    });
    // Real time, unlike the sleeper's clock, because the pass is blocked on a real mutex.
    std::this_thread::sleep_for(50ms);
    // The checks up to the join are EXPECT, not ASSERT: returning early would destroy a thread
    // that is still joinable, which ends the whole program.
    EXPECT_FALSE(done.load());
    EXPECT_EQ(sleeper.Waits().size(), 1u) << "held after the first node";
    EXPECT_FALSE(Engine().IsBusy());
    // Has to come before the join, or the pass would wait for the gate and the test for the pass.
    deleting.unlock();
    monitor.join();
    EXPECT_EQ(sleeper.Waits().size(), 2u);
}

TEST_F(MonitorEngineTest, UnitAtTheTopOfTheTreeIsWatchedToo)
{
    // Older device lists put units before the first frequency point.
    HeadEndUnit unit(HeadEndUnit::Newer(0x4A));
    // Appended directly without a parent, since addUnit in the fixture always creates a frequency
    // point to put the unit under.
    const DevNodeId id =
        tree.append(kNoDevNode, DevNodeRecord::Unit(0x4A, "first", unit.ip(), unit.port()), kImageOffline);
    ASSERT_NE(id, kNoDevNode);
    EXPECT_EQ(Pass(), Texts{"Online"});
    EXPECT_EQ(ImageOf(id), kImageOnline);
}

TEST_F(MonitorEngineTest, EveryEmulatedUnitAnswersTheProbeOfItsKind)
{
    // The head-end emulator's population: each unit must come online as a
    // real one would, or its page reads nothing when selected.
    std::vector<UnitProfile> profiles = {HeadEndUnit::DvbTModulator(), HeadEndUnit::DtmbModulator(),
                                         EncoderUnits::D71(), EncoderUnits::D73(), TransmuxUnit(),
                                         HeadEndUnit::FirstGeneration(3), HeadEndUnit::FirstGeneration(8),
                                         SingleChannelEncoderUnit()};
    for (int ipqam : {0x4A, 0x90, 0x86, 0x91, 0x4C, 0x4D, 0x4F})
        profiles.push_back(IpqamUnit(ipqam));
    std::vector<std::unique_ptr<HeadEndUnit>> units;
    for (const UnitProfile& p : profiles)
        AddUnit(StartUnit(units, p), p.kind);
    Pass();
    for (const auto& unit : units)
        EXPECT_TRUE(online.IsOnline(unit->ip(), unit->kind())) << "kind " << unit->kind() << " stays grey";
}

TEST_F(MonitorEngineTest, TheSoakRecordsWhatTheMonitorJudgesEveryEmulatedKindBy)
{
    // The soak holds each Offline line against the probes the emulator
    // recorded: whatever the monitor asks a unit to judge it must count as one.
    std::vector<std::unique_ptr<UnitFaults>> faults;  // outlive the units that call them
    std::vector<std::unique_ptr<HeadEndUnit>> units;
    for (const UnitProfile& p : EveryEmulatedUnit()) {
        // One judge for each unit, added in the same order, so faults[i] belongs to units[i] in
        // the loop below. That holds for a unit that is not put in the tree too.
        faults.push_back(std::make_unique<UnitFaults>(p.kind, p.firstGeneration, 0.0, 1, faults.size()));
        HeadEndUnit& unit = StartUnit(units, p);
        unit.SetJudge(faults.back().get());
        if (p.kind != 6)  // the tree refuses it
            AddUnit(unit, p.kind);
    }
    Pass();
    for (std::size_t i = 0; i < units.size(); ++i) {
        HeadEndUnit& unit = *units[i];
        // A unit that was left out of the tree has received nothing either, so it is skipped here
        // as well.
        if (unit.device().received().empty())
            continue;  // not watched over the network (the analog modulator's serial line)
        // Whether the unit came online is not checked here. What matters is that at least one
        // request the monitor sent was recorded as a probe.
        EXPECT_FALSE(faults[i]->Record(unit.ip(), {}).probes.empty()) << "kind " << unit.kind();
    }
}
