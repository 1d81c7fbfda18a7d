/*
 * Decodes two fixed-layout payloads, with the echo already removed by the caller. Each is refused
 * when short, and surplus bytes are ignored.
 */
#include "core/DA0Replies.h"

#include <algorithm>

namespace vek {

std::optional<DA0Status> DecodeDA0Status(ReplyBytes payload)
{
    if (payload.size() < kDA0StatusSize)
        return std::nullopt;
    ByteReader r(payload);
    DA0Status status;
    status.programCount = r.u32le();
    status.bitrateKbps = r.u32le();
    // The lamps end at byte 13; the remaining three of the 16 are not read.
    for (std::uint8_t& lamp : status.lamps)
        lamp = r.u8();
    return status;
}

std::optional<DA0AudioNames> DecodeDA0AudioNames(ReplyBytes payload)
{
    if (payload.size() < kDA0AudioNamesSize)
        return std::nullopt;
    DA0AudioNames names;
    for (std::size_t i = 0; i < kDA0AudioTracks; ++i) {
        // Track 1 takes bytes 33 to 64.
        const ReplyBytes name = payload.subspan(1 + i * kDA0AudioNameSize, kDA0AudioNameSize);
        names[i].assign(name.begin(), std::find(name.begin(), name.end(), std::uint8_t{0}));
    }
    return names;
}

}  // namespace vek
