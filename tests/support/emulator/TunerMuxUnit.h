#pragma once
// The emulated tuner multiplexer (type 0x93): the 142-byte tuner block (six
// tuners of every kind, lock flags, levels), the 20-byte records of outputs A
// and B, eight inputs of programs whose route bits the select and unselect
// commands change, the lists routed to each output in the one-byte-higher
// layout, the monitor, the PID filter per output and the PID pass lists.
//
//   HeadEndUnit unit(TunerMuxUnit());
#include "core/ProgramRecords.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"

#include <cstddef>
#include <vector>

namespace vek::test {

// Tuners 1..6: DVB-C 474.25 MHz 6875 K 64 QAM (kind 2), DVB-S 12000/10600
// 27500 horizontal 22 kHz on (3), DVB-T 602 MHz 8M 8K (5), ISDB-T 473 MHz (6),
// DVB-S2 (4), ASI (0). Lock flags of inputs 1..8: 1 1 0 2 1 0 1 1; tuner i
// has strength 10 i + 50 and quality 10 i + 20.
Bytes TunerMuxBlock();
// Output A: ONID 0x205F (5F 20 00 00), 38000 kbit/s, TS ID 0x0001, SDT on,
// NIT off, 192.168.1.20:1234 enabled; output B: ONID 0x0001, 24500 kbit/s,
// TS ID 0x0002, SDT off, NIT on, 239.1.1.2:5000 off.
Bytes TunerMuxOutputRecord(int output);
// Input n carries n % 4 + 1 programs; program 0 of input 1 goes to both
// outputs and program 1 of input 1 to B; input1Programs: how many input 1
// carries (at least 2).
UnitProfile TunerMuxUnit(std::size_t input1Programs = 2);

// A list reply in the tuner multiplexer's layout: the head (request's first
// headBytes - 4 bytes, zeros, the flag 1 at headBytes - 2 and the program
// count at headBytes - 1), then per datagram a zero, its number and the
// datagram count, then up to `chunk` payload bytes.
std::vector<FakeDevice::Reply> TunerMuxListReply(const Bytes& request, std::size_t headBytes,
                                                 const std::vector<ProgramRecord>& programs, std::size_t chunk = 1000);

}  // namespace vek::test
