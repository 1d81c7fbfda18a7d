/*
 * Keeps the table as raw bytes and decodes or patches entries in place, so edits leave the other
 * bytes as loaded. Load and SetCount hold the count in byte 1 to 32, which keeps the span from
 * Packed inside the array.
 */
#include "core/ProgramOrderTable.h"

#include <algorithm>
#include <stdexcept>

namespace vek {

namespace {
std::size_t EntryOffset(std::size_t i)
{
    return TProgramOrderTable::kHeadBytes + TProgramOrderTable::kEntryBytes * i;
}
}  // namespace

ParseResult TProgramOrderTable::Load(ReplyBytes bytes)
{
    // Without this, a short reply would leave entries of the previous table behind it.
    bytes_.fill(0);
    const std::size_t n = std::min(bytes.size(), kBytes);
    std::copy_n(bytes.begin(), n, bytes_.begin());
    if (bytes.size() < kHeadBytes) {
        bytes_[1] = 0;
        return ParseResult::Truncated;
    }
    const std::size_t announced = bytes[1];
    // 20 bytes announcing 5 entries hold (20 - 2) / 6 = 3 whole ones: the count becomes 3, the
    // result Truncated.
    const std::size_t whole = (n - kHeadBytes) / kEntryBytes;
    const std::size_t kept = std::min({announced, kMaxEntries, whole});
    bytes_[1] = static_cast<std::uint8_t>(kept);
    if (kept < std::min(announced, kMaxEntries))
        return ParseResult::Truncated;
    return announced > kMaxEntries ? ParseResult::Clamped : ParseResult::Complete;
}

void TProgramOrderTable::SetCount(std::size_t n)
{
    bytes_[1] = static_cast<std::uint8_t>(std::min(n, kMaxEntries));
}

ProgramOrderEntry TProgramOrderTable::Entry(std::size_t i) const
{
    // The bound is the capacity, not Count(), so entries behind the count are readable too.
    if (i >= kMaxEntries)
        throw std::out_of_range("program order entry");
    ByteReader in(std::span<const std::uint8_t>(bytes_).subspan(EntryOffset(i), kEntryBytes));
    ProgramOrderEntry e;
    e.oldIndex = in.u8();
    e.newIndex = in.u8();
    e.programNumber = in.u16le();
    e.newProgramNumber = in.u16le();
    return e;
}

void TProgramOrderTable::SetNewOrder(std::size_t i, std::uint8_t newIndex, std::uint16_t newProgramNumber)
{
    if (i >= kMaxEntries)
        throw std::out_of_range("program order entry");
    bytes_[EntryOffset(i) + 1] = newIndex;
    StoreUInt(&bytes_[EntryOffset(i) + 4], newProgramNumber, 2, ByteOrder::LittleEndian);
}

std::span<const std::uint8_t> TProgramOrderTable::Packed() const
{
    // A view into this object: it must not outlive the table, and later edits show through.
    return std::span<const std::uint8_t>(bytes_).first(EntryOffset(Count()));
}

}  // namespace vek
