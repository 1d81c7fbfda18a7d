/*
 * Turns the raw monitor replies of the encoders into a program count and a bitrate, through one
 * shared field decoder.
 */
#include "devices/encoder/PacketRateReply.h"

namespace vek {

namespace {

constexpr std::size_t kPacketRateEnd = 6;

OutputSample PacketRateSample(ReplyBytes reply)
{
    // At most 65535 packets, so the product fits an int: bytes 27 10 are 10000 packets, 15040
    // kbit/s.
    const int packets = reply[4] << 8 | reply[5];
    return OutputSample{.programs = reply[3], .kbps = packets * 188 / 125};
}

}  // namespace

std::optional<OutputSample> DecodePacketRateReply(ReplyBytes reply, std::uint8_t type)
{
    if (reply.size() < kPacketRateEnd || reply[0] != 0x47 || reply[1] != type || reply[2] != 0x03)
        return std::nullopt;
    return PacketRateSample(reply);
}

std::optional<OutputSample> DecodeNew4In1MonitorReply(ReplyBytes reply)
{
    // Without this check PacketRateSample would read past a short reply.
    if (reply.size() < kPacketRateEnd)
        return std::nullopt;
    return PacketRateSample(reply);
}

}  // namespace vek
