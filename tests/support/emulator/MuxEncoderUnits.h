#pragma once
// Emulated multiplexing 4-channel encoders: the H.264 4-in-1 encoder (0x66,
// high-definition firmware 0x2001) and the HDMI encoder (0x87), their block,
// the values beside it and the output monitor.
//
//   HeadEndUnit d66(MuxEncoderUnits::D66());
#include "support/HeadEndEmulator.h"

namespace vek::test::MuxEncoderUnits {

// A plausible 104-byte channel record of channel n (1 to 4).
Bytes ChannelRecord(int n);
// The 452-byte block the 0x66 unit starts with.
Bytes D66Block();

UnitProfile D66();

}  // namespace vek::test::MuxEncoderUnits
