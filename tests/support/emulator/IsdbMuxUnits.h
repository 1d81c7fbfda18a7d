#pragma once
// The emulated ISDB-T remultiplexer (type 0x89): its output, clock,
// stream-id, table-layer and PMT-layer blocks, the twelve table send
// speeds, the per-output NIT block moved in 200-byte pieces and the
// per-output local-time-offset lists; the programs of its inputs (CH01:
// ONE, TWO; CH05: NEWS in layers A and B of output 1, SPORT, MOVIE, MUSIC)
// with their placement, selection, removal and modification.
//
//   HeadEndUnit unit(IsdbMuxUnit());
//   ... TfmD89 frame: Get, Set, speeds, NIT, local time ...
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"

#include <cstdint>

namespace vek::test {

// Output 1: mode 3, guard 1/8, partial reception, segments 1 + 12 + 0; output
// 2: mode 2, segments 5 + 4 + 4. TS ids 7FE1 and 7FE2, PMT01 in layer A and
// PMT02 in layer B of output 1.
Bytes IsdbMuxOutputBlock(std::uint8_t output);
Bytes IsdbMuxStreamIdBlock(std::uint8_t output);
Bytes IsdbMuxTableLayerBlock(std::uint8_t output);
Bytes IsdbMuxPmtLayerBlock(std::uint8_t output);
// Table send speed of (output, value index): 10 x index + output + 1.
std::uint32_t IsdbMuxSpeed(std::uint8_t output, std::uint8_t index);
// Output 1's NIT: enabled, version 3, network 0x7FE1 "ISDB-T", TS 0x12 and
// 0x13; output 2's is empty. 4268 bytes each.
Bytes IsdbMuxNitBlock(std::uint8_t output);

UnitProfile IsdbMuxUnit();

}  // namespace vek::test
