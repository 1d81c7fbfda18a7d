// The ATSC-T modulator's parameter file. Rules: only a file of exactly the
// magic and one block reads; what reads writes back to the same bytes.
#include "FuzzSupport.h"
#include "core/AtscParameterFile.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const auto block = DecodeAtscParameterFile(bytes);
    if (!block)
        return 0;
    FUZZ_CHECK(size == kAtscFileSize);
    const auto written = EncodeAtscParameterFile(*block);
    FUZZ_CHECK(std::equal(written.begin(), written.end(), bytes.begin(), bytes.end()));
    return 0;
}
