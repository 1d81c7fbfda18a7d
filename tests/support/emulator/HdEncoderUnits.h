#pragma once
// Emulated single-channel HD encoders: the 0x61 unit (140-byte block, its
// identity version choosing the audio coding and gain range) and the 0x77
// unit with its two IP output records, each with gain, TTL and null-packet
// filter beside the block.
//
//   HeadEndUnit hd(HdEncoderUnits::D61(2));   // version 2: AAC, gain 0 to 16
//   HeadEndUnit d77(HdEncoderUnits::D77());
#include "support/HeadEndEmulator.h"

namespace vek::test::HdEncoderUnits {

// Plausible blocks; bytes no control owns carry marks that must come back.
Bytes D61Block();
Bytes D77Block();
// IP output record n (1 or 2): 239.2.0.n, port 5000 + n, output 2 disabled.
Bytes D77Output(int n);

UnitProfile D61(int version);
UnitProfile D77();

}  // namespace vek::test::HdEncoderUnits
