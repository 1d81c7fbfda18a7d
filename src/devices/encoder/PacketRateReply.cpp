#include "devices/encoder/PacketRateReply.h"

namespace vek {

std::optional<OutputSample> DecodePacketRateReply(ReplyBytes reply, std::uint8_t type)
{
    constexpr std::size_t kRateEnd = 6;
    if (reply.size() < kRateEnd || reply[0] != 0x47 || reply[1] != type || reply[2] != 0x03)
        return std::nullopt;
    const int packets = reply[4] << 8 | reply[5];
    return OutputSample{.programs = reply[3], .kbps = packets * 188 / 125};
}

}  // namespace vek
