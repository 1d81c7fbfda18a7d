/*
 * Checks length and echo before reading the counts, then scales in integers, fractions dropped:
 * 0x0100 gives 256 * 188 / 128 = 376.
 */
#include "core/AsiDistributorRates.h"

namespace vek {

std::optional<AsiDistributorRates> ParseAsiDistributorRates(ReplyBytes reply)
{
    if (reply.size() < 7 || reply[0] != 0x47 || reply[1] != 0x65 || reply[2] != 0x10)
        return std::nullopt;
    const auto rate = [&](std::size_t at) { return (reply[at] << 8 | reply[at + 1]) * 188 / 128; };
    return AsiDistributorRates{rate(3), rate(5)};
}

}  // namespace vek
