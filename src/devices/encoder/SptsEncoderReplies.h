#pragma once
// The bitrate report of the SPTS encoders, as a pure function over the bytes
// received; an empty reply is one that did not come. (The values beside the
// block are side rows: core/SideValueCodec.h.)
#include "core/ByteCursor.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vek {

// count 32-bit words, least significant byte first, behind the echo of the
// request; nullopt unless the reply echoes it and carries all of them.
std::optional<std::vector<std::uint32_t>> DecodeLeWords(ReplyBytes reply, ReplyBytes request, std::size_t count);

}  // namespace vek
