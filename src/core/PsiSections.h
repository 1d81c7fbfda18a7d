#pragma once
// Models of the program map table (PMT) and the conditional access table
// (CAT) sections, and their conversion to and from section bytes.
//
// The parsers check every length against the bytes they are given and leave
// the model untouched when the section does not hold together. The builders
// refuse a model whose lengths do not fit their fields.
#include "core/SectionHead.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vek {

constexpr std::size_t kPmtHeadSize = 12;
constexpr std::size_t kCatHeadSize = 8;
constexpr std::size_t kMaxEsLoop = 1024;
constexpr std::size_t kMaxDescriptorData = 255;
// A CA descriptor's length byte counts its 4 fixed bytes and the private data.
constexpr std::size_t kMaxCaPrivateData = kMaxDescriptorData - 4;

// One descriptor: tag, length and `length` bytes of data.
struct TTSDescItem {
    std::uint8_t tag = 0;
    std::uint8_t length = 0;
    std::uint8_t data[kMaxDescriptorData] = {};
};

// Owned items with stable addresses (editors keep pointers to them).
using DescItemList = std::vector<std::unique_ptr<TTSDescItem>>;

struct CPmt {
    std::uint8_t tableId = 0x02;
    std::uint8_t sectionSyntaxIndicator = 1;
    std::uint8_t zeroBit = 0;
    std::uint16_t sectionLength = 0;
    std::uint16_t programNumber = 0;
    std::uint8_t versionNumber = 0;
    std::uint8_t currentNextIndicator = 0;
    std::uint8_t sectionNumber = 0;
    std::uint8_t lastSectionNumber = 0;
    std::uint16_t pcrPid = 0;
    std::uint16_t programInfoLength = 0;
    DescItemList descriptors;
    // The elementary-stream loop, kept as raw bytes exactly as read.
    std::uint16_t esLoopLength = 0;
    std::array<std::uint8_t, kMaxEsLoop> esLoop{};
    // The section as the unit sent it, CRC included; empty for a table built here.
    std::vector<std::uint8_t> asRead;
};

// One descriptor of a CAT's loop, normally a CA_descriptor. A descriptor of
// fewer than 4 bytes (another tag's, or an empty one) has no CA fields: its
// body is kept in privateData and goes back exactly as it came.
struct CaDescriptor {
    std::uint8_t tag = 0x09;
    std::uint16_t caSystemId = 0;
    std::uint16_t caPid = 0;  // 13 bits
    std::uint8_t privateLength = 0;
    std::uint8_t privateData[256] = {};
    bool bodyOnly = false;
    // The 3 bits above CA_PID as read; a new descriptor sends them as 1.
    std::uint8_t pidReserved = 0x07;

    // The descriptor's length byte.
    std::size_t Length() const { return bodyOnly ? privateLength : std::size_t{privateLength} + 4; }
};

struct TCA_section {
    std::uint8_t tableId = 0x01;
    std::uint8_t sectionSyntaxIndicator = 1;
    std::uint16_t sectionLength = 0;
    std::uint8_t versionNumber = 0;
    std::uint8_t currentNextIndicator = 0;
    std::uint8_t sectionNumber = 0;
    std::uint8_t lastSectionNumber = 0;
    std::vector<CaDescriptor> descriptors;
    // The section as the unit sent it, CRC included; empty for a table built here.
    std::vector<std::uint8_t> asRead;
};

// Reads a PMT section (head, program descriptors, raw stream loop). False,
// with pmt unchanged, when section_length, program_info_length or a
// descriptor runs past the bytes, the stream loop would be negative or longer
// than 1024 bytes.
bool ParsePmt(CPmt& pmt, std::span<const std::uint8_t> bytes);
// Writes the 12-byte section head from the model's fields.
void BuildPmtHeader(const CPmt& pmt, std::span<std::uint8_t, kPmtHeadSize> out);
// Sets program_info_length and section_length from the descriptors and the
// stream loop, then writes head, descriptors and loop (no CRC). Returns the
// bytes written, or -1 when the loop or the section is too long for its
// length fields or out is too small.
int SerialisePmt(CPmt& pmt, std::span<std::uint8_t> out);

// Reads a CAT section, every descriptor by its own length; false, with the
// section unchanged, when its lengths do not fit the bytes.
bool ParseCatSection(TCA_section& section, std::span<const std::uint8_t> bytes);
// Writes the CAT section with its CRC; a descriptor read goes back byte for
// byte. Returns the bytes written, or -1 when a descriptor's private data
// would wrap its length byte or out is too small.
int BuildCatSection(const TCA_section& section, std::span<std::uint8_t> out);

// The section a write sends, CRC included. While the model still gives the
// section it was read from, that section goes back exactly as the unit sent
// it; a section whose bytes changed goes at the version after the one read
// (modulo 32), since receivers take a table again only when its version
// moves. A table built here goes at its own version. Empty when the model
// does not fit its length fields.
std::vector<std::uint8_t> CatSectionToSend(const TCA_section& section);
std::vector<std::uint8_t> PmtSectionToSend(CPmt& pmt);

}  // namespace vek
