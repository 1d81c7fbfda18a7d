// The single-output multiplexer's output list as read after a remote load.
// Rules: no entry beyond what the reply carries or the count announces, in
// list order, PIDs within 13 bits, names within 14 characters, at most two
// CA systems.
#include "FuzzSupport.h"
#include "core/CompactOutputList.h"

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const CompactOutputList list = ReadCompactOutputList({data, size});
    FUZZ_CHECK(list.entries.size() <= static_cast<std::size_t>(list.announced));
    FUZZ_CHECK(size < 4 || 4 + 36 * list.entries.size() <= size);
    FUZZ_CHECK(list.caSystems.size() <= 2);
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const CompactOutputEntry& e = list.entries[i];
        FUZZ_CHECK(e.position == static_cast<int>(i));
        FUZZ_CHECK(e.pmtPid <= 0x1FFF && e.pcrPid <= 0x1FFF);
        FUZZ_CHECK(e.ecmPid[0] <= 0x1FFF && e.ecmPid[1] <= 0x1FFF);
        FUZZ_CHECK(e.name.size() <= 14);
    }
    return 0;
}
