// The DS3 QAM modulator's configuration file. Rules: only a file within the
// largest size reads, with at most 128 programs per table and sections of
// whole items; no record reads marked as holding less than its unit listed;
// what reads writes back to the same bytes (the word after the magic and
// each record's mark written as zero).
#include "FuzzSupport.h"
#include "core/Ds3ModulatorFile.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const auto file = ParseDs3ModulatorFile(bytes);
    if (!file)
        return 0;
    FUZZ_CHECK(size <= kDs3FileMaxSize);
    for (int o = 0; o < 2; ++o) {
        FUZZ_CHECK(file->outputs[o].programCount <= kMaxPrograms);
        for (const ProgramRecord& r : file->outputs[o].programs)
            FUZZ_CHECK(r.listedBeyond == 0);
    }
    for (const auto& section : file->pidPass)
        FUZZ_CHECK(section.size() % kDs3PidPassItemSize == 0 && section.size() <= 256);
    std::vector<std::uint8_t> expected(bytes.begin(), bytes.end());
    std::fill(expected.begin() + 4, expected.begin() + 8, 0);
    ClearListedBeyond(std::span(expected).subspan(kDs3FileHeadSize + kDs3QamBlockSize, 2 * sizeof(ProgramTable)));
    FUZZ_CHECK(BuildDs3ModulatorFile(*file) == expected);
    return 0;
}
