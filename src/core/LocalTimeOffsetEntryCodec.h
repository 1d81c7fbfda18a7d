#pragma once
// The 484-byte local-time-offset entry of the ISDB-T remultiplexer: the
// country's alpha-3 code, the number of region rows in use and 60 rows of
// 8 bytes (region id, polarity, BCD minutes, BCD hours, time-zone row as a
// signed 32-bit little-endian number).
#include "core/ByteCursor.h"
#include "core/LocalTimeOffset.h"

#include <array>
#include <optional>

namespace vek {

constexpr std::size_t kLocalTimeOffsetEntrySize = 484;

// nullopt for fewer than 484 bytes or more than 60 rows in use.
std::optional<LocalTimeOffsetEntry> DecodeLocalTimeOffsetEntry(ReplyBytes bytes);
using LocalTimeOffsetEntryBytes = std::array<std::uint8_t, kLocalTimeOffsetEntrySize>;

// Rows past the count go out zero.
LocalTimeOffsetEntryBytes EncodeLocalTimeOffsetEntry(const LocalTimeOffsetEntry& entry);
// The entry written over the bytes the unit gave for it: code, count and the
// rows in use from the entry, the slots past the count as the unit keeps them.
LocalTimeOffsetEntryBytes EncodeLocalTimeOffsetEntryOver(const LocalTimeOffsetEntry& entry,
                                                         const LocalTimeOffsetEntryBytes& unitBytes);

}  // namespace vek
