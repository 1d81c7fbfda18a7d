#pragma once
// The program-order table of QAM modulators and related units: the output's
// programs with their old and new index and program number.
//
// 194 bytes:
//   byte 0     sub-command: 0 get, 1 set, 2 parse (the unit re-reads its input)
//   byte 1     count n, at most 32
//   2 + 6i     entry i: old index, new index, program number (16 bits, least
//              significant byte first), new program number (the same)
// The program numbers are little-endian, unlike most of the protocol.
#include "core/ByteCursor.h"
#include "core/ProgramRecords.h"

#include <array>
#include <cstdint>
#include <span>

namespace vek {

struct ProgramOrderEntry {
    std::uint8_t oldIndex = 0;
    std::uint8_t newIndex = 0;
    std::uint16_t programNumber = 0;
    std::uint16_t newProgramNumber = 0;
};

class TProgramOrderTable {
public:
    static constexpr std::size_t kBytes = 194;
    static constexpr std::size_t kMaxEntries = 32;
    static constexpr std::size_t kHeadBytes = 2;
    static constexpr std::size_t kEntryBytes = 6;
    enum SubCommand : std::uint8_t { kGet = 0x00, kSet = 0x01, kParse = 0x02 };

    // Takes a table as received, from its sub-command byte. The count is
    // clamped to the 32 entries and to the entries that arrived whole, and
    // stored clamped, so a later set never sends entries nobody saw.
    ParseResult Load(ReplyBytes bytes);

    std::uint8_t SubCommand() const { return bytes_[0]; }
    void SetSubCommand(std::uint8_t value) { bytes_[0] = value; }
    std::size_t Count() const { return bytes_[1]; }
    // At most kMaxEntries; a larger n is cut to it.
    void SetCount(std::size_t n);

    ProgramOrderEntry Entry(std::size_t i) const;
    // Writes the new index and the new program number of entry i; the old
    // index and program number keep their values.
    void SetNewOrder(std::size_t i, std::uint8_t newIndex, std::uint16_t newProgramNumber);

    // The first 2 + 6n bytes: what a set sends.
    std::span<const std::uint8_t> Packed() const;
    const std::array<std::uint8_t, kBytes>& Bytes() const { return bytes_; }

private:
    std::array<std::uint8_t, kBytes> bytes_{};
};

}  // namespace vek
