#pragma once
// CRC-32/MPEG-2 of PSI/SI sections: polynomial 0x04C11DB7, most significant
// bit first, initial value 0xFFFFFFFF, no reflection, no final XOR. A section
// followed by its own CRC (most significant byte first) checks to 0.
#include <cstddef>
#include <cstdint>
#include <span>

namespace vek {

std::uint32_t Crc32Mpeg2(std::span<const std::uint8_t> bytes);
void Crc32Mpeg2(const std::uint8_t* bytes, std::size_t count, std::uint32_t* out);

}  // namespace vek
