// The output monitor reply of the multiplexing 4-channel encoders. The
// input's first byte is the type asked for; the rest is the reply to 47 t 03.
// Rules: a sample comes only when the reply echoes 47 t 03 (for the new
// 4-in-1 encoder's 47 57 10: whatever it echoes) and carries the rate; it
// never reads past the reply and the rate is packets x 188 / 125.
#include "FuzzSupport.h"
#include "devices/encoder/PacketRateReply.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    size = std::min<std::size_t>(size, 1 << 16);
    if (size == 0)
        return 0;
    const std::uint8_t type = data[0];
    const ReplyBytes reply(data + 1, size - 1);
    const bool whole = reply.size() >= 6 && reply[0] == 0x47 && reply[1] == type && reply[2] == 0x03;

    const auto sample = DecodePacketRateReply(reply, type);
    FUZZ_CHECK(sample.has_value() == whole);
    if (sample) {
        FUZZ_CHECK(sample->programs == reply[3]);
        FUZZ_CHECK(sample->kbps == (reply[4] * 256 + reply[5]) * 188 / 125);
        FUZZ_CHECK(sample->kbps >= 0 && sample->kbps <= 65535 * 188 / 125);
    }
    // The new 4-in-1 encoder's reply carries no echo to check.
    const auto unechoed = DecodeNew4In1MonitorReply(reply);
    FUZZ_CHECK(unechoed.has_value() == (reply.size() >= 6));
    if (unechoed)
        FUZZ_CHECK(unechoed->kbps == (reply[4] * 256 + reply[5]) * 188 / 125);
    return 0;
}
