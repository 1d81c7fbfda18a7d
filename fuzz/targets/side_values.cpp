// The values read and written beside a unit's block. The input's first byte
// picks how many values are asked for (bits 0-3) and their width (bits 4-6,
// 0 and 5 to 7 being no width); the rest is the reply to 47 73 04.
// Rules: values come only for a width of 1 to 4, when the reply echoes the
// request and carries them all, each sign-extended from its bytes, least
// significant first; written values read back as themselves.
#include "FuzzSupport.h"
#include "core/SideValueCodec.h"

#include <algorithm>
#include <array>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    size = std::min<std::size_t>(size, 1 << 16);
    if (size == 0)
        return 0;
    const std::size_t count = data[0] & 0x0F;
    const std::size_t width = (data[0] >> 4) & 0x07;
    const ReplyBytes reply(data + 1, size - 1);
    static constexpr std::array<std::uint8_t, 3> request = {0x47, 0x73, 0x04};
    const bool echoed = reply.size() >= 3 && std::equal(request.begin(), request.end(), reply.begin());
    const bool fits = width >= 1 && width <= 4;

    const auto values = DecodeSideValues(reply, request, count, width);
    FUZZ_CHECK(values.has_value() == (fits && echoed && reply.size() >= 3 + count * width));
    if (!values)
        return 0;
    FUZZ_CHECK(values->size() == count);
    for (std::size_t i = 0; i < count; ++i) {
        std::int64_t expected = 0;
        for (std::size_t b = width; b-- > 0;)
            expected = expected * 256 + reply[3 + i * width + b];
        if (reply[3 + i * width + width - 1] & 0x80)
            expected -= std::int64_t{1} << (8 * width);
        FUZZ_CHECK((*values)[i] == expected);
    }
    const std::vector<std::uint8_t> written = EncodeSideValues(request, *values, width);
    FUZZ_CHECK(written.size() == 3 + count * width);
    FUZZ_CHECK(std::equal(written.begin(), written.end(), reply.begin()));
    FUZZ_CHECK(DecodeSideValues(written, request, count, width) == values);
    return 0;
}
