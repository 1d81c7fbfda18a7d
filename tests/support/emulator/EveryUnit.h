#pragma once
// One emulated unit of every family the head-end emulator knows, in the order
// headend-sim starts them. A new family adds its unit here, and both the
// emulator and the page walk of the tests pick it up.
#include "support/HeadEndEmulator.h"

#include <vector>

namespace vek::test {

// variant: units that differ in their values from variant 0's in what their
// pages read (every reply's values, names, ids and PIDs; the families that
// keep lists also in their lists' entries), so that a page carrying one
// unit's values to another shows.
std::vector<UnitProfile> EveryEmulatedUnit(int variant = 0);

// The same units at their edges (EdgeValues.h): variant 0's values, each
// reply at its edges, and the fields the byte rule leaves small (ECM channel
// ids, output bit rates, the ISDB-T date) at their widest; kind 11 lists
// programs beyond what a record holds.
std::vector<UnitProfile> EveryEmulatedUnitAtEdges();

}  // namespace vek::test
