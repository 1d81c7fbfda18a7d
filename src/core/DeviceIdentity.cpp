/*
 * Asks a unit for its identity block over UDP and extracts the type, version and state from it.
 * Replies pass an echo check before any field is used, and short ones are padded with zeros.
 * Functions that must tell a real zero from padding therefore check the received length first.
 * Most queries share one adjustable timeout, while the type query by address takes its own and
 * opens its own socket.
 */
#include "core/DeviceIdentity.h"

#include "core/ByteCursor.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace vek {

namespace {

constexpr int kIdentityBuffer = 2048;
constexpr int kEchoLen = 2;
const u8 kIdentityRequest[kEchoLen] = {0x47, kCmdIdentity};

DeviceIdentity ReadIdentity(const std::string& ip, int port)
{
    u8 block[DeviceIdentity::kSize];
    GetDeviceInfo(ip, port, block);
    return DeviceIdentity::Decode(block);
}

bool IsPlainState(u8 state) { return state == 0 || state == 1; }

// Atomic, so one thread may change the timeout while others start requests; each request reads it
// once.
std::atomic<int> identityTimeoutMs{kIdentityTimeoutMs};

}  // namespace

int IdentityTimeoutMs() { return identityTimeoutMs.load(); }

void SetIdentityTimeoutMs(int ms) { identityTimeoutMs.store(ms); }

// The block must hold kSize bytes. The order of reads is the layout: status word at 0, type at 4,
// version at 6, detail from 8. Encode must write the same order.
DeviceIdentity DeviceIdentity::Decode(const u8* block)
{
    ByteReader r(block, kSize);
    DeviceIdentity id;
    id.statusWord = r.u32le();
    id.typeCode = r.u16le();
    id.version = r.u16le();
    r.bytes(id.detail.data(), id.detail.size());
    id.stateA = r.u8();
    id.stateB = r.u8();
    r.bytes(id.tail.data(), id.tail.size());
    return id;
}

void DeviceIdentity::Encode(u8* block) const
{
    ByteWriter w(block, kSize);
    w.u32le(statusWord);
    w.u16le(typeCode);
    w.u16le(version);
    w.bytes(detail.data(), detail.size());
    w.u8(stateA);
    w.u8(stateB);
    w.bytes(tail.data(), tail.size());
}

std::optional<DeviceIdentity> DecodeIdentityReply(ReplyBytes reply)
{
    if (!EchoMatches(reply.data(), static_cast<int>(reply.size()), kIdentityRequest, kEchoLen))
        return std::nullopt;
    u8 block[DeviceIdentity::kSize] = {};
    const ReplyBytes carried = reply.subspan(kEchoLen);
    // Longer replies are cut and shorter ones keep the zeros: 10 received bytes carry 8, enough
    // for status word, type and version, and all later fields read 0.
    std::memcpy(block, carried.data(), std::min(carried.size(), DeviceIdentity::kSize));
    return DeviceIdentity::Decode(block);
}

// Bit 0 marks a nonzero status word, bits 1 and 2 a state other than 0 or 1. Status word 0 with
// states 3 and 1 gives 2.
unsigned DeviceIdentity::StatusBits() const
{
    unsigned bits = 0;
    if (statusWord != 0)
        bits |= 1u;
    if (!IsPlainState(stateA))
        bits |= 2u;
    if (!IsPlainState(stateB))
        bits |= 4u;
    return bits;
}

// Clears out first, so it is defined on every return. A positive result says only that bytes
// arrived: with a wrong echo the block stays zero.
int GetDeviceInfo(const std::string& ip, int port, u8* out)
{
    std::memset(out, 0, DeviceIdentity::kSize);
    // One buffer serves both ways: its first two bytes are the request, and the reply replaces
    // them.
    u8 buf[kIdentityBuffer] = {0x47, kCmdIdentity};
    const int n = UdpRequest(ip, port, buf, kIdentityBuffer, kEchoLen, IdentityTimeoutMs());
    if (n <= 0)
        return 0;
    if (const auto identity = DecodeIdentityReply(Received(buf, n)))
        identity->Encode(out);
    return n;
}

// Reads the four bytes that Decode would place at the start of detail. They are reply bytes 10 to
// 13, so at least 14 must arrive.
std::optional<std::uint32_t> ReadTeleTextIdentityWord(const std::string& ip, int port)
{
    constexpr std::size_t kWordOffset = 8;
    u8 buf[kIdentityBuffer] = {0x47, kCmdIdentity};
    const int n = UdpRequest(ip, port, buf, kIdentityBuffer, kEchoLen, IdentityTimeoutMs());
    // A foreign reply is no format: the caller keeps the one it had.
    if (!EchoMatches(buf, n, kIdentityRequest, kEchoLen) || n < int(kEchoLen + kWordOffset + 4))
        return std::nullopt;
    ByteReader r(buf + kEchoLen + kWordOffset, 4);
    return r.u32le();
}

// Gives 0 when no usable reply came, as the block is then all zeros.
int GetDeviceType(const std::string& ip, int port) { return ReadIdentity(ip, port).typeCode; }

std::optional<int> GetDeviceVersion(const std::string& ip, int port)
{
    constexpr int kVersionEnd = kEchoLen + 8;  // status word, type code, version
    u8 buf[kIdentityBuffer] = {0x47, kCmdIdentity};
    const int n = UdpRequest(ip, port, buf, kIdentityBuffer, kEchoLen, IdentityTimeoutMs());
    // Below 10 bytes the version would be partly or wholly padding and could pass for a real one.
    if (n < kVersionEnd)
        return std::nullopt;
    const auto identity = DecodeIdentityReply(Received(buf, n));
    if (!identity)
        return std::nullopt;
    return identity->version;
}

std::optional<int> GetDeviceStatusBits(const std::string& ip, int port)
{
    // The second state is block byte 25. A missing state would be padded to 0 and pass as plain,
    // so a shorter reply is refused.
    constexpr int kThroughStateB = kEchoLen + 26;
    u8 buf[kIdentityBuffer] = {0x47, kCmdIdentity};
    const int n = UdpRequest(ip, port, buf, kIdentityBuffer, kEchoLen, IdentityTimeoutMs());
    if (n < kThroughStateB)
        return std::nullopt;
    const auto identity = DecodeIdentityReply(Received(buf, n));
    if (!identity)
        return std::nullopt;
    return static_cast<int>(identity->StatusBits());
}

// The address is in network byte order. type is -1 after every failure and is set only from a
// reply with the right echo.
bool QueryDeviceType(std::uint32_t address, int port, int& type, int timeoutMs)
{
    type = -1;
    in_addr a{};
    a.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &a, text, sizeof text))
        return false;
    // The link's socket, so that only the unit itself can answer.
    CUdpSocket sock;
    if (!sock.Open(text, port))
        return false;
    sock.SetTimeout(timeoutMs);
    u8 reply[kIdentityBuffer];
    int n = -1;
    // An incomplete send leaves n at -1 and skips the wait for a reply.
    if (sock.Send(kIdentityRequest, kEchoLen) == kEchoLen)
        n = sock.Recv(reply, kIdentityBuffer);
    sock.Close();
    const auto identity = DecodeIdentityReply(Received(reply, n));
    if (!identity)
        return false;
    type = identity->typeCode;
    return true;
}

bool QueryDeviceTypeOfIp(const std::string& ip, int port, int& type, int timeoutMs)
{
    return QueryDeviceType(inet_addr(ip.c_str()), port, type, timeoutMs);
}

// Fills peer for later sends; the socket itself is neither bound nor connected. The caller owns
// the descriptor and must close it.
int OpenRawUdpSocket(std::uint32_t address, int port, sockaddr_in& peer)
{
    // Without this the cast below would wrap, turning 65537 into port 1. peer is left untouched
    // here.
    if (port < 0 || port > 65535)
        return -1;
    peer = {};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<std::uint16_t>(port));
    peer.sin_addr.s_addr = address;
    return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

}  // namespace vek
