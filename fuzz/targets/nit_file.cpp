// The NIT settings file, with and without its satellite part. Rules: a file
// read writes back to a file that reads as the same table; no more records
// are read than the file holds.
#include "FuzzSupport.h"
#include "core/NitSection.h"

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    for (bool withSatellite : {false, true}) {
        const auto file = ReadNitFile(bytes, withSatellite);
        if (!file)
            continue;
        FUZZ_CHECK(file->cable.size() * 40 + file->satellite.size() * 48 <= size);
        const auto written = WriteNitFile(*file, withSatellite);
        const auto back = ReadNitFile(written, withSatellite);
        FUZZ_CHECK(back && WriteNitFile(*back, withSatellite) == written);
    }
    return 0;
}
