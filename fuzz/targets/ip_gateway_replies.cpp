// The TS-over-IP gateway's status and password replies (and the echo of its
// password write) and the IP gateway
// transmitter's bitrate reply. Rules: a reading needs the echo and every
// byte it reads; a password never runs past the reply, a zero byte or 255
// characters; the password written back is always 258 bytes and reads back
// as itself.
#include "FuzzSupport.h"
#include "core/IpGatewayReplies.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const std::span<const std::uint8_t> reply(data, size);

    if (const auto rates = DecodeTsOverIpRates(reply)) {
        FUZZ_CHECK(size >= 11 && reply[1] == 0x49 && reply[2] == 0x05);
        FUZZ_CHECK(rates->ipToAsiKbps == LoadUInt(data + 3, 4, ByteOrder::BigEndian));
    }

    if (const auto password = DecodeTsOverIpPassword(reply)) {
        FUZZ_CHECK(size >= 3 && reply[2] == 0x15);
        FUZZ_CHECK(password->size() <= kTsOverIpPasswordMax && password->size() <= size - 3);
        FUZZ_CHECK(std::find(password->begin(), password->end(), '\0') == password->end());
        const auto write = TsOverIpPasswordWrite(*password);
        FUZZ_CHECK(write && write->size() == 3 + kTsOverIpPasswordMax);
        std::vector<std::uint8_t> echoed = *write;
        echoed[2] = 0x15;
        FUZZ_CHECK(DecodeTsOverIpPassword(echoed) == password);
    }

    if (const auto rates = DecodeIpGatewayTxRates(reply)) {
        FUZZ_CHECK(size >= 3 + 52 && reply[1] == 0x72 && reply[2] == 0x10);
        FUZZ_CHECK(rates->totalKbps == LoadUInt(data + 3 + 48, 4, ByteOrder::LittleEndian));
    }

    FUZZ_CHECK(TsOverIpPasswordTaken(reply) == (size >= 3 && reply[0] == 0x47 && reply[1] == 0x49 && reply[2] == 0x16));

    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto write = TsOverIpPasswordWrite(text);
    FUZZ_CHECK(write.has_value() == (size <= kTsOverIpPasswordMax));
    return 0;
}
