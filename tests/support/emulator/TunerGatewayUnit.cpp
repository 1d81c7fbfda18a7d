/*
 * Lays out the 676-byte block of unit type 0xA2 at fixed offsets and registers it under the
 * request pair 03 and 04. Eight channel records come first, followed by the unit's own address and
 * MAC, then per-channel tables for type, lock, levels and overflow.
 */
#include "support/emulator/TunerGatewayUnit.h"

#include "support/emulator/EmulatedBytes.h"

namespace vek::test {

Bytes TunerGatewayBlock()
{
    // Starts from a marker value, so bytes not written below stay recognisable.
    Bytes b(676, 0xC3);
    auto put32 = [&b](std::size_t at, std::uint32_t v) { PutLe(b, at, v); };
    auto put16 = [&b](std::size_t at, std::uint16_t v) { PutLe(b, at, v, 2); };
    const std::uint8_t types[8] = {2, 1, 4, 5, 6, 2, 0, 0};
    for (std::size_t c = 0; c < 8; ++c) {
        // Records are 36 bytes apart, so channel 3 (c = 2) starts at 72 and the eight end at 288,
        // where the data IP begins.
        const std::size_t at = 36 * c;
        put32(at, 0xEF010100u + std::uint32_t(c + 1));
        put16(at + 12, std::uint16_t(1234 + c + 1));
        b[at + 14] = c % 2 == 0 ? 1 : 0;
        put32(at + 16, 47400u + 800u * std::uint32_t(c));  // tuner values differ per channel
        put32(at + 20, 10600u + std::uint32_t(c));
        put32(at + 24, 6875u + std::uint32_t(c));
        b[at + 28] = std::uint8_t(c % 2);
        b[at + 29] = 1;
        b[at + 30] = 0xE0;
        b[at + 31] = std::uint8_t(0xE0 + c);
        put16(at + 32, std::uint16_t(5000 + c + 1));
        b[300 + c] = types[c];
        b[308 + c] = c < 2 ? 1 : c == 2 ? 2 : 0;
        b[316 + 4 * c] = std::uint8_t(60 + c + 1);
        b[317 + 4 * c] = std::uint8_t(30 + c + 1);
        b[349 + c] = c == 3 ? 1 : 0;
    }
    put32(288, 0xC0A801A2);
    const std::uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    std::copy(std::begin(mac), std::end(mac), b.begin() + 292);
    return b;
}

UnitProfile TunerGatewayUnit()
{
    UnitProfile p = HeadEndUnit::Newer(0xA2);
    p.blocks.push_back({{0x47, 0xA2, 0x03}, {0x47, 0xA2, 0x04}, TunerGatewayBlock()});
    return p;
}

}  // namespace vek::test
