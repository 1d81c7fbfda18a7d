/*
 * Reads and writes a unit's management and data addresses through single UDP exchanges. Each of
 * the four functions at the end chains the same steps: build a request, pass it to Exchange, and
 * hand the received bytes to a decoder or an echo check. Encoders, decoders and echo checks do no
 * I/O and nothing is kept between calls. A failed exchange travels as an empty reply, which turns
 * into nullopt or false.
 */
#include "core/IpSettings.h"

#include "core/DeviceLink.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace vek {

namespace {

constexpr std::size_t kManagementReadBytes = 14;
constexpr std::size_t kDataReadBytes = 20;

// A little-endian address at offset; the caller has checked the reply holds it.
std::uint32_t AddressAt(ReplyBytes reply, std::size_t offset)
{
    ByteReader reader(reply);
    reader.seek(offset);
    return reader.u32le();
}

bool Echoes(ReplyBytes reply, std::initializer_list<std::uint8_t> head)
{
    return reply.size() >= head.size() && std::equal(head.begin(), head.end(), reply.begin());
}

// Sends request and returns the received reply bytes (empty when none came).
std::vector<std::uint8_t> Exchange(const std::string& ip, int port, ReplyBytes request)
{
    // One buffer serves both ways: it goes out holding request.size() bytes and comes back holding
    // the reply.
    std::vector<std::uint8_t> buffer(kIpSettingsBufferSize, 0);
    std::copy(request.begin(), request.end(), buffer.begin());
    const int n = UdpRequest(ip, port, buffer.data(), int(buffer.size()), int(request.size()), kIpSettingsTimeoutMs);
    // Trimming to n matters: left at full size, the buffer could still begin with the request's
    // own 47 17 and pass the echo check as an answer.
    buffer.resize(n > 0 ? std::size_t(n) : 0);
    return buffer;
}

}  // namespace

std::string DottedAddress(std::uint32_t value)
{
    // Shifts bind tighter than &, so value >> 16 & 0xFF shifts first: 0xC0A8010A gives 0xC0A8,
    // then 0xA8, or 168.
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
    // Steps over the four command bytes set above. The address then lands at 4, the gateway at 12
    // and the mask at 16, the offsets DecodeDataRead uses; the management write has mask before
    // gateway.
    writer.seek(4);
    writer.u32le(address.ip);
    writer.skip(4);  // reserved, sent as zero
    writer.u32le(address.gateway);
    writer.u32le(address.mask);
    return request;
}

std::optional<ManagementAddress> DecodeManagementRead(ReplyBytes reply)
{
    if (reply.size() < kManagementReadBytes || !Echoes(reply, {0x47, 0x17}))
        return std::nullopt;
    // Bytes 2 to 5 are passed over; the last field ends at 10 + 4 = 14, the minimum size tested
    // above.
    return ManagementAddress{AddressAt(reply, 6), AddressAt(reply, 10)};
}

std::optional<DataAddress> DecodeDataRead(ReplyBytes reply)
{
    if (reply.size() < kDataReadBytes || !Echoes(reply, {0x47, 0xAB, 0x00}))
        return std::nullopt;
    return DataAddress{AddressAt(reply, 4), AddressAt(reply, 12), AddressAt(reply, 16)};
}

bool IsManagementWriteEcho(ReplyBytes reply) { return Echoes(reply, {0x47, 0x16}); }

bool IsDataWriteEcho(ReplyBytes reply) { return Echoes(reply, {0x47, 0xAB, 0x01}); }

std::optional<ManagementAddress> ReadManagementAddress(const std::string& ip, int port)
{
    const std::array<std::uint8_t, 2> request{0x47, 0x17};
    return DecodeManagementRead(Exchange(ip, port, request));
}

bool WriteManagementAddress(const std::string& ip, int port, std::uint32_t newIp, std::uint32_t mask,
                            std::uint32_t gateway)
{
    // True means only that the reply began with the command bytes; the addresses are not compared.
    return IsManagementWriteEcho(Exchange(ip, port, EncodeManagementWrite(newIp, mask, gateway)));
}

std::optional<DataAddress> ReadDataAddress(const std::string& ip, int port)
{
    const std::array<std::uint8_t, 4> request{0x47, 0xAB, 0x00, 0x00};
    return DecodeDataRead(Exchange(ip, port, request));
}

bool WriteDataAddress(const std::string& ip, int port, const DataAddress& address)
{
    return IsDataWriteEcho(Exchange(ip, port, EncodeDataWrite(address)));
}

}  // namespace vek
