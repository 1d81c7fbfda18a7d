#pragma once
// The replies of the SPTS encoders' commands beside their block (bitrates,
// gains, profile and program tables, one-byte values), as pure functions
// over the bytes received; an empty reply is one that did not come.
#include "core/ByteCursor.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vek {

// count 32-bit words, least significant byte first, behind the echo of the
// request; nullopt unless the reply echoes it and carries all of them.
std::optional<std::vector<std::uint32_t>> DecodeLeWords(ReplyBytes reply, ReplyBytes request, std::size_t count);
// The signed byte behind the echo of the request.
std::optional<std::int8_t> DecodeSignedByte(ReplyBytes reply, ReplyBytes request);

}  // namespace vek
