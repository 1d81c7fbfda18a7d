#pragma once
// PMT and CAT sections read from and written to the selected unit.
//
// A read sends 47 40 08 and two bytes (00 01 for the CAT, the PMT's PID);
// the reply is a 10-byte header, then the section. A write sends the section
// datagram: the header of the last good read of the same table with byte 2 set
// to 0x09, the section with its CRC and 0xFF filler, 193 bytes in all, and
// waits for no reply. Requests go to the port of the unit selected in the
// device tree; the IP text comes from the caller.
#include "core/PsiSections.h"

#include <cstdint>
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

// Return the reply length on success; on failure the model is left as it was.
int ReadCatSection(TCA_section& section, const std::string& ip, int timeoutMs = kSectionReadTimeoutMs);
int ReadPmt(CPmt& pmt, std::uint16_t pid, const std::string& ip, int timeoutMs = kSectionReadTimeoutMs);

// Return 0 when the datagram was sent; nothing is sent on a negative result.
int WriteCatSection(const TCA_section& section, const std::string& ip);
int WritePmt(CPmt& pmt, const std::string& ip);

// Forgets the saved headers, as at start-up.
void ForgetSavedSectionHeaders();

}  // namespace vek
