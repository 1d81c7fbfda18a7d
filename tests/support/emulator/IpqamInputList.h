#pragma once
// The input list of an emulated 0x4F unit, kept per card and output: two
// entries to start with (239.1.1.1:1234 and 239.1.1.2:1235, multicast),
// read (47 4F 2A), counted (2B), added (27), changed by old address and port
// (28) and deleted (29); each entry's status (2D with an entry number), the
// output's rate (22) and the input selection of eight inputs, the first two
// selected (26 read, 25 write).
//
//   UnitProfile unit = HeadEndUnit::Newer(0x4F);
//   AddIpqamInputList(unit);
#include "support/HeadEndEmulator.h"

namespace vek::test {

// Entry n (from 1) reports valid and total rates of n x 15000 and n x 16500
// kbit/s; every output runs at 38999 kbit/s.
inline constexpr std::uint32_t kEmulatedValidKbps = 15000;
inline constexpr std::uint32_t kEmulatedTotalKbps = 16500;
inline constexpr std::uint32_t kEmulatedOutputRate = 38999;

// Adds the responders to a 0x4F profile; nothing for other types.
void AddIpqamInputList(UnitProfile& profile);

}  // namespace vek::test
