#pragma once
// The item exchange of the two-output multiplexers: a single parameter of
// the unit addressed by an item number (numbers differ per unit type).
//   Get  47 tt 01 item(LE)                          value from reply byte 9
//   Set  47 tt 02 item(LE) 01 00 length(LE) value
// Requests go to the port of the unit selected in the main tree.
#include "frames/SliceBinding.h"

#include <cstdint>

namespace vek {

constexpr int kMuxItemTimeoutMs = 500;
// The IP output items answer at once or not at all.
constexpr int kMuxEchoItemTimeoutMs = 100;

SliceExchange MuxItem(std::uint8_t type, std::uint16_t item, std::size_t size, int timeoutMs = kMuxItemTimeoutMs);

}  // namespace vek
