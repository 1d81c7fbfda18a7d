// The stand-alone scrambler's configuration file. Rules: only a file with the
// magic reads; every record it gives is 1 to 1024 bytes; what reads builds
// again into the same bytes.
#include "FuzzSupport.h"
#include "core/ScramblerConfigFile.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const std::span<const std::uint8_t> file(data, size);
    const auto records = ParseScramblerFile(file);
    if (!records)
        return 0;
    for (const ScramblerFileRecord& record : *records)
        FUZZ_CHECK(!record.empty() && record.size() <= kScramblerFileRecordLimit);
    const std::vector<std::uint8_t> again = BuildScramblerFile(*records);
    FUZZ_CHECK(again.size() == size && std::equal(again.begin(), again.end(), file.begin()));
    return 0;
}
