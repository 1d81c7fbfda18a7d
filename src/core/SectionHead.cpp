/*
 * Packs and unpacks the 8-byte head of a long-form section and closes the section with its CRC. To
 * build one, get section_length from LengthFor, write the head, then call AppendSectionCrc last,
 * since the CRC covers the head too.
 */
#include "core/SectionHead.h"

#include "core/Crc32Mpeg2.h"

#include <bit>
#include <cassert>

namespace vek {

void SetBitField(std::uint8_t& byte, std::uint8_t mask, unsigned value)
{
    assert(mask>0);
    if (mask == 0)
        return;
    const int shift = std::countr_zero(mask);
    // Bits of value too wide for the mask are dropped. Byte 0xFF, mask 0x3E and value 5 give 0xC1
    // | 0x0A = 0xCB.
    byte = static_cast<std::uint8_t>((byte & ~mask) | ((value << shift) & mask));
}

std::optional<LongSectionHead> LongSectionHead::Read(ByteReader& r)
{
    // The fields afterSyntax and reserved are not read and keep their defaults, 0 and 3.
    LongSectionHead h;
    h.tableId = r.u8();
    const std::uint8_t syntaxByte = r.u8();
    h.syntax = syntaxByte >> 7;
    h.sectionLength = static_cast<std::uint16_t>((syntaxByte & 0x0F) << 8 | r.u8());
    h.extension = r.u16be();
    const std::uint8_t versionByte = r.u8();
    h.version = (versionByte >> 1) & 0x1F;
    h.currentNext = versionByte & 0x01;
    h.sectionNumber = r.u8();
    h.lastSectionNumber = r.u8();
    if (!r.ok())
        return std::nullopt;
    return h;
}

void LongSectionHead::Write(std::span<std::uint8_t, kSize> out) const
{
    // Byte 1 over a 0xFF background: the syntax bit, the bit after it, the two
    // reserved bits left at 1 and the top 4 bits of section_length.
    std::uint8_t lengthByte = 0xFF;
    SetBitField(lengthByte, 0x80, syntax);
    SetBitField(lengthByte, 0x40, afterSyntax);
    SetBitField(lengthByte, 0x30, reserved);
    // With the other fields at their defaults, length 0x123 gives 0xB1 here and 0x23 in byte 2.
    SetBitField(lengthByte, 0x0F, static_cast<unsigned>(sectionLength >> 8));
    std::uint8_t versionByte = 0xFF;
    SetBitField(versionByte, 0x3E, version);
    SetBitField(versionByte, 0x01, currentNext);

    out[0] = tableId;
    out[1] = lengthByte;
    out[2] = static_cast<std::uint8_t>(sectionLength);
    StoreUInt(&out[3], extension, 2, ByteOrder::BigEndian);
    out[5] = versionByte;
    out[6] = sectionNumber;
    out[7] = lastSectionNumber;
}

std::optional<std::uint16_t> LongSectionHead::LengthFor(std::size_t bodyEnd)
{
    if (bodyEnd < kSectionHeadSize)
        return std::nullopt;
    // A body of 12 bytes gives 12 - 3 + 4 = 13; the largest that passes is 1020 bytes.
    const std::size_t length = bodyEnd - kSectionHeadSize + kCrcSize;
    if (length > kMaxSectionLength)
        return std::nullopt;
    return static_cast<std::uint16_t>(length);
}

std::optional<std::size_t> AppendSectionCrc(std::span<std::uint8_t> section, std::size_t length)
{
    // Comparing length first keeps the unsigned subtraction from wrapping.
    if (length > section.size() || section.size() - length < kCrcSize)
        return std::nullopt;
    const std::uint32_t crc = Crc32Mpeg2(section.first(length));
    StoreUInt(section.data() + length, crc, kCrcSize, ByteOrder::BigEndian);
    return length + kCrcSize;
}

}  // namespace vek
