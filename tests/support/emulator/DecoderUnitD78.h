#pragma once
// The emulated HD decoder/receiver (type 0x78): its parameter block, ISDB
// output block and output settings, its ISDB items and BISS block, its program lists, the track and card
// names, the programs it multiplexes, the programs of its ISDB layers and a channel search.
//
//   HeadEndUnit d78(DecoderUnits::D78());
#include "support/HeadEndEmulator.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vek::test::DecoderUnits {

// A plausible 96-byte parameter block: HD hardware, DVB-C tuner, program 2
// decoded, two audio tracks (the second chosen), card A "Init Ok" and card B
// "Init ...", program 1 on card A and program 3 on card B; reset counter 7
// and search counter 3.
Bytes D78ParamBlock();
Bytes D78IsdbOutBlock();
// The ISDB items: PAT Auto, SDT layer A, CAT off, NIT layer B; ASI
// descrambling on, IP off; intervals 5, 10, 10, 50, 50; network 0x1234, TS
// 0xABCD. BISS: key 1122334455667788, SK A1A2A3A4A5A6A7, mode E, no burned key.
Bytes D78TableLayers();
Bytes D78DescrambleSwitches();
Bytes D78TableIntervals();
Bytes D78Identifiers();
Bytes D78BissBlock();
// The PID pass list of input 1 (count, then 5-byte items): 0x100 to output
// A, 0x200 as 0x210 to both, 0x300 under the output code 4 no output has.
Bytes D78PidPassList();
// The ISDB PID pass items (input - 1, layer - 1, output, 0, PIDs
// little-endian): 0x100 from input 1 in layer 1 to A, 0x200 as 0x210 from
// input 2 in layer 2 to B.
std::vector<Bytes> D78IsdbPidPassItems();
// The ISDB NIT (4268 bytes): sent, version 2, network 0x1234 "ISDB", one
// transport stream 0xABCD "HD" with XY 3 and 40000.
Bytes D78NitBlock();
// 38.5 Mbit/s, multiplexing, service address 10.1.2.3.
Bytes D78OutputSettings();

// One 38-byte entry of a program list.
Bytes D78ProgramEntry(const std::string& name);
// A list reply to 47 78 cmd in 1000-byte fragments.
std::vector<FakeDevice::Reply> D78ListFragments(std::uint8_t cmd, const std::vector<Bytes>& entries);
// The reply to 47 78 47: the track names, then the card area with both cards' names.
Bytes D78InfoReply(const std::vector<std::string>& tracks, const std::string& cardA, const std::string& cardB);

// The input's three programs ("News", a blank name, "Sports HD"), the same
// three for Program Select (the first and third multiplexed), and a search
// that steps through its states to 3 with 3 programs found. The ISDB
// output's input carries NEWS (in layer A), MOVIE and SPORT (in layer B);
// programs are placed in and taken out of layers. programs: how many the
// input and Program Select list, "Program 4" ... after the first three.
UnitProfile D78(std::size_t programs = 3);

}  // namespace vek::test::DecoderUnits
