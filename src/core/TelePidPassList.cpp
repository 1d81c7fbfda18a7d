/*
 * Frames one channel's pass list for the wire and takes it back out of a reply, leaving the pair
 * layout to PackPidPassList4 and UnpackPidPassList4.
 */
#include "core/TelePidPassList.h"

#include <algorithm>

namespace vek {

namespace {

constexpr std::uint8_t kTelePidPassFamily = 0x43;
constexpr std::size_t kTelePidPassEcho = 4;

}  // namespace

std::optional<TelePidPassReply> ReadTelePidPassReply(std::span<const std::uint8_t> reply, int channel)
{
    const std::uint8_t echo[kTelePidPassEcho] = {0x47, kTelePidPassFamily, 0x13, std::uint8_t(channel)};
    // The size test comes first, so std::equal never reads past a short reply. It asks for a fifth
    // byte, the count: a bare four-byte echo is refused.
    if (reply.size() <= kTelePidPassEcho || !std::equal(std::begin(echo), std::end(echo), reply.begin()))
        return std::nullopt;
    TelePidPassReply read;
    read.whole = UnpackPidPassList4(reply.subspan(kTelePidPassEcho), read.list) == ParseResult::Complete;
    return read;
}

std::vector<std::uint8_t> BuildTelePidPassWrite(int channel, const PidPassList& list)
{
    if (list.count < 0 || list.count > kMaxPidPassItems)
        return {};
    std::vector<std::uint8_t> out(kTelePidPassDatagram, 0);
    out[0] = 0x47;
    out[1] = kTelePidPassFamily;
    out[2] = 0x12;
    out[3] = std::uint8_t(channel);
    out[4] = std::uint8_t(list.count);
    PackPidPassList4(std::span<std::uint8_t>(out).subspan(5), list);
    return out;
}

}  // namespace vek
