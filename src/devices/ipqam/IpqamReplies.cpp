#include "devices/ipqam/IpqamReplies.h"

#include <algorithm>
#include <array>

namespace vek {
namespace {

// Big-endian 32-bit words: a card count, then three words per card.
constexpr std::array<std::uint32_t, 10> kThreeCardPattern = {3, 2, 1, 1, 2, 1, 1, 2, 1, 1};
constexpr std::array<std::uint32_t, 4> kOneCardPattern = {1, 2, 1, 1};

template <std::size_t N>
bool StartsWith(ReplyBytes block, const std::array<std::uint32_t, N>& words)
{
    ByteReader in(block);
    // A block shorter than the pattern fails on ok() before its value counts, so an empty block
    // ends up as Full.
    return std::all_of(words.begin(), words.end(), [&in](std::uint32_t w) {
        const std::uint32_t v = in.u32be();
        return in.ok() && v == w;
    });
}

}  // namespace

CardLayout ClassifyCardLayout(ReplyBytes block)
{
    // The patterns already differ in their first word, 3 against 1, so the order of these tests
    // does not matter.
    if (StartsWith(block, kThreeCardPattern))
        return CardLayout::ThreeCard;
    if (StartsWith(block, kOneCardPattern))
        return CardLayout::OneCard;
    return CardLayout::Full;
}

std::optional<ServiceAddress> DecodeServiceAddressReply(ReplyBytes reply)
{
    ByteReader in(reply);
    in.skip(3);
    ServiceAddress address;
    address.ip = in.u32le();
    address.mask = in.u32le();
    if (!in.ok())
        return std::nullopt;
    return address;
}

std::vector<std::uint8_t> EncodeServiceAddressSet(int typeCode, const ServiceAddress& address)
{
    ByteBuilder out;
    out.u8(0x47);
    out.u8(static_cast<std::uint8_t>(typeCode));
    out.u8(0x19);
    out.u32le(address.ip);
    out.u32le(address.mask);
    return out.take();
}

std::optional<std::uint32_t> DecodeGatewayReply(ReplyBytes reply)
{
    ByteReader in(reply);
    in.skip(4);
    const std::uint32_t gateway = in.u32be();
    if (!in.ok())
        return std::nullopt;
    return gateway;
}

std::vector<std::uint8_t> EncodeGatewaySet(int typeCode, int card, std::uint32_t gateway)
{
    ByteBuilder out;
    out.u8(0x47);
    out.u8(static_cast<std::uint8_t>(typeCode));
    out.u8(0x21);
    out.u8(static_cast<std::uint8_t>(card));
    out.u32be(gateway);
    return out.take();
}

}  // namespace vek
