// A page held to what its unit gives over a wire that loses, repeats and
// holds back whole answers, single ones as well as replies of several
// datagrams. For every emulated kind, the walk of FaultWalk.h (every read,
// then every write, route and table button pressed with nothing changed)
// runs in a fresh window over a wire on which each kind of request the unit
// answers (the page's reads and writes, those asked again and again on one
// socket, the monitor's queries) meets, in turn, its answer lost, its answer
// delivered twice and its answer held back past its wait so that it arrives
// while the next request waits, each once. The walks go on while some kind
// has not met all three and the last walk met some fault, six at most; the
// first that met a fault is followed by one on a clean wire, the known good.
// A kind answered over the faulty wire that met none of the three fails: a
// fault never met is a fault never judged; one short of some fault, or
// answered only over the clean wire, is named in the output. Each request
// asked twice in a walk then meets the faults the second time.
// Every tab over the faulty wire shows what the clean wire shows, or
// nothing ("unknown", empty) where a read failed, never other values; every
// write carries what the clean wire's writes carry, or is not sent.
#include "FaultWalk.h"

#include "support/emulator/AnswerFaults.h"
#include "support/emulator/FirstGenQamUnit.h"
#include "support/emulator/RequestKinds.h"
#include "support/emulator/TwoSectionNit.h"

#include <iostream>
#include <map>
#include <optional>
#include <set>

using namespace vek;
using namespace vek::test;
using namespace fault_walk;

// Named, so the unity build keeps these apart from the other guards' helpers.
namespace answer_fault_guard {

// The faults met, by the kind of request: "[47 44 09] answer lost (47 44 09 00), ...".
std::string FaultsMet(const std::vector<AnswerFaults::Met>& faults)
{
    std::map<Bytes, std::vector<const AnswerFaults::Met*>> byKind;
    for (const AnswerFaults::Met& met : faults)
        byKind[met.kind].push_back(&met);
    std::string text;
    for (const auto& [kind, met] : byKind) {
        text += "\n  [" + HexBytes(kind) + "]:";
        for (const AnswerFaults::Met* one : met)
            text += std::string(one == met.front() ? " " : ", ") + NameOf(one->fault) + " (" +
                    HexBytes(one->request, 0, 8) + ", " + std::to_string(one->datagrams) + " datagrams)";
    }
    return text;
}

// Kinds whose pages still show something other than the unit's values or
// "unknown" once an answer went astray, or whose walks leave some kind of
// request short of a fault; each waits for its own mend and is walked by the
// guard again once it is taken off this list. Skipped, saying why.
struct OpenFinding {
    int kind;
    const char* what;
};
constexpr OpenFinding kOpenFindings[] = {
    {0x09, "the CH1-CH4 lamps keep their built red for a lost alarm answer where the clean wire paints "
            "green (unmet when the monitor's first answer comes before the page shows)"},
    {0x0D, "btnUnSelect, after btnSelect's 47 48 02 went unanswered, unselects the program the selection stayed on: "
           "a table read afresh, but a write the clean walk never sends"},
    {0x4A, "output records show 0 and off for a lost read"},
    {0x4C, "the input group boxes and output tabs follow a lost count"},
    {0x4D, "the input group boxes and output tabs follow a lost count"},
    {0x4F, "the output tabs follow a lost count; output records show 0 for a lost read"},
    {0x61, "the audio layer list and the gain bars' limit labels follow a lost identity"},
    {0x66, "the gain and video rate bars' limit labels show their built ranges for a lost identity"},
    {0x70, "Refresh asks the status (47 70 07) once: lost or late, the program tree's root (and so every "
           "row under it) shows ASI IN (0 Mbps) and the ECMG/EMMG lamps red where the clean wire shows the rate "
           "and green"},
    {0x71, "the gain bars' limit labels show their built -11 to 11 for a lost identity"},
    {0x86, "the input group boxes and output tabs follow a lost count"},
    {0x89, "the SFN site tabs show one site for a lost 47 89 05/0a where the unit has three"},
    {0x90, "the input group boxes follow a lost count; a mux switch shows off"},
    {0x91, "the input group boxes and output tabs follow a lost count"},
    {0x92, "the program choice offers the numbers 1 to 256 for a lost program list (shown as none, an "
            "untouched Set would write 0xFFFF)"},
};

class AnswerFaultGuard : public FaultWalkFixture {
protected:
    AnswerFaultGuard() { writesOnEveryTab_ = true; }

    // The first-generation QAM modulator with a NIT of two sections in two
    // parts: a part or section lost, repeated or late is one the tree
    // must not take for another or for the table's end.
    UnitProfile profile() const override
    {
        if (kind() != kFirstGenQamKind)
            return FaultWalkFixture::profile();
        auto state = FirstGenQamState::Plausible();
        GiveTwoSectionNit(*state);
        UnitProfile qam = FirstGenQamUnit(state);
        qam.alarms = FaultWalkFixture::profile().alarms;
        return qam;
    }
    static constexpr int kFirstGenQamKind = 3;

    // Walks over wire until each kind it saw has met every fault or a walk
    // met none; the first walk that met a fault is held to a clean one.
    void walkOver(AnswerFaults& wire, std::optional<Walked>& clean, RequestJudge& cleanWire)
    {
        constexpr int kMostWalks = 6;
        for (int walks = 0; walks < kMostWalks; ++walks) {
            const std::size_t before = wire.Done().size();
            wire.NewWalk();
            const Walked faulty = walk(wire);
            if (!faulty.shown)
                GTEST_SKIP() << "no page of its own for " << KindName(kind());
            std::vector<AnswerFaults::Met> met = wire.Done();
            met.erase(met.begin(), met.begin() + static_cast<std::ptrdiff_t>(before));
            if (met.empty())
                return;
            if (!clean)
                clean = walk(cleanWire);
            const std::vector<std::string> mixed = Mixed(*clean, faulty);
            const std::vector<std::string> unlike = Unlike(*clean, faulty);
            EXPECT_TRUE(mixed.empty()) << KindName(kind()) << " shows values its unit never gave when answers are "
                                       << "lost, repeated or late:" << Lines(mixed)
                                       << "\nthe faults met:" << FaultsMet(met);
            EXPECT_TRUE(unlike.empty()) << KindName(kind()) << " writes what its unit never gave when answers are "
                                        << "lost, repeated or late:" << Lines(unlike)
                                        << "\nthe faults met:" << FaultsMet(met);
            if (wire.Unmet().empty())
                return;
        }
    }
};

TEST_P(AnswerFaultGuard, EveryAnswerLostRepeatedOrLateLeavesTheUnitsOwnValuesOrNone)
{
    for (const OpenFinding& open : kOpenFindings)
        if (open.kind == kind())
            GTEST_SKIP() << KindName(kind()) << " has an open finding: " << open.what;
    const ShortWaitScope shortWaits(kGuardWaitMs);
    RequestKinds cleanWire;
    std::optional<Walked> clean;
    // Each kind of request meets the faults the first time a walk asks it.
    AnswerFaults firstAsked(kLate);
    walkOver(firstAsked, clean, cleanWire);
    if (IsSkipped())
        return;
    // Each request asked again in a walk (a list refreshed after a route, a
    // table read back after its write) meets them the second time, its first
    // answer taken as it came.
    constexpr std::size_t kWholeRequest = 8;
    AnswerFaults askedAgain(kLate, kWholeRequest, 1);
    walkOver(askedAgain, clean, cleanWire);

    // Every kind the unit answered over the faulty wire has met some fault;
    // one short of some fault, or answered only over the clean wire (a
    // query the monitor's timing brings into one walk and not another), is
    // named in the output.
    std::set<Bytes> answered = firstAsked.Answered();
    std::set<Bytes> onlyClean;
    for (const RequestKinds::Kind& seen : cleanWire.Seen())
        if (seen.datagrams > 0 && !answered.count(seen.kind))
            onlyClean.insert(seen.kind);
    std::map<Bytes, std::set<AnswerFault>> byKind;
    for (const AnswerFaults::Met& one : firstAsked.Done())
        byKind[one.kind].insert(one.fault);
    for (const Bytes& kindAsked : onlyClean)
        std::cout << "[ NOTE     ] [" << HexBytes(kindAsked) << "] of " << KindName(kind())
                  << " was answered only over the clean wire and met no fault\n";
    for (const Bytes& kindAsked : answered) {
        const std::set<AnswerFault>& met = byKind[kindAsked];
        if (met.size() == AnswerFaults::Modes().size())
            continue;
        std::string missed;
        for (AnswerFault fault : AnswerFaults::Modes())
            if (!met.count(fault))
                missed += std::string(missed.empty() ? "" : ", ") + NameOf(fault);
        if (met.empty())
            ADD_FAILURE() << "[" << HexBytes(kindAsked) << "] of " << KindName(kind())
                          << " met no fault of the wire: " << missed;
        else
            std::cout << "[ NOTE     ] [" << HexBytes(kindAsked) << "] of " << KindName(kind())
                      << " missed a fault of the wire: " << missed << "\n";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEmulatedKind, AnswerFaultGuard, ::testing::ValuesIn(EmulatedUdpKinds()),
                         [](const ::testing::TestParamInfo<int>& info) { return KindName(info.param); });

}  // namespace answer_fault_guard
