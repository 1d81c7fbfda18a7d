// The single-output multiplexer's configuration image.
// Rules: only an image of the exact size is read; what it read stays within
// the capacities a replay relies on, no record reads marked as holding less
// than its unit listed, and it writes back to the same image parts.
#include "FuzzSupport.h"
#include "core/MuxConfigFile.h"

#include <cstring>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const auto image = DecodeMuxConfigFile({data, size});
    if (!image)
        return 0;
    FUZZ_CHECK(size == kMuxConfigFileSize);
    for (const ProgramTable& t : *image->tables) {
        FUZZ_CHECK(t.programCount <= kMaxPrograms);
        for (std::uint32_t i = 0; i < t.programCount; ++i)
            FUZZ_CHECK(t.programs[i].streamCount <= kMaxStreams && t.programs[i].ecmPidCount <= kMaxEcmPids);
        for (const ProgramRecord& r : t.programs)
            FUZZ_CHECK(r.listedBeyond == 0);
    }
    FUZZ_CHECK(image->outputCa.count <= kMaxCaEntries);
    for (const auto& list : image->pidPass)
        FUZZ_CHECK(list.size() <= kMuxConfigPidPassBytes);
    FUZZ_CHECK(image->aux.size() <= kMuxConfigAuxBytes);
    const auto again = DecodeMuxConfigFile(EncodeMuxConfigFile(*image));
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(std::memcmp(again->tables.get(), image->tables.get(), sizeof(*image->tables)) == 0);
    FUZZ_CHECK(again->pidPass == image->pidPass && again->aux == image->aux);
    return 0;
}
