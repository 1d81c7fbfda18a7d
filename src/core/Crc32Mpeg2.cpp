/*
 * Computes a CRC over a byte range with tables built at compile time. Whole groups of eight bytes
 * are folded in together, and the remaining zero to seven go through table 0 one by one. Both
 * overloads share this one calculation.
 */
#include "core/Crc32Mpeg2.h"

#include <array>

namespace vek {

namespace {

constexpr std::uint32_t kPolynomial = 0x04C11DB7;

// Slicing by 8: table k holds the CRC of a byte followed by k zero bytes, so
// eight input bytes are folded in with eight look-ups.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTables MakeTables()
{
    CrcTables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        // For i = 1, seven shifts reach 0x80000000 and the eighth leaves just the polynomial, so
        // t[0][1] is 0x04C11DB7.
        std::uint32_t crc = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ kPolynomial : crc << 1;
        t[0][i] = crc;
    }
    for (std::size_t k = 1; k < t.size(); ++k)
        for (std::size_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
    return t;
}

constexpr CrcTables kTables = MakeTables();

std::uint32_t LoadBe32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

std::uint32_t Crc32Mpeg2(std::span<const std::uint8_t> bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 8; n -= 8, p += 8) {
        // The CRC so far overlaps the first four bytes only. The first byte has seven more behind
        // it, hence table 7; the last has none, hence table 0.
        const std::uint32_t a = crc ^ LoadBe32(p);
        const std::uint32_t b = LoadBe32(p + 4);
        crc = kTables[7][a >> 24] ^ kTables[6][(a >> 16) & 0xFF] ^ kTables[5][(a >> 8) & 0xFF] ^
              kTables[4][a & 0xFF] ^ kTables[3][b >> 24] ^ kTables[2][(b >> 16) & 0xFF] ^
              kTables[1][(b >> 8) & 0xFF] ^ kTables[0][b & 0xFF];
    }
    for (; n > 0; --n, ++p)
        crc = (crc << 8) ^ kTables[0][(crc >> 24) ^ *p];
    return crc;
}

// A null pointer counts as empty input and yields 0xFFFFFFFF; out must be valid.
void Crc32Mpeg2(const std::uint8_t* bytes, std::size_t count, std::uint32_t* out)
{
    *out = Crc32Mpeg2(std::span<const std::uint8_t>(bytes, bytes ? count : 0));
}

}  // namespace vek
