#pragma once
// The version of the NITs the multiplexer pages send (single-output and
// teletext): one counter for the process, 0 at start; each send takes the
// next value modulo 32, so the first send carries 1 and the 32nd 0.
#include <cstdint>

namespace vek {

std::uint8_t NextNitVersion();

}  // namespace vek
