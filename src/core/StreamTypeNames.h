#pragma once
// Names of ISO/IEC 13818-1 stream types as program trees and dialogs show them.
#include <cstdint>
#include <string>

namespace vek {

// "MPEG2 Video", "H.264 Video", ...; any other type "type:0x%2.2X".
std::string StreamTypeName(std::uint8_t streamType);
// The coarser kind of the edit dialogs: "VideoPid" (1, 2), "AudioPid" (3, 4),
// "private sections" (5), "pes private" (6), else "type:0x%2.2X".
std::string StreamKindLabel(std::uint8_t streamType);

}  // namespace vek
