// The QPSK modulator's parameter reply (47 49 03) and rate reply (47 96).
// Rules: a block only from 15 bytes or more with the echo, its bytes those of
// the reply and 0 past its end; a rate only from a whole reply, within what
// 24 bits give.
#include "FuzzSupport.h"
#include "pages/QpskReplies.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const int n = static_cast<int>(std::min<std::size_t>(size, 64));
    if (const auto block = ReadQpskParams(data, n)) {
        FUZZ_CHECK(n >= 15 && data[0] == 0x47 && data[1] == 0x49 && data[2] == 0x03);
        for (int i = 0; i < kQpskBlockBytes; ++i)
            FUZZ_CHECK((*block)[std::size_t(i)] == (3 + i < n ? data[3 + i] : 0));
    }
    if (const auto kbps = ReadQpskRateKbps(data, n)) {
        FUZZ_CHECK(n >= 5 && data[0] == 0x47 && data[1] == 0x96);
        FUZZ_CHECK(*kbps >= 0 && *kbps <= (0xFFFFFF * 8 >> 10));
    }
    return 0;
}
