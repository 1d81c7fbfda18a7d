#pragma once
// The emulated transmux (type 0x85): the input block with its lock bits,
// four inputs of programs, the program on/off table, the output lists that
// follow it, the stream parameter slices, the PID mapping switch, the PID
// pass lists and the output bitrate.
//
//   HeadEndUnit unit(TransmuxUnit());
//   ... TfmD85 frame: Refresh Input, Select Program, Refresh Output ...
#include "core/ProgramRecords.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"

#include <cstdint>
#include <vector>

namespace vek::test {

// A program as the emulated inputs carry it: PMT PID 0x100 + 16 n, PCR and
// video 0x101 + 16 n, audio 0x102 + 16 n, named "CCTV-<n>".
ProgramRecord TransmuxProgram(int channel, int n);

// The programs' TLVs (with ECM PIDs and service), one after another.
Bytes PackedProgramTlvs(const std::vector<ProgramRecord>& programs);

// The datagrams of a program-list reply to request (its first 4 bytes are
// echoed): an 8-byte head with the channel in byte 3 and the count in byte 7,
// then the programs' TLVs and caElement (the A4 CA list, if any), in 1000-byte
// fragments.
std::vector<FakeDevice::Reply> ProgramListReply(const Bytes& request, const std::vector<ProgramRecord>& programs,
                                                const Bytes& caElement = {});

// The 48-byte input block the emulated unit starts with: tuner 1 at
// 12000/10600 MHz, 27.5 Msym/s, horizontal, 22 kHz on; tuner 2 at 11550/10600,
// 6.875, vertical, off; QAM 474 MHz, 6.875 Msym/s, NIT on, no reverse, 3.5 dB,
// 64 QAM, Annex A, 36 MHz; QPSK IN 1 and QPSK IN 2 locked.
Bytes TransmuxInputBlock();

// Inputs 1 to 4 carry 3, 2, 0 and 1 programs; program 0 of input 1 is on.
// variant: another unit of the type, with values of its own.
UnitProfile TransmuxUnit(int variant = 0);

// The program lists, on/off table (one row per input), stream parameters,
// PID mapping, PID pass lists and bitrate of a transmux-family unit of the
// given type: input c carries programCounts[c - 1] programs; program 0 of
// input 1 is on and input 1 passes PID 0x1FFF as 0x0100. A variant other than
// 0 scrambles each input's first program, lists CA system 0x0B00 + variant
// behind every list and adds variant to the ids and the passed PID.
void AddTransmuxResponder(UnitProfile& profile, std::uint8_t type, const std::vector<int>& programCounts,
                          int variant = 0);

}  // namespace vek::test
