#pragma once
// The emulated first-generation stand-alone scrambler (kind 8, family 0x40):
// its configuration block (answered behind a 3-byte echo of its 4-byte
// request, kept whole when written), its channels' protocol versions, its
// program list (47 40 02, and 47 40 01 after a parse), its CAT and PMTs and
// its access-criteria table (support/emulator/StandAloneScramblerAc.h).
//
//   HeadEndUnit scrambler(StandAloneScramblerUnit());
#include "support/HeadEndEmulator.h"

#include <optional>

namespace vek::test {

// A plausible configuration of four channels (520 bytes): channel n's ECMG
// at 192.168.2.n port 8000 + n, Super_CAS_ID 0x4A00000n, EMM PID 0x10n;
// channel 1 EMMG over UDP on port 7001, the others over TCP on 6000 + n;
// channels 1 and 3 on; the unit's own bytes 16-19 and 118-119 of each
// channel; 38.5 Mbit/s, a crypto period of 10 s.
Bytes StandAloneScramblerBlock();

// Three programs on the input: CCTV-1 (PMT 0x100, video and two audio
// streams), News (PMT 0x110, three streams), Radio (PMT 0x120, one stream);
// the block scrambles all three streams of CCTV-1 (0x07), two of News (0x06).
Bytes StandAloneScramblerProgramList();

// Status: input count 1000, bit 0x08 (channel 1's ECMG) set. The CAT and
// the PMTs of CCTV-1 and News are read with 47 40 08 and written with 47 40 09.
// Protocol versions 2, 3, 2, 3; twoChannels: the unit answers 280 bytes;
// programList: joined 46-byte entries in place of the three programs;
// acTable: the AC buffer in place of StandAloneScramblerAcTable().
UnitProfile StandAloneScramblerUnit(bool twoChannels = false, std::optional<Bytes> programList = std::nullopt,
                                    std::optional<Bytes> acTable = std::nullopt);

}  // namespace vek::test
