#pragma once
// The emulated twelve-input two-output multiplexer (type 0x60): its items
// (bitrates, TS IDs, NIT and SDT insertion, the IP outputs of A and B), the
// PID mapping switch, the PID pass lists of inputs 1-8 (input 2 passes
// 0x0100 as 0x0200 to A and B), the two-output monitor, the program lists
// of its inputs with their routes, the route table (read and written whole)
// and program edits of the multiplexed lists.
//
//   HeadEndUnit unit(Mul12In2OutUnit());
//   ... TfmMul12In2Out frame: Get, Read, Setting ...
#include "core/ProgramRecords.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"

#include <cstdint>

namespace vek::test {

// The value bytes of an item as the unit starts: items 1-4 u32 (38000 and
// 24500 kbit/s, TS IDs 1 and 2), 9-12 u8 (NIT A on, NIT B off, SDT A on,
// SDT B off), 13/16 on (A on, B off), 14/17 "239.001.001.001"/"...002" and
// a NUL, 15/18 ports 1234 and 1235. Empty for an item the unit lacks.
Bytes Mul12In2OutItem(std::uint16_t item);

// The monitor reply 47 10 03 02 10 00 08 00: 3 and 2 programs, counts
// 0x1000 (A) and 0x0800 (B).
Bytes Mul12In2OutMonitorReply();

// Programs of each input: input 1 has 3 (the first routed to A, the second
// to B), input 2 has 2, input 5 has 40 (a list of several datagrams),
// input 12 has 128 (the first routed to B); the others none. Program i
// (from 0) of input n is named "Prg n.i+1 " (one trailing blank), PMT PID
// 0x100 + i, program number i + 1.
int Mul12In2OutProgramCount(int input);
ProgramRecord Mul12In2OutProgram(int input, int i);
// A program list as the unit sends it: one datagram with an 8-byte head
// (count in byte 7) when it fits, else datagrams flagged in byte 6, each with
// 0x01 in byte 8, its number (from 1) in byte 9, their number in byte 10 and
// 1000 list bytes from byte 11.
std::vector<FakeDevice::Reply> Mul12In2OutListReply(const Bytes& request, const std::vector<ProgramRecord>& programs);
// The route table as the unit starts: 12 rows of 128 bytes.
Bytes Mul12In2OutRouteTable();

UnitProfile Mul12In2OutUnit();
// The same unit under another type byte, keeping PID pass lists of inputs
// 1..pidPassInputs (at most 12).
UnitProfile Mul12In2OutUnit(std::uint8_t type, int pidPassInputs);

}  // namespace vek::test
