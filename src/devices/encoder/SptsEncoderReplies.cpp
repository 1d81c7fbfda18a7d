/*
 * Decodes a counted run of little-endian words from a reply, leaving the echo check to
 * DecodeDataReply.
 */
#include "devices/encoder/SptsEncoderReplies.h"

#include "core/DeviceLink.h"

namespace vek {

std::optional<std::vector<std::uint32_t>> DecodeLeWords(ReplyBytes reply, ReplyBytes request, std::size_t count)
{
    // Dividing the size instead of multiplying count keeps a huge count from overflowing, and
    // keeps 4 * count within the reply's length.
    if (count > reply.size() / 4)
        return std::nullopt;
    const std::optional<ReplyBytes> data = DecodeDataReply(reply, request, static_cast<int>(4 * count));
    if (!data)
        return std::nullopt;
    ByteReader reader(*data);
    std::vector<std::uint32_t> words(count);
    for (std::uint32_t& word : words)
        word = reader.u32le();
    return words;
}

}  // namespace vek
