#pragma once
// The emulated tuner-to-IP gateway (type 0xA2): its 676-byte block behind
// 47 A2 03 / 04, with channels of every tuner type.
//
//   HeadEndUnit unit(TunerGatewayUnit());
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"

namespace vek::test {

// Channel types 2 1 4 5 6 2 0 0 (DVB-C, IP, DVB-S2, DVB-T, unknown, DVB-C,
// ASI, ASI); every record distinct, its spare bytes marked; channel c sends
// to 239.1.1.c:1234 + c from source port 5000 + c, odd channels enabled.
// Data IP 192.168.1.162, MAC 00 1A 2B 3C 4D 5E. Channels 1 and 2 locked
// (3 reads 2), channel 4 overflows; levels 60 + c and 30 + c. The areas the
// page does not show hold marks, not zeros.
Bytes TunerGatewayBlock();
UnitProfile TunerGatewayUnit();

}  // namespace vek::test
