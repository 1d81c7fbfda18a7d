// The replies to the IP settings reads 47 17 and 47 AB 00. Rules: each field
// is its four bytes least significant first when the reply holds them all,
// else zero; the write echo needs 47 16 in the first two bytes.
#include "FuzzSupport.h"
#include "core/IpSettings.h"

#include <algorithm>

using namespace vek;

namespace {
std::uint32_t Expected(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    if (size < at + 4)
        return 0;
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | std::uint32_t(data[at + 3]) << 24;
}
}  // namespace

VEK_FUZZ_TARGET(data, size)
{
    size = std::min<std::size_t>(size, 1 << 16);
    const ReplyBytes reply(data, size);
    const ManagementAddress management = DecodeManagementRead(reply);
    FUZZ_CHECK(management.mask == Expected(data, size, 6) && management.gateway == Expected(data, size, 10));
    const DataAddress address = DecodeDataRead(reply);
    FUZZ_CHECK(address.ip == Expected(data, size, 4));
    FUZZ_CHECK(address.gateway == Expected(data, size, 12) && address.mask == Expected(data, size, 16));
    FUZZ_CHECK(IsManagementWriteEcho(reply) == (size >= 2 && data[0] == 0x47 && data[1] == 0x16));
    return 0;
}
