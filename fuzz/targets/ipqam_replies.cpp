// The IPQAM frame's replies: the card layout block, the service address
// (47 t 18) and the gateway (47 t 20 card). Rules: a layout is one of the two
// patterns only when the leading words are exactly that pattern; the address
// and the gateway come only from a reply that carries all their bytes, in
// their byte orders, and encode back to the same bytes.
#include "FuzzSupport.h"
#include "devices/ipqam/IpqamReplies.h"

#include <algorithm>

using namespace vek;

namespace {
bool StartsWithWords(const std::uint8_t* data, std::size_t size, std::initializer_list<std::uint32_t> words)
{
    if (size < words.size() * 4)
        return false;
    std::size_t at = 0;
    for (std::uint32_t w : words) {
        const std::uint32_t v = std::uint32_t(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
        if (v != w)
            return false;
        at += 4;
    }
    return true;
}
}  // namespace

VEK_FUZZ_TARGET(data, size)
{
    size = std::min<std::size_t>(size, 1 << 16);
    const ReplyBytes bytes(data, size);

    const CardLayout layout = ClassifyCardLayout(bytes);
    const bool three = StartsWithWords(data, size, {3, 2, 1, 1, 2, 1, 1, 2, 1, 1});
    const bool one = StartsWithWords(data, size, {1, 2, 1, 1});
    FUZZ_CHECK((layout == CardLayout::ThreeCard) == three);
    FUZZ_CHECK((layout == CardLayout::OneCard) == (one && !three));

    const auto address = DecodeServiceAddressReply(bytes);
    FUZZ_CHECK(address.has_value() == (size >= 11));
    if (address) {
        const auto request = EncodeServiceAddressSet(0x4A, *address);
        FUZZ_CHECK(request.size() == 11 && std::equal(request.begin() + 3, request.end(), data + 3));
    }

    const auto gateway = DecodeGatewayReply(bytes);
    FUZZ_CHECK(gateway.has_value() == (size >= 8));
    if (gateway) {
        const auto request = EncodeGatewaySet(0x4A, 2, *gateway);
        FUZZ_CHECK(request.size() == 8 && std::equal(request.begin() + 4, request.end(), data + 4));
    }
    return 0;
}
