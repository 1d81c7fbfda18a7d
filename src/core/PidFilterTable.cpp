/*
 * Converts a PID filter between its wire bytes and a vector of descriptors, and names PIDs for
 * display. Load replaces the vector, SetMarked edits one descriptor's flag byte, and Pack writes
 * the vector back in the same order, so the other flag bits survive the round trip.
 */
#include "core/PidFilterTable.h"

#include <algorithm>
#include <cstdio>

namespace vek {

ParseResult CPidFilterTable::Load(ReplyBytes bytes)
{
    entries_.clear();
    ByteReader in(bytes);
    const std::size_t announced = in.u16le();
    if (!in.ok())
        return ParseResult::Truncated;
    const std::size_t fitting = in.remaining() / kDescriptorBytes;
    // Bounds both the reservation and the loop by what arrived: a count of 10 with 9 bytes behind
    // it gives 3 descriptors and Truncated.
    const std::size_t n = std::min(announced, fitting);
    entries_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        PidFilterDescriptor d;
        d.flags = in.u8();
        d.pid = in.u16be();
        entries_.push_back(d);
    }
    // A count of 300 that arrives whole stays loaded, yet it is Truncated here and Pack returns -1
    // for it.
    return n < announced || announced > kMaxEntries ? ParseResult::Truncated : ParseResult::Complete;
}

int CPidFilterTable::Pack(std::span<std::uint8_t> out) const
{
    if (entries_.size() > kMaxEntries)
        return -1;
    ByteWriter w(out);
    w.u8(static_cast<std::uint8_t>(entries_.size()));
    w.u8(0);
    for (const PidFilterDescriptor& d : entries_) {
        w.u8(d.flags);
        w.u16be(d.pid);
    }
    return w.ok() ? static_cast<int>(w.pos()) : -1;
}

void CPidFilterTable::SetMarked(std::size_t i, bool marked)
{
    PidFilterDescriptor& d = entries_.at(i);
    d.flags = marked ? (d.flags | PidFilterDescriptor::kMarked)
                     : (d.flags & ~PidFilterDescriptor::kMarked);
}

std::string PidFilterLabel(std::uint16_t pid)
{
    switch (pid) {
    case 0x0000: return "PAT";
    case 0x0001: return "CAT";
    case 0x0010: return "NIT";
    case 0x0011: return "SDT";
    case 0x0012: return "EIT";
    case 0x0014: return "TDT_TOT";
    default: break;
    }
    char text[16];
    std::snprintf(text, sizeof text, "PMT:0x%04X", static_cast<unsigned>(pid));
    return text;
}

}  // namespace vek
