#pragma once
// The emulated TS-over-IP gateway (tree kind 14, class 0x49) and IP gateway
// transmitter (type 0x72).
// The TS-over-IP gateway streams to 239.1.1.49:1234, both directions, UDP;
// encryption on with the password "secret"; it reports 38000 kbit/s IP to
// ASI and 999 kbit/s ASI to IP. Its identity carries 0x49 in byte 2. It
// keeps every Set; it answers the encryption and password Sets with their
// 3-byte head and the parameter Set not at all.
// The transmitter sends output n to 239.2.0.n, port 5000 + n; outputs 1 to
// 4 are enabled, output 5 carries the flag byte 2 (not enabled); its service
// address is 192.168.1.72 / 255.255.255.0; output n runs at n Mbit/s, 78
// Mbit/s in all. Every Set is echoed and kept.
//
//   HeadEndUnit unit(TsOverIpUnit());
//   ... TfmTsOverIp frame: Get, Set, RefreshStatus ...
#include "support/HeadEndEmulator.h"

#include <cstdint>
#include <string>

namespace vek::test {

UnitProfile TsOverIpUnit();
// The parameter block behind 47 49 03 as the unit starts.
Bytes TsOverIpBlock();

UnitProfile IpGatewayTxUnit();
// Output n (1 to 12) as it starts: its address and port, 6 bytes.
Bytes IpGatewayTxOutput(int n);

}  // namespace vek::test
