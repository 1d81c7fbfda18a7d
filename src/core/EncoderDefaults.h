#pragma once
// The single-channel encoder's factory defaults as its page puts them into
// the block; the bitrate control mode (111) and bytes 0, 29 and 112 stay as
// they are.
//
//   EncoderParamBlock block = kept;
//   ApplyEncoderDefaults(block);   // CVBS, IBBP, 6000 kbit/s, Layer2, ... byte 57 = 1
#include "core/EncoderBlocks.h"

namespace vek {

// Layer 2: the layer the factory defaults have always sent.
constexpr std::uint32_t kEncoderDefaultLayer = 2;

void ApplyEncoderDefaults(EncoderParamBlock& block);

}  // namespace vek
