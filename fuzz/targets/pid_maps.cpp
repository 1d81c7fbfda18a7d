// PID mapping lists in both item forms. Rules: at most 64 items and never
// more than the bytes hold; the result says why fewer were read than
// announced; packing the items read gives the input's item bytes back.
#include "FuzzSupport.h"
#include "core/PidMap.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const bool withChannel = in.u8() & 1;
    const auto bytes = in.rest();
    const std::size_t itemSize = withChannel ? 5 : 4;

    PidMapList list{};
    const ParseResult result = withChannel ? UnpackPidMapList5(bytes, list) : UnpackPidMapList(bytes, list);
    if (bytes.empty()) {
        FUZZ_CHECK(result == ParseResult::Truncated && list.count == 0);
        return 0;
    }
    const std::size_t announced = bytes[0];
    const std::size_t fitting = (bytes.size() - 1) / itemSize;
    const std::size_t wanted = std::min(announced, kMaxPidMapItems);
    FUZZ_CHECK(list.count == std::min(wanted, fitting));
    if (list.count < wanted)
        FUZZ_CHECK(result == ParseResult::Truncated);
    else if (announced > kMaxPidMapItems)
        FUZZ_CHECK(result == ParseResult::Clamped);
    else
        FUZZ_CHECK(result == ParseResult::Complete);

    std::array<std::uint8_t, 5 * kMaxPidMapItems> packed{};
    const int written = withChannel ? PackPidMapList5(packed, list) : PackPidMapList(packed, list);
    FUZZ_CHECK(written == static_cast<int>(itemSize * list.count));
    FUZZ_CHECK(std::memcmp(packed.data(), bytes.data() + 1, static_cast<std::size_t>(written)) == 0);

    // An output one item short is refused.
    if (list.count > 0) {
        const auto shortOut = std::span(packed).first(static_cast<std::size_t>(written) - 1);
        FUZZ_CHECK((withChannel ? PackPidMapList5(shortOut, list) : PackPidMapList(shortOut, list)) == -1);
    }
    return 0;
}
