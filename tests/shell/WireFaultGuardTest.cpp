// A page held to what its unit gives over a wire that repeats, reorders,
// delays and loses the datagrams of a reply of several. For every emulated
// kind, the unit is read on every tab of its page (every Get, Read and
// Refresh pressed), then every write, route and table button of every tab
// is pressed with nothing changed (the first row of each list and tree
// selected), in a fresh window each walk. Each kind of request's replies of
// several meet, in turn, a repeated first datagram, the first two swapped,
// the second lost and the first arriving after the wait, each once; then
// they pass as they are. The walks go on while some kind of request has not
// met all four and the last walk met some fault (a kind asked only after
// another's read succeeded meets its faults once that one passes clean),
// eight at most; the first that met a fault is followed by one on a clean
// wire, the known good. A kind whose first walk met no reply of several is
// skipped, saying so.
// Every tab over the faulty wire shows what the clean wire shows, or
// nothing ("unknown", empty) where a read failed, never other values; every
// write carries what the clean wire's writes carry, or is not sent.
#include "FaultWalk.h"

#include "support/emulator/RequestKinds.h"
#include "support/emulator/WireFaults.h"

#include <map>
#include <optional>
#include <set>

using namespace vek;
using namespace vek::test;
using namespace fault_walk;

// Named, so the unity build keeps these apart from the other guards' helpers.
namespace wire_fault_guard {

class WireFaultGuard : public FaultWalkFixture {};


// The faults the walk met, by the kind of request: "[47 60 04] x2: repeat, swap".
std::string FaultsMet(const std::vector<WireFaults::Met>& faults)
{
    std::map<Bytes, std::vector<const WireFaults::Met*>> byKind;
    for (const WireFaults::Met& met : faults)
        byKind[met.kind].push_back(&met);
    std::string text;
    for (const auto& [kind, met] : byKind) {
        text += "\n  [" + HexBytes(kind) + "] of " + std::to_string(met.front()->datagrams) + " datagrams:";
        for (const WireFaults::Met* one : met)
            text += std::string(one == met.front() ? " " : ", ") + NameOf(one->fault);
    }
    return text;
}


// The kinds of request answered by several datagrams (over either wire)
// that have not met every mode of the wire.
std::vector<Bytes> Unmet(const std::vector<WireFaults::Met>& met, std::set<Bytes> several,
                         const std::vector<WireFault>& modes)
{
    std::map<Bytes, std::set<WireFault>> byKind;
    for (const WireFaults::Met& one : met)
        byKind[one.kind].insert(one.fault);
    std::vector<Bytes> unmet;
    for (const Bytes& kind : several)
        if (byKind[kind].size() < modes.size())
            unmet.push_back(kind);
    return unmet;
}

TEST_P(WireFaultGuard, EveryTabShowsTheUnitsOwnValuesOrNoneAndWritesNothingElse)
{
    const ShortWaitScope shortWaits(kGuardWaitMs);
    // Each kind of request's replies of several meet a part taken twice, two
    // parts out of place, a part missing and a part late, in turn, each once,
    // over as many walks as that takes: a kind asked once a walk meets one a
    // walk, and one asked only after another read succeeded waits for that
    // one to pass clean. A walk that met no fault leaves the wire as it was:
    // the next would meet none either. Every kind of request answered by
    // several datagrams, over the faulty wire or the clean one, is held to
    // meeting all four.
    constexpr int kMostWalks = 8;
    const std::vector<WireFault> modes{WireFault::Repeat, WireFault::Swap, WireFault::Lost, WireFault::Late};
    WireFaults wire(kLate);
    wire.Cycle(modes, true);
    WireFaults cleanWire(kLate);
    std::optional<Walked> clean;
    const auto unmetKinds = [&] {
        std::set<Bytes> several = wire.Several();
        several.merge(cleanWire.Several());
        return Unmet(wire.Done(), std::move(several), modes);
    };
    for (int walks = 0; walks < kMostWalks; ++walks) {
        const std::size_t before = wire.Done().size();
        const Walked faulty = walk(wire);
        if (!faulty.shown)
            GTEST_SKIP() << "no page of its own for " << KindName(kind());
        // A wire that met no reply of several datagrams was a clean one: said, never passed.
        if (wire.Several().empty())
            GTEST_SKIP() << KindName(kind()) << " met no fault: no reply of several datagrams in its walk";
        std::vector<WireFaults::Met> met = wire.Done();
        met.erase(met.begin(), met.begin() + static_cast<std::ptrdiff_t>(before));
        if (met.empty())
            break;
        if (!clean)
            clean = walk(cleanWire);
        const std::vector<std::string> mixed = Mixed(*clean, faulty);
        const std::vector<std::string> unlike = Unlike(*clean, faulty);
        EXPECT_TRUE(mixed.empty()) << KindName(kind()) << " shows values its unit never gave over a faulty wire:"
                                   << Lines(mixed) << "\nthe faults met:" << FaultsMet(met);
        EXPECT_TRUE(unlike.empty()) << KindName(kind()) << " writes what its unit never gave over a faulty wire:"
                                    << Lines(unlike) << "\nthe faults met:" << FaultsMet(met);
        if (unmetKinds().empty())
            break;
    }
    for (const Bytes& unmet : unmetKinds())
        ADD_FAILURE() << "[" << HexBytes(unmet) << "] of " << KindName(kind())
                      << " missed a mode of the wire; met:" << FaultsMet(wire.Done());
}

INSTANTIATE_TEST_SUITE_P(EveryEmulatedKind, WireFaultGuard, ::testing::ValuesIn(EmulatedUdpKinds()),
                         [](const ::testing::TestParamInfo<int>& info) { return KindName(info.param); });

}  // namespace wire_fault_guard
