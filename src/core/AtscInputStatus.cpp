/*
 * Turns a status reply into a rate and four lock flags once its length and echo are right; rate
 * bytes 10 27 00 00 give 0x2710 = 10000 kbit/s.
 */
#include "core/AtscInputStatus.h"

#include <algorithm>

namespace vek {

std::optional<AtscInputStatus> DecodeAtscInputStatus(std::span<const std::uint8_t> reply)
{
    if (reply.size() < kAtscStatusReplySize ||
        !std::equal(kAtscStatusRequest.begin(), kAtscStatusRequest.end(), reply.begin()))
        return std::nullopt;
    const std::span<const std::uint8_t> block = reply.subspan(kAtscStatusRequest.size());
    AtscInputStatus status;
    status.kbps = static_cast<std::uint32_t>(block[0]) | static_cast<std::uint32_t>(block[1]) << 8 |
                  static_cast<std::uint32_t>(block[2]) << 16 | static_cast<std::uint32_t>(block[3]) << 24;
    // A lock byte of any value but 1 reads as unlocked.
    for (std::size_t i = 0; i < status.locked.size(); ++i)
        status.locked[i] = block[4 + i] == 1;
    return status;
}

}  // namespace vek
