/*
 * Maps a stream type byte to display text through two switches that share one fallback for values
 * without a case.
 */
#include "core/StreamTypeNames.h"

#include <cstdio>

namespace vek {

namespace {
std::string FallbackName(std::uint8_t streamType)
{
    char text[16];
    // Pads to two upper-case hex digits: 10 becomes type:0x0A, nine characters and the NUL, which
    // fit the 16.
    std::snprintf(text, sizeof text, "type:0x%2.2X", static_cast<unsigned>(streamType));
    return text;
}
}  // namespace

std::string StreamTypeName(std::uint8_t streamType)
{
    switch (streamType) {
    case 0x01: return "MPEG1 Video";
    case 0x02: return "MPEG2 Video";
    case 0x03: return "MPEG1 Audio";
    case 0x04: return "MPEG2 Audio";
    case 0x05: return "private sections";
    case 0x06: return "pes private";
    case 0x1B: return "H.264 Video";
    case 0x81: return "AC-3 Audio";
    default: return FallbackName(streamType);
    }
}

// This switch has fewer cases than StreamTypeName: 0x1B and 0x81 have names there but come out
// here as type:0x1B and type:0x81.
std::string StreamKindLabel(std::uint8_t streamType)
{
    switch (streamType) {
    case 0x01:
    case 0x02: return "VideoPid";
    case 0x03:
    case 0x04: return "AudioPid";
    case 0x05: return "private sections";
    case 0x06: return "pes private";
    default: return FallbackName(streamType);
    }
}

}  // namespace vek
