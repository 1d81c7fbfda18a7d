#pragma once
// Emulated single-channel encoders: the SDI encoder (type 0x62, 204-byte
// block) and the IP encoder (tree kind 21, identity 0x56, 210-byte block and
// its audio gain item).
//
//   HeadEndUnit sdi(SingleEncoderUnits::Sdi());
//   HeadEndUnit ip(SingleEncoderUnits::IpEncoder());
#include "support/HeadEndEmulator.h"

namespace vek::test::SingleEncoderUnits {

// Plausible blocks; bytes no control owns carry marks that must come back.
Bytes SdiBlock();
Bytes IpEncoderBlock();
// The gain item as the unit keeps it: 01 00 04 00, then the value.
Bytes IpEncoderGainItem(std::int32_t gain);

UnitProfile Sdi();
UnitProfile IpEncoder();

}  // namespace vek::test::SingleEncoderUnits
