// The communications unit's ".cfg" file. Rules: a file either fills the ten
// fields or leaves the block untouched; bytes no key owns never change; a
// taken file written again and read back gives the same block.
#include "FuzzSupport.h"
#include "core/CommsUnitConfig.h"

#include <algorithm>
#include <string_view>
#include <vector>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 1 << 16));
    const std::vector<std::uint8_t> before(kCommsUnitBlockSize, 0x5A);
    std::vector<std::uint8_t> block = before;
    if (ApplyCommsUnitConfig(text, block)) {
        FUZZ_CHECK(block == before);
        return 0;
    }
    for (std::size_t at : {8, 9, 10, 11, 32, 60, 72, 80, 84, 91})
        FUZZ_CHECK(block[at] == 0x5A);
    std::vector<std::uint8_t> again(kCommsUnitBlockSize, 0x5A);
    FUZZ_CHECK(!ApplyCommsUnitConfig(CommsUnitConfigText(block), again));
    FUZZ_CHECK(again == block);
    return 0;
}
