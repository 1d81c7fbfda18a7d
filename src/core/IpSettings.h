#pragma once
// The network settings of a unit: its management interface (47 17 read,
// 47 16 write) and its data interface (47 AB 00 read, 47 AB 01 write).
// Addresses are 32-bit values with the first dotted field in the high byte;
// on the wire each is stored least significant byte first, so a.b.c.d goes
// out as d c b a.
#include "core/ByteCursor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace vek {

constexpr int kIpSettingsTimeoutMs = 1000;
constexpr std::size_t kIpSettingsBufferSize = 32 * 1024;

struct ManagementAddress {
    std::uint32_t mask = 0;
    std::uint32_t gateway = 0;
    friend bool operator==(const ManagementAddress&, const ManagementAddress&) = default;
};

struct DataAddress {
    std::uint32_t ip = 0;
    std::uint32_t gateway = 0;
    std::uint32_t mask = 0;
    friend bool operator==(const DataAddress&, const DataAddress&) = default;
};

// "192.168.1.10" for 0xC0A8010A.
std::string DottedAddress(std::uint32_t value);

std::array<std::uint8_t, 14> EncodeManagementWrite(std::uint32_t newIp, std::uint32_t mask, std::uint32_t gateway);
std::array<std::uint8_t, 20> EncodeDataWrite(const DataAddress& address);
// The fields of a read reply: only a reply that echoes its request (47 17,
// 47 AB 00) and holds every field gives them; a short or foreign one (or none)
// is no read.
std::optional<ManagementAddress> DecodeManagementRead(ReplyBytes reply);
std::optional<DataAddress> DecodeDataRead(ReplyBytes reply);
// The write is confirmed by a reply beginning 47 16.
bool IsManagementWriteEcho(ReplyBytes reply);
// The data write is confirmed by a reply beginning 47 AB 01.
bool IsDataWriteEcho(ReplyBytes reply);

// The exchanges, to the unit at ip and port (1000 ms each). A read gives
// nullopt and a write false when the unit did not answer as asked.
std::optional<ManagementAddress> ReadManagementAddress(const std::string& ip, int port);
bool WriteManagementAddress(const std::string& ip, int port, std::uint32_t newIp, std::uint32_t mask,
                            std::uint32_t gateway);
std::optional<DataAddress> ReadDataAddress(const std::string& ip, int port);
bool WriteDataAddress(const std::string& ip, int port, const DataAddress& address);

}  // namespace vek
