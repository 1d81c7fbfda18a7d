#pragma once
// The emulated tuner transcoder (type 0x92): its parameter block and its
// stream block, each kept and answered as the unit does.
//
//   HeadEndUnit d92(TranscoderUnits::D92());
#include "support/HeadEndEmulator.h"

#include <string>
#include <vector>

namespace vek::test::TranscoderUnits {

// A plausible 96-byte parameter block: DVB-S tuner, HD hardware, full signal;
// reset counter 7 and search counter 3.
Bytes D92ParamBlock();
// A plausible 63-byte stream block.
Bytes D92StreamBlock();

// One 38-byte entry of the input's program list.
Bytes D92ProgramEntry(const std::string& name, bool scrambled);
// The list reply in 1000-byte fragments behind 47 type 13 01 index count.
std::vector<FakeDevice::Reply> D92ListFragments(const std::vector<Bytes>& entries, std::uint8_t type = 0x92);

// Answers its blocks, a three-program list ("News", a blank name,
// "Sports HD") and a search that ends with 12 programs.
UnitProfile D92();

}  // namespace vek::test::TranscoderUnits
