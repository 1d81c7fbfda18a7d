#pragma once
// PMT and CAT sections read from and written to the selected unit.
//
// A read sends 47 40 08 and two bytes (00 01 for the CAT, the PMT's PID);
// the reply is a 10-byte header, then the section. A write sends the section
// datagram: the header of the last good read of the same table from the same
// unit (address and port) with byte 2 set to 0x09, the section with its CRC
// (CatSectionToSend, PmtSectionToSend: as read while untouched, at the next
// version once changed) and 0xFF filler, 193 bytes in all, and waits for no
// reply. A write to a unit whose table was never read sends nothing.
// Requests go to the port of the unit selected in the device tree; the IP
// text comes from the caller.
#include "core/PsiSections.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace vek {

constexpr int kSectionReadTimeoutMs = 500;
constexpr std::size_t kSectionDatagramSize = 193;
constexpr std::size_t kSectionHeaderSize = 10;
// The largest section, CRC included, that the section datagram carries.
constexpr std::size_t kMaxDatagramSection = kSectionDatagramSize - kSectionHeaderSize;

// Results besides a reply length (reads), 0 (writes), -1 (no reply, or no
// unit selected) and 0 (empty reply).
constexpr int kSectionNotTs = -100;       // the reply does not start with 0x47
constexpr int kSectionMalformed = -101;   // the section's lengths do not fit the reply
constexpr int kSectionNoHeader = -102;    // write before any good read of this table
constexpr int kSectionTooLong = -103;     // the section does not fit the datagram

// A reply to 47 40 08: its 10-byte header and the section behind it.
struct SectionReply {
    std::array<std::uint8_t, kSectionHeaderSize> header{};
    ReplyBytes section;
};
// nullopt, with refusal 0 for an empty reply, kSectionNotTs when the reply
// does not start with 0x47, kSectionMalformed when it is shorter than its header.
std::optional<SectionReply> DecodeSectionReply(ReplyBytes reply, int& refusal);

// Return the reply length on success; on failure the model is left as it was.
int ReadCatSection(TCA_section& section, const std::string& ip, int timeoutMs = kSectionReadTimeoutMs);
int ReadPmt(CPmt& pmt, std::uint16_t pid, const std::string& ip, int timeoutMs = kSectionReadTimeoutMs);

// Return 0 when the datagram was sent; nothing is sent on a negative result.
int WriteCatSection(const TCA_section& section, const std::string& ip);
int WritePmt(CPmt& pmt, const std::string& ip);

// Forgets the saved headers, as at start-up.
void ForgetSavedSectionHeaders();

}  // namespace vek
