#pragma once
// The emulated new 4-in-1 encoder (type and tree kind 87, 0x57): its 420-byte
// block (47 57 03 / 04), the channels' aspect ratios (47 57 71 / 72: 16:9 on
// channel 2, else 4:3), the output monitor (47 57 10: three programs at 4700
// packets per second, 7068 kbit/s) and the multiplexing of five channels
// (47 57 01 / 02 / 06 / 07 / 08).
//
//   HeadEndUnit unit(New4In1EncoderUnit());
#include "support/HeadEndEmulator.h"

namespace vek::test {

// Channel n (1 to 4): 3000 + 500 n kbit/s, PIDs 0x100 n + 1 (video), + 2
// (audio), + 0 (PMT), + 1 (PCR), 192 kbit/s audio at 44.1 kHz, Layer2, PAL,
// resolution HD1, hue -5 (0x85) on channel 1, names "Provider" / "Channel n".
Bytes New4In1ChannelRecord(int n);
// The channels, then 10.1.2.3, port 38500, 38500 kbit/s, network 0x1F,
// stream 0x2A, output on, SDT off and the unit's own bytes 0x5A 0xA5.
Bytes New4In1Block();

UnitProfile New4In1EncoderUnit();

}  // namespace vek::test
