// The DS3 QAM modulator's configuration file. Rules: only a file within the
// largest size reads, with at most 128 programs per table and sections of
// whole items; what reads writes back to the same bytes (the word after the
// magic is written as zero).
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
    for (int o = 0; o < 2; ++o)
        FUZZ_CHECK(file->outputs[o].programCount <= kMaxPrograms);
    for (const auto& section : file->pidPass)
        FUZZ_CHECK(section.size() % kDs3PidPassItemSize == 0 && section.size() <= 256);
    std::vector<std::uint8_t> expected(bytes.begin(), bytes.end());
    std::fill(expected.begin() + 4, expected.begin() + 8, 0);
    FUZZ_CHECK(BuildDs3ModulatorFile(*file) == expected);
    return 0;
}
