// NIT sections from a unit, whole or in transport-stream packets. Rules: a
// refused section leaves the model as it was; a section read and written
// again reads back to the same bytes; rebuilt sections never hold more than
// the packets carried.
#include "FuzzSupport.h"
#include "core/NitSection.h"

#include <vector>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    NitSection section;
    section.networkId = 0xBEEF;
    if (!ParseNitSection(bytes, section)) {
        FUZZ_CHECK(section.networkId == 0xBEEF && section.descriptors.empty() && section.streams.empty());
    } else if (const auto written = SerialiseNitSection(section)) {
        FUZZ_CHECK(written->size() <= kNitSectionBuffer);
        NitSection back;
        FUZZ_CHECK(ParseNitSection(*written, back));
        FUZZ_CHECK(SerialiseNitSection(back) == written);
    }
    std::size_t rebuilt = 0;
    for (const auto& s : SectionsFromTsPackets(bytes)) {
        rebuilt += s.size();
        NitSection any;
        ParseNitSection(s, any);
    }
    FUZZ_CHECK(rebuilt <= size);
    return 0;
}
