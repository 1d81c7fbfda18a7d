// The NIT list file of the single-output multiplexer page.
// Rules: only a file of the exact size is read, every row has its four
// items, and what was read writes back to a file that reads the same rows.
#include "FuzzSupport.h"
#include "core/NitListRecords.h"

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const auto rows = DecodeNitListFile({data, size}, 4);
    if (!rows)
        return 0;
    FUZZ_CHECK(size == kNitListFileSize);
    for (const NitListRecord& r : *rows)
        FUZZ_CHECK(r.items.size() == 4);
    const auto again = EncodeNitListFile(*rows);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(DecodeNitListFile(*again, 4) == rows);
    return 0;
}
