#pragma once
// What the first-generation QPSK modulator (family 0x49) answers: its
// 17-byte parameter datagram (47 49 03 and the block) and the status reply
// of 47 96 that carries its output rate.
#include <array>
#include <cstdint>
#include <optional>

namespace vek {

// The block behind the 3-byte header.
constexpr int kQpskBlockBytes = 14;
using QpskBlock = std::array<std::uint8_t, kQpskBlockBytes>;

// The block of a parameter reply with its echo 47 49 03. Older units stop
// after 15 bytes: what they leave out reads 0. Nothing from a shorter reply.
std::optional<QpskBlock> ReadQpskParams(const std::uint8_t* reply, int size);

// The status value v (bytes 2..4, most significant first) as kbit/s:
// (v x 8) >> 10. Nothing from a reply without its echo 47 96 or cut short.
std::optional<std::int64_t> ReadQpskRateKbps(const std::uint8_t* reply, int size);
std::int64_t QpskRateKbps(std::uint32_t v);

}  // namespace vek
