#pragma once
// Requests of the ISDB-T remultiplexer (0x89) for one 32-bit setting of an
// output, and the per-output NIT block moved in 200-byte pieces (offset and
// length little-endian). The HD decoder (0x78) moves the same block under
// its own type and commands, hence IsdbNitCommands.
//
//   auto block = ReadIsdbNitBlock(unit.GetIp(), unit.GetPort(), kD89NitCommands, 0);
//   if (!block) ...                        // the page keeps what it shows
#include "core/IsdbNitBlock.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek {

struct IsdbNitCommands {
    std::uint8_t type;
    std::uint8_t read;
    std::uint8_t write;
};

inline constexpr IsdbNitCommands kD89NitCommands{0x89, 0x24, 0x25};
constexpr std::size_t kIsdbNitPiece = 200;
constexpr int kIsdbNitPieces = 22;  // 21 x 200 + 68
constexpr int kIsdbMuxTimeoutMs = 500;

// 47 89 22 out index; nullopt when the reply does not echo or stops short.
std::optional<std::uint32_t> ReadIsdbMuxValue(const std::string& ip, int port, std::uint8_t output,
                                              std::uint8_t index);
// 47 89 23 out index value; true when the unit echoed the header.
bool WriteIsdbMuxValue(const std::string& ip, int port, std::uint8_t output, std::uint8_t index,
                       std::uint32_t value);

// The bytes of the block as far as the unit gave them, each piece echoing
// its request (type, command, output and offset) and landing at that offset;
// at most 22 pieces are asked. nullopt when a piece does not echo or the
// bytes do not cover the header and its entries.
std::optional<std::vector<std::uint8_t>> ReadIsdbNitBlockBytes(const std::string& ip, int port,
                                                               IsdbNitCommands commands, std::uint8_t output,
                                                               int timeoutMs = kIsdbMuxTimeoutMs);
std::optional<IsdbNitBlock> ReadIsdbNitBlock(const std::string& ip, int port, IsdbNitCommands commands,
                                             std::uint8_t output, int timeoutMs = kIsdbMuxTimeoutMs);
// The 4268 bytes in 22 pieces; false at the first piece the unit does not
// echo (the rest is not sent).
bool WriteIsdbNitBlock(const std::string& ip, int port, IsdbNitCommands commands, std::uint8_t output,
                       std::span<const std::uint8_t> block, int timeoutMs = kIsdbMuxTimeoutMs);

}  // namespace vek
