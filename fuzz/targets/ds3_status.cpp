// The DS3 adapter's status reply (47 41 01).
// Rules: nothing from a reply shorter than 11 bytes or without its echo; the
// rates of any count stay within what 16 bits give and read back as text.
#include "FuzzSupport.h"
#include "pages/TfmDs3Page.h"

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const auto status = ReadDs3Status(data, static_cast<int>(std::min<std::size_t>(size, 64)));
    if (!status)
        return 0;
    FUZZ_CHECK(size >= 11 && data[0] == 0x47 && data[1] == 0x41 && data[2] == 0x01);
    FUZZ_CHECK(status->modeDs3ToAsi <= 255 && status->modeAsiToDs3 <= 255);
    for (const std::int16_t count : {status->countDs3ToAsi, status->countAsiToDs3}) {
        const int kbps = Ds3RateKbps(count);
        FUZZ_CHECK(kbps >= -47000 && kbps <= 47000);
        FUZZ_CHECK(!Ds3RateText(count).isEmpty());
    }
    return 0;
}
