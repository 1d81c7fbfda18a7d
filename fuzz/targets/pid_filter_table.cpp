// PID filter tables as units send them. Rules: never more descriptors than the
// two-byte count announces or the bytes hold; whole only when every announced
// descriptor came and the count is at most 255; a whole table packs to the
// input's bytes, a larger one is refused; marking changes bit 7 only.
#include "FuzzSupport.h"
#include "core/PidFilterTable.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const auto bytes = in.rest();
    CPidFilterTable table;
    const ParseResult result = table.Load(bytes);
    if (bytes.size() < 2) {
        FUZZ_CHECK(result == ParseResult::Truncated && table.Count() == 0);
        return 0;
    }
    const std::size_t fitting = (bytes.size() - 2) / 3;
    const std::size_t announced = bytes[0] | std::size_t(bytes[1]) << 8;
    FUZZ_CHECK(table.Count() == std::min<std::size_t>(announced, fitting));
    FUZZ_CHECK((result == ParseResult::Complete) ==
               (table.Count() == announced && announced <= CPidFilterTable::kMaxEntries));

    std::array<std::uint8_t, CPidFilterTable::kMaxPackedBytes> out{};
    const int written = table.Pack(out);
    if (table.Count() > CPidFilterTable::kMaxEntries) {
        FUZZ_CHECK(written == -1);
        return 0;
    }
    FUZZ_CHECK(written == static_cast<int>(2 + 3 * table.Count()));
    FUZZ_CHECK(out[0] == table.Count() && out[1] == 0);
    FUZZ_CHECK(std::memcmp(out.data() + 2, bytes.data() + 2, static_cast<std::size_t>(written) - 2) == 0);

    for (std::size_t i = 0; i < table.Count(); ++i) {
        const std::uint8_t before = table.At(i).flags;
        table.SetMarked(i, !table.At(i).marked());
        FUZZ_CHECK((table.At(i).flags ^ before) == 0x80);
    }
    return 0;
}
