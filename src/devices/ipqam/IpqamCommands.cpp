/*
 * Builds the request bytes of the IPQAM exchanges, sends them to the address and port in force at
 * that moment, and passes the reply to a decoder or reduces it to whether anything came. Service
 * address and gateway exchanges go through Request; the layout and identity queries fill fixed,
 * zeroed blocks instead.
 */
#include "devices/ipqam/IpqamCommands.h"

#include "core/DeviceIdentity.h"
#include "core/DeviceLink.h"
#include "devices/ipqam/IpqamDevice.h"

#include <array>
#include <vector>

namespace vek {
namespace {

constexpr int kParamsTimeoutMs = 1000;
constexpr int kReplySize = 32768;

// Sends request and returns the reply bytes, none when nothing came.
std::vector<u8> Request(const IpqamDevice& device, std::vector<u8> request)
{
    // The length is taken before the resize because the reply overwrites the request in the same
    // buffer: three bytes go out, up to 32768 may come back.
    const int len = static_cast<int>(request.size());
    request.resize(kReplySize);
    const int n = UdpRequest(device.GetDeviceIp(), device.GetDevicePort(), request.data(), kReplySize, len,
                             device.Timeout(kParamsTimeoutMs));
    request.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return request;
}

}  // namespace

CardLayout QueryCardLayout(const IpqamDevice& device, int typeCode, int timeoutMs)
{
    const std::array<u8, 3> header = {0x47, static_cast<u8>(typeCode), 0x1B};
    std::array<u8, kCardLayoutBlockSize> block{};
    // The result is not looked at; bytes no reply fills stay zero and are classified as such.
    QueryDevice(device.GetDeviceIp(), device.GetDevicePort(), header.data(), 3, block.data(), kCardLayoutBlockSize,
                device.Timeout(timeoutMs));
    return ClassifyCardLayout(block);
}

std::optional<ServiceAddress> ReadServiceAddress(const IpqamDevice& device, int typeCode)
{
    return DecodeServiceAddressReply(Request(device, {0x47, static_cast<u8>(typeCode), 0x18}));
}

bool WriteServiceAddress(const IpqamDevice& device, int typeCode, const ServiceAddress& address)
{
    return !Request(device, EncodeServiceAddressSet(typeCode, address)).empty();
}

std::optional<std::uint32_t> ReadGateway(const IpqamDevice& device, int typeCode, int card)
{
    return DecodeGatewayReply(
        Request(device, {0x47, static_cast<u8>(typeCode), 0x20, static_cast<u8>(card)}));
}

bool WriteGateway(const IpqamDevice& device, int typeCode, int card, std::uint32_t gateway)
{
    return !Request(device, EncodeGatewaySet(typeCode, card, gateway)).empty();
}

bool IdentityNamesType(const std::string& ip, int port, int typeCode, ByteOrder order)
{
    std::array<u8, DeviceIdentity::kSize> identity{};
    GetDeviceInfo(ip, port, identity.data());
    // The type sits in bytes 4 and 5: 00 86 names 0x86 in big-endian order, 86 00 in
    // little-endian.
    return static_cast<int>(LoadUInt(identity.data() + 4, 2, order)) == typeCode;
}

}  // namespace vek
