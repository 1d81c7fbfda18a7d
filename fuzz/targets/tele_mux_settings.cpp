// The teletext multiplexer's settings replies and texts. Rules: a stream
// field is known only when the reply begins 47 43 01 and carries all of its
// bytes, and then it is those bytes big-endian; the SDT flag only from a
// reply of exactly 5 bytes; a bitrate text gives kbit/s within 0..120000
// and a word text a value within 0..65535, or nothing.
#include "FuzzSupport.h"
#include "core/TeleMuxSettings.h"

#include <algorithm>
#include <string_view>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    size = std::min<std::size_t>(size, 1 << 16);
    const ReplyBytes reply(data, size);
    const bool echoed = size >= 3 && data[0] == 0x47 && data[1] == 0x43 && data[2] == 0x01;
    const TeleStreamReply stream = DecodeTeleStreamReply(reply);
    FUZZ_CHECK(stream.bitrateKbps.has_value() == (echoed && size >= 6));
    FUZZ_CHECK(stream.tsId.has_value() == (echoed && size >= 8));
    if (stream.bitrateKbps)
        FUZZ_CHECK(*stream.bitrateKbps == (data[3] << 16 | data[4] << 8 | data[5]));
    if (stream.tsId)
        FUZZ_CHECK(*stream.tsId == (data[6] << 8 | data[7]));
    const std::optional<std::uint8_t> sdt = DecodeTeleSdtReply(reply);
    FUZZ_CHECK(sdt.has_value() == (size == 5));
    if (sdt)
        FUZZ_CHECK(*sdt == data[4]);

    const std::string_view text(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 64));
    if (const std::optional<int> kbps = TeleBitrateKbps(text))
        FUZZ_CHECK(*kbps >= 0 && *kbps <= kTeleMaxBitrateKbps);
    if (const std::optional<int> word = TeleWordValue(text))
        FUZZ_CHECK(*word >= 0 && *word <= 0xFFFF);
    return 0;
}
