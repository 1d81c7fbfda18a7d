// The replies beside the SPTS encoders' block. The input's first byte picks
// how many words are asked for (0..15); the rest is the reply to 47 71 60.
// Rules: words come only when the reply echoes the request and carries them
// all, each its four bytes least significant first.
#include "FuzzSupport.h"
#include "devices/encoder/SptsEncoderReplies.h"

#include <algorithm>
#include <array>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    size = std::min<std::size_t>(size, 1 << 16);
    if (size == 0)
        return 0;
    const std::size_t count = data[0] & 0x0F;
    const ReplyBytes reply(data + 1, size - 1);
    static constexpr std::array<std::uint8_t, 3> request = {0x47, 0x71, 0x60};
    const bool echoed = reply.size() >= 3 && std::equal(request.begin(), request.end(), reply.begin());

    const auto words = DecodeLeWords(reply, request, count);
    FUZZ_CHECK(words.has_value() == (echoed && reply.size() >= 3 + 4 * count));
    if (words) {
        FUZZ_CHECK(words->size() == count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* p = reply.data() + 3 + 4 * i;
            FUZZ_CHECK((*words)[i] == (p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24));
        }
    }
    return 0;
}
