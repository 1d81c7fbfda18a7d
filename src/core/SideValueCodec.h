#pragma once
// The values a unit reads and writes with requests of their own beside its
// parameter block: a run of signed integers of one width (1 to 4 bytes),
// least significant byte first, behind the request's echo or the write's
// header.
#include "core/ByteCursor.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vek {

// count values behind the echo of request and `skip` bytes of the reply's
// own (an item number, a length); nullopt unless the reply echoes the
// request and carries all of them, or for a width outside 1 to 4.
std::optional<std::vector<std::int32_t>> DecodeSideValues(ReplyBytes reply, ReplyBytes request, std::size_t count,
                                                          std::size_t width, std::size_t skip = 0);
// The header, then each value cut to width bytes.
std::vector<std::uint8_t> EncodeSideValues(std::span<const std::uint8_t> header, std::span<const std::int32_t> values,
                                           std::size_t width);

}  // namespace vek
