#pragma once
// Emulated multiplexing 4-channel encoders: the H.264 4-in-1 encoder (0x66,
// high-definition firmware 0x2001) and the HDMI encoder (0x87), their block,
// the values beside it and the output monitor.
//
//   HeadEndUnit d66(MuxEncoderUnits::D66());
//   HeadEndUnit d87(MuxEncoderUnits::D87());
#include "support/HeadEndEmulator.h"

namespace vek::test::MuxEncoderUnits {

// A plausible 104-byte channel record of channel n (1 to 4); hdmi: the
// values of the 0x87 unit's HDMI inputs.
Bytes ChannelRecord(int n, bool hdmi);
// The blocks the units start with: 452 bytes (0x66), 435 bytes (0x87).
Bytes D66Block();
Bytes D87Block();

// The multiplexing of five input channels of two programs each: the switch
// table (read 47 t rs 02 00, written 47 t ws ...), the input lists (47 t ri
// ch), the output lists and the apply (47 t o ch 00 / 01); a program send
// (47 t sp) renames an output program. Commands default to the 0x66 unit's.
struct MultiplexCommands {
    std::uint8_t readSwitch = 0x51;
    std::uint8_t writeSwitch = 0x52;
    std::uint8_t readInput = 0x56;
    std::uint8_t sendProgram = 0x57;
    std::uint8_t output = 0x58;
};
UnitResponder Multiplexing(std::uint8_t type, MultiplexCommands cmds = {});

UnitProfile D66();
UnitProfile D87();

}  // namespace vek::test::MuxEncoderUnits
