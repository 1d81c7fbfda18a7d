// Replies of the analog modulator's serial line. The first byte picks the
// data length m the reader expects; the rest is the reply. Rules: a reply is
// taken only when it holds 9 + m bytes and its CRC matches, then its data
// are exactly bytes 5..4+m and a frame built from them validates again; the
// decoders read only what the data hold.
#include "FuzzSupport.h"
#include "core/AnalogModFrames.h"

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    if (size == 0)
        return 0;
    const int m = data[0] % 24;
    const std::span<const std::uint8_t> reply(data + 1, size - 1);
    const auto taken = AnalogReadReplyData(reply, m);
    if (reply.size() < static_cast<std::size_t>(9 + m))
        FUZZ_CHECK(!taken);
    if (taken) {
        FUZZ_CHECK(taken->size() == static_cast<std::size_t>(m));
        FUZZ_CHECK(std::equal(taken->begin(), taken->end(), reply.begin() + 5));
        const auto again = BuildAnalogModFrame(reply[2] | reply[3] << 8, reply[4], *taken);
        FUZZ_CHECK(AnalogReadReplyData(again, m) == taken);
        DecodeAnalogStatus(*taken);
        DecodeAnalogCarriers(*taken);
        AnalogCharacters(*taken, 1, 15);
        FUZZ_CHECK(AnalogDateText(*taken).size() >= taken->size());
        AnalogSerialText(*taken);
    }
    IsAnalogAck(reply);
    LeadingDecimal(std::string(reply.begin(), reply.end()));
    return 0;
}
