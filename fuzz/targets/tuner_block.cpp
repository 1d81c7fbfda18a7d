// The 142-byte tuner block of the 0x4D unit. Rules: a block decodes only from
// at least 142 bytes, and encoding it gives those bytes back unchanged, the
// bytes the page does not use included.
#include "FuzzSupport.h"
#include "core/TunerBlock.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    size = std::min<std::size_t>(size, 1 << 12);
    const auto block = TunerBlock::Decode(ReplyBytes(data, size));
    FUZZ_CHECK(block.has_value() == (size >= kTunerBlockSize));
    if (block) {
        const auto again = block->Encode();
        FUZZ_CHECK(std::equal(again.begin(), again.end(), data));
        for (std::size_t ch = 0; ch < kTunerChannels; ++ch)
            FUZZ_CHECK(block->kinds[ch] == data[104 + ch]);
    }
    return 0;
}
