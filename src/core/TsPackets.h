#pragma once
// A PSI/SI section cut into 188-byte transport-stream packets on one PID:
// payload_unit_start and a pointer_field of 0 in the first packet, then the
// section bytes, 0xFF to the end of the last packet.
#include <cstddef>
#include <cstdint>
#include <span>

namespace vek {

constexpr std::size_t kTsPacketSize = 188;

// Packets needed for a section: 183 bytes fit the first, 184 every further.
std::size_t TsPacketCount(std::size_t sectionLength);

// The first packet carries `counter` as given; the counter steps (modulo 16)
// before each further packet, so on return it holds the last packet's value.
// Returns 188 x packets, or 0 (nothing written, counter unchanged) when out
// cannot hold them.
int SectionToTsPackets(std::span<std::uint8_t> out, std::span<const std::uint8_t> section,
                       std::uint16_t pid, std::uint8_t& counter);

}  // namespace vek
