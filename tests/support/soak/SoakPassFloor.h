#pragma once
// What a monitor pass had to cost, from the emulator's record: every request
// of the pass that went unanswered (silenced, lost on the way or back, or one
// the unit had no reply for) waits out the monitor's timeout for it, and
// every node of the tree is followed by the monitor's gap. Answers on
// loopback take next to nothing.
// Each pass is judged against its own floor, so a pass that met more silent
// units is not held against the monitor, and a monitor that has grown slower
// fails however many units were silent.
//
//   const PassFloor f = MeasurePassFloor(record, passStartMs, nextStartMs, waits);
//   const SoakPassCheck check = JudgeSoakPasses(passes, floors);
#include "support/soak/SoakPasses.h"
#include "support/soak/SoakRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek::test {

// The monitor's own waits, in milliseconds (the soak takes them from the
// monitor's settings).
struct MonitorWaits {
    int identityMs = 0;         // the identity probe, and its repeat to a unit that was online
    int identityBlockMs = 0;    // the identity block: the IP-QAM's status bits, the QPSK transmultiplexer's probe
    int firstGenerationMs = 0;  // a first-generation kind's probe, and its repeat
    int e1AdapterMs = 0;        // the E1 adapter's probe
    int typeProbeMs = 0;        // the short probe that tells a kind from its kin
    int alarmMs = 0;            // the alarm query
    int unitGapMs = 0;          // after each node of the tree
    int passPauseMs = 0;        // after each pass
};

// The tree kinds whose probe is not the identity query's at its own timeout.
inline constexpr int kQpskTransMuxKind = 16;  // probed by the identity block
inline constexpr int kIpQamStatusKind = 144;  // an answered probe is followed by a status read

// A pass over the tree has to cost at least its floor; how far over it may go.
inline constexpr double kPassFloorLimit = 1.08;

struct PassFloor {
    double seconds = 0;         // timeouts and gaps
    double timeoutSeconds = 0;  // of those, the timeouts
    int answering = 0;          // units that answered in the pass and were not silenced
    int silent = 0;             // units silenced in the pass, for all of it or part
    int unheard = 0;            // first-generation units asked where no emulated unit listens
    int unanswered = 0;         // requests of the pass that waited out their timeout
    int requests = 0;           // requests of the pass in all
};

// The floor of the pass from fromMs to toMs (the next pass's start). The
// tree holds the record's units and the frequency point above them. A
// request in the pause before the next pass (a first-generation unit's
// deferred repeat) waits inside the pause: it costs the pass nothing. A unit
// costs at most what one visit can wait for it: the rest came from its page
// while it was on screen. A first-generation unit of which the pass has no
// request was asked where no emulated unit listens (the encoder's probe
// port) and waited out its probe.
PassFloor MeasurePassFloor(const SoakRecord& record, std::int64_t fromMs, std::int64_t toMs,
                           const MonitorWaits& waits);

// The floors of the whole passes of `passes`, in order.
std::vector<PassFloor> MeasurePassFloors(const SoakRecord& record, const SoakPasses& passes,
                                         const MonitorWaits& waits);

// One line per whole pass: its time, its floor, the units answering and silent.
std::vector<std::string> PassFloorLines(const SoakPasses& passes, const std::vector<PassFloor>& floors);

// Holds when two whole passes after the first have begun after the warm-up
// and every whole pass (the first too) is within kPassFloorLimit of its floor.
SoakPassCheck JudgeSoakPasses(const SoakPasses& passes, const std::vector<PassFloor>& floors);

}  // namespace vek::test
