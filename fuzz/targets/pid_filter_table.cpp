// PID filter tables as units send them. Rules: never more descriptors than the
// count announces or the bytes hold; packing gives the input's bytes back
// (byte 1 as 0); marking changes bit 7 only.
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
    FUZZ_CHECK(table.Count() == std::min<std::size_t>(bytes[0], fitting));
    FUZZ_CHECK((result == ParseResult::Complete) == (table.Count() == bytes[0]));

    std::array<std::uint8_t, CPidFilterTable::kMaxPackedBytes> out{};
    const int written = table.Pack(out);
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
