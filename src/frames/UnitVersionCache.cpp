/*
 * Sends a two-byte identity request over UDP and caches the version decoded from the reply,
 * telling the caller whether it changed.
 */
#include "frames/UnitVersionCache.h"

#include "core/DeviceIdentity.h"
#include "core/DeviceLink.h"

#include <array>

namespace vek {

bool UnitVersionCache::Refresh(const std::string& ip, int port)
{
    const u8 request[2] = {0x47, kCmdIdentity};
    std::array<u8, 2 + DeviceIdentity::kSize> reply{};
    const int n = UdpRequestBuf(ip, port, request, 2, reply.data(), static_cast<int>(reply.size()),
                                IdentityTimeoutMs());
    const auto identity = DecodeIdentityReply(Received(reply.data(), n));
    // An undecodable reply and an unchanged version both end here with the cache as it was.
    if (!identity || identity->version == version_)
        return false;
    version_ = identity->version;
    return true;
}

}  // namespace vek
