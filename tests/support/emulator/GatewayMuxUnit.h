#pragma once
// The emulated IP gateway multiplexer (type 0x69). It keeps the 13-record IP
// table (input n: 239.1.2.n, port 2233 + n, multicast), the service address
// 192.168.1.69 / 255.255.255.0, the rate block (channel n: n Mbit/s, total
// 78), three programs on every input ("GW<n>-1" to "GW<n>-3") with a
// selection table each (program 1 of input 1 selected at start); output n
// lists the programs of input n with their selection flags, and the source
// of output c's program q is input c, position q. It also keeps the PID-
// mapping switch (on), the output block (38.015 Mbit/s, TS ID 1, SDT on,
// NIT off), the PID pass lists (input 5: two items, input 13: one) and the
// last NIT and program edit it took.
//
//   HeadEndUnit unit(GatewayMuxUnit());
//   ... TfmD69 frame: Refresh Input, Select Program >, Remote Parameters ...
#include "support/HeadEndEmulator.h"

#include <cstddef>

namespace vek::test {

// input1Programs: how many programs input 1 carries ("GW1-1", ...).
UnitProfile GatewayMuxUnit(std::size_t input1Programs = 3);

}  // namespace vek::test
