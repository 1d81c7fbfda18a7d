#pragma once
// Emulated four-channel SPTS encoders: their block of four channel records
// and the values beside it, each kept and answered as the units do.
//
//   HeadEndUnit d71(EncoderUnits::D71());   // type 0x71, gains 0 to 16
//   HeadEndUnit d73(EncoderUnits::D73());   // type 0x73
#include "support/HeadEndEmulator.h"

namespace vek::test::EncoderUnits {

// One plausible 112-byte channel record of channel n (1 to 4). With d73
// the bytes 16-17 carry the program number and 108 counts 0 as IP output on.
Bytes ChannelRecord(int n, bool d73);

UnitProfile D71();
UnitProfile D73();

}  // namespace vek::test::EncoderUnits
