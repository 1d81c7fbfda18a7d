// Program-order tables as units send them. Rules: the count kept is at most
// 32 and never more entries than arrived whole; what a set would send is
// exactly 2 + 6n bytes, equal to the bytes received.
#include "FuzzSupport.h"
#include "core/ProgramOrderTable.h"

#include <algorithm>
#include <cstring>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const auto bytes = in.rest();
    TProgramOrderTable table;
    table.Load(bytes);
    FUZZ_CHECK(table.Count() <= TProgramOrderTable::kMaxEntries);
    const auto packed = table.Packed();
    FUZZ_CHECK(packed.size() == 2 + 6 * table.Count());
    if (bytes.size() < 2) {
        FUZZ_CHECK(table.Count() == 0);
        return 0;
    }
    FUZZ_CHECK(packed.size() <= bytes.size());
    FUZZ_CHECK(table.Count() <= bytes[1]);
    FUZZ_CHECK(packed[0] == bytes[0]);
    FUZZ_CHECK(std::memcmp(packed.data() + 2, bytes.data() + 2, packed.size() - 2) == 0);
    for (std::size_t i = 0; i < table.Count(); ++i) {
        const ProgramOrderEntry before = table.Entry(i);
        table.SetNewOrder(i, static_cast<std::uint8_t>(i), 0xBEEF);
        const ProgramOrderEntry after = table.Entry(i);
        FUZZ_CHECK(after.oldIndex == before.oldIndex && after.programNumber == before.programNumber);
        FUZZ_CHECK(after.newIndex == i && after.newProgramNumber == 0xBEEF);
    }
    return 0;
}
