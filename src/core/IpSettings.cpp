#include "core/IpSettings.h"

#include "core/DeviceLink.h"

#include <algorithm>

#include <vector>

namespace vek {

namespace {

// A little-endian address at offset, zero when the reply does not hold it all.
std::uint32_t AddressAt(ReplyBytes reply, std::size_t offset)
{
    ByteReader reader(reply);
    if (!reader.seek(offset) || !reader.has(4))
        return 0;
    return reader.u32le();
}

// Sends request and returns the received reply bytes (empty when none came).
std::vector<std::uint8_t> Exchange(const std::string& ip, int port, ReplyBytes request)
{
    std::vector<std::uint8_t> buffer(kIpSettingsBufferSize, 0);
    std::copy(request.begin(), request.end(), buffer.begin());
    const int n = UdpRequest(ip, port, buffer.data(), int(buffer.size()), int(request.size()), kIpSettingsTimeoutMs);
    buffer.resize(n > 0 ? std::size_t(n) : 0);
    return buffer;
}

}  // namespace

std::string DottedAddress(std::uint32_t value)
{
    return std::to_string(value >> 24) + '.' + std::to_string(value >> 16 & 0xFF) + '.' +
           std::to_string(value >> 8 & 0xFF) + '.' + std::to_string(value & 0xFF);
}

std::array<std::uint8_t, 14> EncodeManagementWrite(std::uint32_t newIp, std::uint32_t mask, std::uint32_t gateway)
{
    std::array<std::uint8_t, 14> request{};
    ByteWriter writer(request);
    writer.u8(0x47);
    writer.u8(0x16);
    writer.u32le(newIp);
    writer.u32le(mask);
    writer.u32le(gateway);
    return request;
}

std::array<std::uint8_t, 20> EncodeDataWrite(const DataAddress& address)
{
    std::array<std::uint8_t, 20> request{0x47, 0xAB, 0x01, 0x00};
    ByteWriter writer(request);
    writer.seek(4);
    writer.u32le(address.ip);
    writer.skip(4);  // reserved, sent as zero
    writer.u32le(address.gateway);
    writer.u32le(address.mask);
    return request;
}

ManagementAddress DecodeManagementRead(ReplyBytes reply)
{
    return {AddressAt(reply, 6), AddressAt(reply, 10)};
}

DataAddress DecodeDataRead(ReplyBytes reply)
{
    return {AddressAt(reply, 4), AddressAt(reply, 12), AddressAt(reply, 16)};
}

bool IsManagementWriteEcho(ReplyBytes reply)
{
    return reply.size() >= 2 && reply[0] == 0x47 && reply[1] == 0x16;
}

ManagementAddress ReadManagementAddress(const std::string& ip, int port)
{
    const std::array<std::uint8_t, 2> request{0x47, 0x17};
    return DecodeManagementRead(Exchange(ip, port, request));
}

bool WriteManagementAddress(const std::string& ip, int port, std::uint32_t newIp, std::uint32_t mask,
                            std::uint32_t gateway)
{
    return IsManagementWriteEcho(Exchange(ip, port, EncodeManagementWrite(newIp, mask, gateway)));
}

DataAddress ReadDataAddress(const std::string& ip, int port)
{
    const std::array<std::uint8_t, 4> request{0x47, 0xAB, 0x00, 0x00};
    return DecodeDataRead(Exchange(ip, port, request));
}

void WriteDataAddress(const std::string& ip, int port, const DataAddress& address)
{
    Exchange(ip, port, EncodeDataWrite(address));
}

}  // namespace vek
