/*
 * Converts the country entry between its struct and the unit's fixed 484 bytes, reading and
 * writing the fields in the same order. Both encoders share one writer, which differs only in the
 * bytes it starts from.
 */
#include "core/LocalTimeOffsetEntryCodec.h"

#include <algorithm>

namespace vek {

std::optional<LocalTimeOffsetEntry> DecodeLocalTimeOffsetEntry(ReplyBytes bytes)
{
    // 4 bytes of head and 60 rows of 8 make 484; bytes beyond that are ignored.
    if (bytes.size() < kLocalTimeOffsetEntrySize)
        return std::nullopt;
    ByteReader in(bytes.first(kLocalTimeOffsetEntrySize));
    LocalTimeOffsetEntry entry;
    in.bytes(entry.countryCode, sizeof entry.countryCode);
    entry.rowCount = in.u8();
    // Checked before the loop, since a larger count would index past the 60 rows.
    if (entry.rowCount > kMaxLocalTimeOffsetRows)
        return std::nullopt;
    for (int i = 0; i < entry.rowCount; ++i) {
        LocalTimeOffsetRow& row = entry.rows[i];
        row.countryRegionId = in.u8();
        row.polarity = in.u8();
        row.localTimeOffset = in.u16le();
        row.timeZone = static_cast<std::int32_t>(in.u32le());
    }
    if (!in.ok())
        return std::nullopt;
    return entry;
}

LocalTimeOffsetEntryBytes EncodeLocalTimeOffsetEntry(const LocalTimeOffsetEntry& entry)
{
    return EncodeLocalTimeOffsetEntryOver(entry, LocalTimeOffsetEntryBytes{});
}

LocalTimeOffsetEntryBytes EncodeLocalTimeOffsetEntryOver(const LocalTimeOffsetEntry& entry,
                                                         const LocalTimeOffsetEntryBytes& unitBytes)
{
    // Starting from a copy is what preserves the slots past the count.
    LocalTimeOffsetEntryBytes out = unitBytes;
    ByteWriter w(out.data(), out.size());
    w.bytes(entry.countryCode, sizeof entry.countryCode);
    // Clamped before it is written, so the count byte matches the rows that follow: 75 goes out as
    // 60 with 60 rows.
    const int count = std::min<int>(entry.rowCount, kMaxLocalTimeOffsetRows);
    w.u8(static_cast<std::uint8_t>(count));
    for (int i = 0; i < count; ++i) {
        const LocalTimeOffsetRow& row = entry.rows[i];
        w.u8(row.countryRegionId);
        w.u8(row.polarity);
        w.u16le(row.localTimeOffset);
        w.u32le(static_cast<std::uint32_t>(row.timeZone));
    }
    return out;
}

}  // namespace vek
