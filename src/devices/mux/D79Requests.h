#pragma once
// Requests of the IP multiplexer 0x79 that differ from the two-output
// multiplexers' (Mux60Lists.h):
//   route table write: exactly 1536 table bytes, the second datagram closed
//     by the CRC-32/MPEG-2 of all of them, most significant byte first
//   NIT: 47 79 02 07|08 00 01 00 length(LE) + the NIT's TS packets
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vek {

constexpr std::uint8_t kD79Type = 0x79;
constexpr std::size_t kD79RouteTableBytes = 12 * 128;

// The two write datagrams of the table's first 1536 bytes; none for a table
// shorter than that (the unit would take a short table as a whole one).
std::vector<std::vector<std::uint8_t>> D79RouteWriteDatagrams(const std::vector<std::uint8_t>& table);

// The NIT send to output A (toA) or B; nothing for packets beyond 16 bits of length.
std::vector<std::uint8_t> D79NitDatagram(bool toA, std::span<const std::uint8_t> packets);

}  // namespace vek
