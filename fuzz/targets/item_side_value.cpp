// A value read as an item of its own: the reply to 47 56 05 01 00 echoes the
// request, carries four bytes of the item's own (01 00 04 00), then the
// signed 32-bit value, least significant byte first.
// Rules: the value comes only when the reply echoes the request and carries
// all 13 bytes; it is then the word at bytes 9 to 12, whatever bytes 5 to 8
// hold.
#include "FuzzSupport.h"
#include "core/SideValueCodec.h"

#include <algorithm>
#include <array>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    size = std::min<std::size_t>(size, 1 << 16);
    const ReplyBytes reply(data, size);
    static constexpr std::array<std::uint8_t, 5> request = {0x47, 0x56, 0x05, 0x01, 0x00};
    const bool echoed = reply.size() >= request.size() && std::equal(request.begin(), request.end(), reply.begin());

    const auto values = DecodeSideValues(reply, request, 1, 4, 4);
    FUZZ_CHECK(values.has_value() == (echoed && reply.size() >= 13));
    if (!values)
        return 0;
    FUZZ_CHECK(values->size() == 1);
    const std::uint32_t word = reply[9] | reply[10] << 8 | reply[11] << 16 | static_cast<std::uint32_t>(reply[12]) << 24;
    FUZZ_CHECK((*values)[0] == static_cast<std::int32_t>(word));
    return 0;
}
