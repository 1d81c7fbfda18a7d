#pragma once
// The identity query 47 0F that every newer unit answers: which device type
// it is, its firmware version and three status bits. The monitor thread uses
// it to decide whether a unit is online, frames to choose between table
// formats by the version.
#include "core/DeviceLink.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <netinet/in.h>

namespace vek {

constexpr u8 kCmdIdentity = 0x0F;
constexpr int kIdentityTimeoutMs = 200;       // GetDeviceInfo and its readers
constexpr int kIdentityProbeTimeoutMs = 300;  // the monitor's QueryDeviceType
// The wait GetDeviceInfo uses, kIdentityTimeoutMs unless changed; tests on a
// busy machine lengthen it so that an answering unit is never missed.
int IdentityTimeoutMs();
void SetIdentityTimeoutMs(int ms);
// Firmware with the newer table and configuration formats.
constexpr std::uint16_t kBlobFirmwareVersion = 0x0100;

// The 28 bytes behind the echo 47 0F. The words are least significant byte first.
struct DeviceIdentity {
    static constexpr std::size_t kSize = 28;

    std::uint32_t statusWord = 0;  // only zero / non-zero matters
    std::uint16_t typeCode = 0;
    std::uint16_t version = 0;
    std::array<u8, 16> detail{};   // bytes 8..23: read by some frames, not here
    u8 stateA = 0;
    u8 stateB = 0;
    std::array<u8, 2> tail{};

    // block holds kSize bytes.
    static DeviceIdentity Decode(const u8* block);
    void Encode(u8* block) const;

    // Bit 0: status word non-zero; bit 1: state A neither 0 nor 1; bit 2: the same of state B.
    unsigned StatusBits() const;
};

// The identity in a reply to 47 0F; nullopt unless the reply echoes 47 0F.
// Bytes a short reply did not carry read 0.
std::optional<DeviceIdentity> DecodeIdentityReply(ReplyBytes reply);

// Clears the 28 bytes of out, asks 47 0F (200 ms) and, when the reply echoes
// 47 0F, copies the block behind the echo; bytes a short reply did not carry
// stay zero. Returns 0 when no reply came, the reply length otherwise (also
// for a reply with another header, which leaves out cleared).
int GetDeviceInfo(const std::string& ip, int port, u8* out);
// One identity query each; 0 when nothing valid came.
int GetDeviceType(const std::string& ip, int port);
// The firmware version: none unless a reply echoing 47 0F carried it. A
// lost answer is no version (never 0).
std::optional<int> GetDeviceVersion(const std::string& ip, int port);
// The status bits of one identity query; nothing unless a reply echoing
// 47 0F carried the block up to state B.
std::optional<int> GetDeviceStatusBits(const std::string& ip, int port);

// The teletext multiplexer's 32-bit word at offset 8 of its identity block
// (least significant byte first); nullopt unless a reply echoing 47 0F
// carried it.
std::optional<std::uint32_t> ReadTeleTextIdentityWord(const std::string& ip, int port);

// The monitor's probe: type is -1 unless a reply echoing 47 0F came within
// 300 ms, then the identity's type code. address is an IPv4 address in
// network byte order, as inet_addr gives it.
bool QueryDeviceType(std::uint32_t address, int port, int& type, int timeoutMs = kIdentityProbeTimeoutMs);
bool QueryDeviceTypeOfIp(const std::string& ip, int port, int& type, int timeoutMs = kIdentityProbeTimeoutMs);

// For frames that keep sockets of their own: fills the device address and
// returns a new UDP socket handle, -1 when the port is not 0..65535 or no
// socket could be made. The caller closes the handle.
int OpenRawUdpSocket(std::uint32_t address, int port, sockaddr_in& peer);

}  // namespace vek
