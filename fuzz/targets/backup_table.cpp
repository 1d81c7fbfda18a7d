// The teletext multiplexer's backup program table behind the 4-byte echo.
// Rules: a table is taken whole or refused: its count is at most 256 and
// its entries all lie in the reply, each four bytes as sent.
#include "FuzzSupport.h"
#include "core/BackupTable.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    size = std::min<std::size_t>(size, 1 << 16);
    const auto entries = DecodeItemList(std::span(data, size), kBackupTableLayout);
    if (size < 4) {
        FUZZ_CHECK(!entries);
        return 0;
    }
    const std::uint32_t count = data[0] | data[1] << 8 | data[2] << 16 | std::uint32_t(data[3]) << 24;
    FUZZ_CHECK(entries.has_value() == (count <= 256 && 4 + 4 * std::size_t(count) <= size));
    if (entries) {
        FUZZ_CHECK(entries->size() == count);
        for (std::size_t i = 0; i < entries->size(); ++i)
            FUZZ_CHECK(std::equal((*entries)[i].begin(), (*entries)[i].end(), data + 4 + 4 * i));
    }
    return 0;
}
