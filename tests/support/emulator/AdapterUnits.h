#pragma once
// Emulated adapter units: the four-channel E1 adapter (tree kind 17, wire
// type 0x50), the communications unit (0x75) and the ASI distributor (0x65).
//
//   HeadEndUnit e1(AdapterUnits::E1Adapter());
#include "support/HeadEndEmulator.h"

namespace vek::test::AdapterUnits {

// ASI to E1: channels 1 and 2 on; E1 to ASI: channel 1 on.
Bytes E1AsiToE1();
Bytes E1E1ToAsi();
// ASI input and E1 lines 1 and 3 locked.
Bytes E1Locks();
// Answers both switch reads and writes and the lock query 47 50 04.
UnitProfile E1Adapter();

// PMT PID 0x1FF, power step 3, strength 75 %, quality 90 %, 10.1.2.3 /
// 255.255.255.0 / 10.1.2.254, user service on, 2048 kbit/s, counters
// 1..8 with the received frames beyond 2^31, channels 30 and 24, reference
// data 1000 and 2000, the unit's own bytes 84-91 non-zero.
Bytes D75Block();
UnitProfile D75();

// Outputs fed from ASI1, ASI2, ASI1, ASI2, ASI2, ASI1; the unit's own bytes 6-7.
Bytes D65Block();
// Rate counts of inputs A and B: 1000 and 2000.
Bytes D65Rates();
UnitProfile D65();

}  // namespace vek::test::AdapterUnits
