// The ASI distributor's rate reply. Rules: a reply is taken only with its
// echo and both counts; each rate is count x 188 / 128 of a 16-bit count.
#include "FuzzSupport.h"
#include "core/AsiDistributorRates.h"

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const auto rates = ParseAsiDistributorRates(ReplyBytes(data, size));
    if (!rates)
        return 0;
    FUZZ_CHECK(size >= 7);
    FUZZ_CHECK(rates->a == (data[3] << 8 | data[4]) * 188 / 128);
    FUZZ_CHECK(rates->b >= 0 && rates->b <= 0xFFFF * 188 / 128);
    return 0;
}
