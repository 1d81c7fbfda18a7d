#pragma once
// The emulated satellite modulators: the DVB-S2 modulator 0x76 (firmware
// version 3, RF output) and the DVB-S modulator 0x4B (version 0x0103, IF
// output), each with its 72-byte block, and the descrambler's program lists:
// parse 47 t 30, per program index the summary, names and streams of the
// input (0x31) and output (0x32) list, select / unselect 47 t 34 i 01 / 00.
//
//   HeadEndUnit unit(SatModulatorUnit(0x76));
//   ... TfmD76 frame: Get, Set, Parse In, "->", Refresh Output ...
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"

#include <cstdint>
#include <string>

namespace vek::test {

// DVB-S2 8PSK, external clock, ASI2, roll-off 0.25, MODCOD 14 "3/4", pilots,
// 27.5 Mbaud, 1200 MHz, 10.0 dB, modulation on, BISS mode 1 with session word
// 11 22 33 44 55 66, the unit's own bytes 0xA7 at 7 and 0xB4 0xB5 at 42..43.
Bytes SatModulatorBlock();

// A program of the emulated input: number 0x101 + n, PMT 0x100 + 16 n,
// PCR 0x101 + 16 n, video (type 2) and audio (type 4), "Sat-<n>".
struct SatProgram {
    std::uint16_t number;
    std::uint16_t pmtPid;
    std::uint16_t pcrPid;
    std::string name;
    std::string provider;
    std::vector<std::pair<std::uint8_t, std::uint16_t>> streams;  // type, PID
    bool selected = false;
};
SatProgram SatInputProgram(int n);

// The three replies of one program of a list of `count` programs.
Bytes SatSummaryReply(const Bytes& request, std::uint8_t count, const SatProgram& p);
Bytes SatNamesReply(const Bytes& request, const SatProgram& p);
Bytes SatStreamsReply(const Bytes& request, const SatProgram& p);

// One reply datagram.
std::vector<FakeDevice::Reply> OneSatReply(Bytes bytes);

// typeCode 0x76 or 0x4B. Three programs on the input once parsed (none
// before), the second of them selected.
UnitProfile SatModulatorUnit(int typeCode);

}  // namespace vek::test
