// The replies to the IP settings reads 47 17 and 47 AB 00. Rules: a read is
// given only by a reply that echoes its request and holds every field, each
// its four bytes least significant first; the write echoes need 47 16 and
// 47 AB 01 first.
#include "FuzzSupport.h"
#include "core/IpSettings.h"

#include <algorithm>
#include <optional>

using namespace vek;

namespace {
std::uint32_t Expected(const std::uint8_t* data, std::size_t at)
{
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | std::uint32_t(data[at + 3]) << 24;
}
}  // namespace

VEK_FUZZ_TARGET(data, size)
{
    size = std::min<std::size_t>(size, 1 << 16);
    const ReplyBytes reply(data, size);
    const std::optional<ManagementAddress> management = DecodeManagementRead(reply);
    FUZZ_CHECK(management.has_value() == (size >= 14 && data[0] == 0x47 && data[1] == 0x17));
    if (management)
        FUZZ_CHECK(management->mask == Expected(data, 6) && management->gateway == Expected(data, 10));
    const std::optional<DataAddress> address = DecodeDataRead(reply);
    FUZZ_CHECK(address.has_value() == (size >= 20 && data[0] == 0x47 && data[1] == 0xAB && data[2] == 0x00));
    if (address) {
        FUZZ_CHECK(address->ip == Expected(data, 4));
        FUZZ_CHECK(address->gateway == Expected(data, 12) && address->mask == Expected(data, 16));
    }
    FUZZ_CHECK(IsManagementWriteEcho(reply) == (size >= 2 && data[0] == 0x47 && data[1] == 0x16));
    FUZZ_CHECK(IsDataWriteEcho(reply) == (size >= 3 && data[0] == 0x47 && data[1] == 0xAB && data[2] == 0x01));
    return 0;
}
