#pragma once
// The PID filter of multiplexers and modulators: the PIDs present on an input,
// each marked when the unit blocks it.
//
// Table bytes as they travel inside a unit's command:
//   bytes 0-1   count n, low byte first (units that count in one byte
//               send 0 in byte 1)
//   2 + 3i      descriptor i: flags (bit 7 = marked, the rest kept as
//               received), PID big-endian
#include "core/ByteCursor.h"
#include "core/ProgramRecords.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vek {

struct PidFilterDescriptor {
    static constexpr std::uint8_t kMarked = 0x80;

    std::uint8_t flags = 0;
    std::uint16_t pid = 0;

    bool marked() const { return (flags & kMarked) != 0; }
};

class CPidFilterTable {
public:
    // The most a page sends back: a table is written with its count in byte 0
    // and 0 in byte 1, which every unit reads alike.
    static constexpr std::size_t kMaxEntries = 255;
    static constexpr std::size_t kHeadBytes = 2;
    static constexpr std::size_t kDescriptorBytes = 3;
    static constexpr std::size_t kMaxPackedBytes = kHeadBytes + kDescriptorBytes * kMaxEntries;

    // Replaces the contents with the descriptors of the bytes. A count beyond
    // the bytes received keeps the descriptors that arrived whole, and a count
    // past kMaxEntries is more than the table can send back: either is
    // Truncated, a table not read whole.
    ParseResult Load(ReplyBytes bytes);
    // Writes the table bytes; returns 2 + 3n, or -1 (nothing usable written)
    // when out is too small or the table holds more than kMaxEntries.
    int Pack(std::span<std::uint8_t> out) const;

    std::size_t Count() const { return entries_.size(); }
    const PidFilterDescriptor& At(std::size_t i) const { return entries_.at(i); }
    // Sets or clears bit 7 only.
    void SetMarked(std::size_t i, bool marked);
    void Clear() { entries_.clear(); }

private:
    std::vector<PidFilterDescriptor> entries_;
};

// The line text of a PID: the tables carried on the well-known PIDs by name,
// any other PID as "PMT:0x" and four upper-case hexadecimal digits.
std::string PidFilterLabel(std::uint16_t pid);

}  // namespace vek
