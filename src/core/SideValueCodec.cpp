/*
 * Translates between runs of little-endian integers of 1 to 4 bytes and 32-bit signed values.
 * Decoding checks the sizes, lets DecodeDataReply match the reply to the request, steps over the
 * skipped bytes and widens each field with its sign. Encoding appends the low bytes of each value
 * to the header.
 */
#include "core/SideValueCodec.h"

#include "core/DeviceLink.h"

namespace vek {

namespace {

constexpr std::size_t kWidestSideValue = 4;

bool SideWidthFits(std::size_t width) { return width >= 1 && width <= kWidestSideValue; }

}  // namespace

std::optional<std::vector<std::int32_t>> DecodeSideValues(ReplyBytes reply, ReplyBytes request, std::size_t count,
                                                          std::size_t width, std::size_t skip)
{
    // The product is bounded by what arrived before it becomes a length.
    if (!SideWidthFits(width) || count > reply.size() / width || skip > reply.size())
        return std::nullopt;
    // The skipped bytes are part of the length asked for, so the subspan below still leaves count
    // * width bytes.
    const std::optional<ReplyBytes> all = DecodeDataReply(reply, request, static_cast<int>(skip + count * width));
    if (!all)
        return std::nullopt;
    const ReplyBytes data = all->subspan(skip);
    std::vector<std::int32_t> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t bits = 0;
        for (std::size_t b = 0; b < width; ++b)
            bits |= static_cast<std::uint32_t>(data[i * width + b]) << (8 * b);
        // Sign-extend from the top bit of the field.
        const unsigned unused = 8 * static_cast<unsigned>(kWidestSideValue - width);
        // The left shift is done unsigned to put the field's sign bit at bit 31, and the signed
        // right shift copies it back down. At width 2, bytes FE FF give 0xFFFE, then 0xFFFE0000,
        // then -2; at width 4 both shifts are by 0.
        values[i] = static_cast<std::int32_t>(bits << unused) >> unused;
    }
    return values;
}

std::vector<std::uint8_t> EncodeSideValues(std::span<const std::uint8_t> header, std::span<const std::int32_t> values,
                                           std::size_t width)
{
    std::vector<std::uint8_t> out(header.begin(), header.end());
    out.reserve(header.size() + values.size() * width);
    for (std::int32_t value : values) {
        const auto bits = static_cast<std::uint32_t>(value);
        // Bytes beyond width are dropped without a range check, so 300 at width 1 is sent as 0x2C.
        // A width above 4 still yields 4 bytes a value.
        for (std::size_t b = 0; b < width && b < kWidestSideValue; ++b)
            out.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    }
    return out;
}

}  // namespace vek
