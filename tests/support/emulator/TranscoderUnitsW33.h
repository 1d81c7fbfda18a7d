#pragma once
// The emulated tuner transcoder (type 0x92): its parameter block and its
// stream block, each kept and answered as the unit does.
//
//   HeadEndUnit d92(TranscoderUnits::D92());
#include "support/HeadEndEmulator.h"

namespace vek::test::TranscoderUnits {

// A plausible 96-byte parameter block: DVB-S tuner, HD hardware, full signal;
// reset counter 7 and search counter 3.
Bytes D92ParamBlock();
// A plausible 63-byte stream block.
Bytes D92StreamBlock();

UnitProfile D92();

}  // namespace vek::test::TranscoderUnits
