#pragma once
// Units in states drawn from a seed, over the whole shape of what they
// reply: lists, selections, tables and records with counts up to what the
// protocol carries and past what a page shows, flags and choices at any
// byte (2, FF), labels of any bytes (not UTF-8, a double-byte code page),
// numbers with gaps, indices past their list. What a drawn state keeps
// beyond the unit's blocks is part of HeadEndUnit::StateBytes.
//
//   UnitProfile p = DrawnUnitState(0x88, seed);   // the 4-in-1 QAM modulator
//   std::cout << DrawnStateSummary(0x88, seed);   // what it drew
#include "support/HeadEndEmulator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek::test {

// The kinds with a drawer of their own; the others keep their emulated
// unit's state whatever the seed.
std::vector<int> KindsWithStateDrawer();
bool HasStateDrawer(int kind);

// The kind's emulated unit (EveryEmulatedUnit, variant 0) in a state drawn
// from seed; without a drawer, the unit as it is.
UnitProfile DrawnUnitState(int kind, std::uint32_t seed);

// One line of what the seed draws for the kind ("input 1: 3 held back of 2
// programs ..."), for a failure's report.
std::string DrawnStateSummary(int kind, std::uint32_t seed);

// Access-criteria records drawn from the generator's state: numbers with
// gaps (1, 2, 5), from 0 to FF, labels of 1 to 20 bytes of any value, data
// of 0 to 16 bytes; count records.
Bytes DrawnAcRecords(std::uint32_t seed, std::size_t count);

}  // namespace vek::test
