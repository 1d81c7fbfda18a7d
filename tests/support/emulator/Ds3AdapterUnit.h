#pragma once
// The emulated first-generation DS3 adapter (kind 5, family 0x41): its
// status (modes, locks, rate counts) answers the monitor's probe and the
// page's poll alike, and a mode change (47 41 02 m1 m2) is kept and echoed.
//
//   HeadEndUnit ds3(Ds3AdapterUnit());
#include "support/HeadEndEmulator.h"

namespace vek::test {

// Modes 2 (DS3 to ASI) and 1 (ASI to DS3), both locked, counts 500 and -1000.
Bytes Ds3AdapterStatus(std::uint8_t modeDs3ToAsi = 2, std::uint8_t modeAsiToDs3 = 1);
UnitProfile Ds3AdapterUnit();

}  // namespace vek::test
