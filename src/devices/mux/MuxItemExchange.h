#pragma once
// The item exchange of the two-output multiplexers: a single parameter of
// the unit addressed by an item number (numbers differ per unit type).
//   Get  47 tt 01 item(LE)                          value from reply byte 9
//   Set  47 tt 02 item(LE) 01 00 length(LE) value
// Requests go to the port of the unit selected in the main tree.
#include "frames/SliceBinding.h"

#include <cstdint>

class QRadioButton;

namespace vek {

constexpr int kMuxItemTimeoutMs = 500;
// The IP output items answer at once or not at all.
constexpr int kMuxEchoItemTimeoutMs = 100;

SliceExchange MuxItem(std::uint8_t type, std::uint16_t item, std::size_t size, int timeoutMs = kMuxItemTimeoutMs);

// A flag item on an Enable / Disable pair: any non-zero byte is on. While
// nothing of the unit is known the pair shows Disable, as built.
BoundField MuxEnableRadios(QRadioButton* enable, QRadioButton* disable);

}  // namespace vek
