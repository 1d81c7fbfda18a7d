#pragma once
// The head that every long-form PSI/SI section opens with (PMT, CAT, NIT, ...)
// and the CRC_32 that closes it:
//
//   byte 0     table_id
//   byte 1     section_syntax_indicator, a 0 bit, 2 reserved bits, the top
//              4 bits of the 12-bit section_length
//   byte 2     the low byte of section_length (the bytes after it, CRC included)
//   bytes 3-4  table_id_extension (program_number of a PMT; reserved in a CAT)
//   byte 5     2 reserved bits, version_number (5 bits), current_next_indicator
//   byte 6     section_number
//   byte 7     last_section_number
//   ...        the table's own fields, then CRC_32, most significant byte first
#include "core/ByteCursor.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vek {

constexpr std::size_t kMaxSectionLength = 1021;  // the 12-bit section_length of PSI
constexpr std::size_t kSectionHeadSize = 3;      // table_id and section_length
constexpr std::size_t kCrcSize = 4;

// Replaces the bits of byte under mask with value shifted to the mask's lowest
// set bit; the other bits keep their value. The mask must not be 0.
void SetBitField(std::uint8_t& byte, std::uint8_t mask, unsigned value);

struct LongSectionHead {
    static constexpr std::size_t kSize = 8;

    std::uint8_t tableId = 0;
    std::uint8_t syntax = 1;              // section_syntax_indicator
    // The bit after the syntax bit: 0 in PMT and CAT, 1 (reserved for future
    // use) in the DVB tables such as the NIT.
    std::uint8_t afterSyntax = 0;
    // The two reserved bits before section_length; a unit may want them 01.
    std::uint8_t reserved = 3;
    std::uint16_t sectionLength = 0;      // 12 bits
    std::uint16_t extension = 0xFFFF;     // table_id_extension
    std::uint8_t version = 0;             // 5 bits
    std::uint8_t currentNext = 0;         // 1 bit
    std::uint8_t sectionNumber = 0;
    std::uint8_t lastSectionNumber = 0;

    // Reads the 8 bytes; nullopt when the reader runs out.
    static std::optional<LongSectionHead> Read(ByteReader& r);
    // Writes the 8 bytes; the reserved bits are 1.
    void Write(std::span<std::uint8_t, kSize> out) const;
    // The section as announced (its first 3 bytes and section_length more)
    // lies within the available bytes.
    bool FitsIn(std::size_t available) const { return kSectionHeadSize + sectionLength <= available; }
    // section_length of a section whose bytes from table_id to the end of its
    // fields, CRC not included, are bodyEnd; nullopt beyond the 12 bits allow.
    static std::optional<std::uint16_t> LengthFor(std::size_t bodyEnd);
};

// Appends the CRC_32 of section[0, length) behind it, most significant byte
// first; the new length, or nullopt when the 4 bytes do not fit.
std::optional<std::size_t> AppendSectionCrc(std::span<std::uint8_t> section, std::size_t length);

}  // namespace vek
