/*
 * Turns bytes into upper-case hexadecimal text and back. The public functions only choose a
 * layout: Encode writes with or without a blank behind each byte, and Decode reads with the
 * distance between byte starts as its stride. One bad digit makes Decode refuse the whole text.
 */
#include "core/HexText.h"

namespace vek {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

std::string Encode(std::span<const std::uint8_t> bytes, bool spaced)
{
    std::string text;
    text.reserve(bytes.size() * (spaced ? 3 : 2));
    for (std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
        if (spaced)
            text += ' ';
    }
    return text;
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Zero is a digit's value, so a negative number marks the failure.
    return -1;
}

// Decodes groups of `stride` characters whose first two are the digits.
std::optional<std::vector<std::uint8_t>> Decode(std::string_view text, std::size_t stride)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / stride + 1);
    // With stride 3 the third character is passed over unchecked, so "0A-1B" gives 0A 1B. An empty
    // text gives an empty vector, not nullopt.
    for (std::size_t i = 0; i < text.size(); i += stride) {
        const int high = DigitValue(text[i]);
        // "ABC" at stride 2 ends with a lone C and gives AB C0.
        const int low = i + 1 < text.size() ? DigitValue(text[i + 1]) : 0;
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return bytes;
}

}  // namespace

std::string FormatHexDump(std::span<const std::uint8_t> bytes) { return Encode(bytes, true); }

std::string BytesToHex(std::span<const std::uint8_t> bytes) { return Encode(bytes, false); }

std::string BytesToHexSpaced(std::span<const std::uint8_t> bytes) { return Encode(bytes, true); }

std::optional<std::vector<std::uint8_t>> HexToBytes(std::string_view text) { return Decode(text, 2); }

std::optional<std::vector<std::uint8_t>> SpacedHexToBytes(std::string_view text) { return Decode(text, 3); }

}  // namespace vek
