#pragma once
// Hexadecimal text of byte strings, as the table editors show and take it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

// "%2.2X " per byte: two upper-case digits and a blank.
std::string FormatHexDump(std::span<const std::uint8_t> bytes);
// Two upper-case digits per byte, no separators.
std::string BytesToHex(std::span<const std::uint8_t> bytes);
// "XX " per byte.
std::string BytesToHexSpaced(std::span<const std::uint8_t> bytes);

// Two characters per byte, either case; an odd last digit is a high nibble
// (low nibble 0). No value when the text holds anything but hexadecimal
// digits, so that a typing slip never becomes bytes sent to a unit.
std::optional<std::vector<std::uint8_t>> HexToBytes(std::string_view text);
// The "XX " layout: three characters per byte, the third (the separator)
// ignored; a lone last digit is a high nibble.
std::optional<std::vector<std::uint8_t>> SpacedHexToBytes(std::string_view text);

}  // namespace vek
