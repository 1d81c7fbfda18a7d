#pragma once
// The ATSC-T modulator's local parameter file: the magic "ENC5" (0x35434E45,
// little-endian), then the unit's 9-byte parameter block.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vek {

inline constexpr std::uint32_t kAtscFileMagic = 0x35434E45;
inline constexpr std::size_t kAtscBlockSize = 9;
inline constexpr std::size_t kAtscFileSize = 4 + kAtscBlockSize;

std::vector<std::uint8_t> EncodeAtscParameterFile(std::span<const std::uint8_t, kAtscBlockSize> block);
// The block of a whole file; nullopt unless the file is exactly magic and
// block: another program's file that merely starts alike is not ours.
std::optional<std::array<std::uint8_t, kAtscBlockSize>> DecodeAtscParameterFile(std::span<const std::uint8_t> file);

}  // namespace vek
