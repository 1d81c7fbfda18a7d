// The encoder-multiplexer's configuration file. Rules: only an image of the
// exact size with the magic reads, with at most 128 programs of at most 32
// streams per table, an on/off length of at most 640 and PID pass lists of
// 0 to 64 items, no record marked as holding less than its unit listed; what
// reads builds again into an image that reads the same.
#include "FuzzSupport.h"
#include "core/EnMulConfigFile.h"

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const auto file = ParseEnMulConfigFile(std::span<const std::uint8_t>(data, size));
    if (!file)
        return 0;
    FUZZ_CHECK(size == kEnMulFileSize);
    FUZZ_CHECK(file->onOff.length <= kOnOffBytes);
    for (int c = 0; c < kEnMulChannels; ++c) {
        FUZZ_CHECK(file->outputs[c].programCount <= kMaxPrograms);
        for (const ProgramRecord& r : file->outputs[c].programs)
            FUZZ_CHECK(r.listedBeyond == 0);
    }
    for (const PidPassList& list : file->pidPass)
        FUZZ_CHECK(list.count >= 0 && list.count <= kMaxPidPassItems);
    const std::vector<std::uint8_t> image = BuildEnMulConfigFile(*file);
    const auto again = ParseEnMulConfigFile(image);
    FUZZ_CHECK(again && BuildEnMulConfigFile(*again) == image);
    return 0;
}
