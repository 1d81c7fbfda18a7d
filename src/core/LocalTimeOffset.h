#pragma once
// Rows of the local time offset descriptor as the country/region editor
// keeps them, and the BCD coding of a zone's offset.
#include <cstdint>

namespace vek {

struct LocalTimeOffsetRow {
    std::uint8_t countryRegionId = 0;
    std::uint8_t polarity = 0;          // 1: zone at or west of UTC
    std::uint16_t localTimeOffset = 0;  // BCD hhmm of the absolute offset
    std::int32_t timeZone = 0;          // row of TimeZoneTable
};

// The hosting frame's record has room for this many rows.
constexpr int kMaxLocalTimeOffsetRows = 60;
// country_region_id is a 6-bit field of the descriptor.
constexpr int kMaxCountryRegionId = 63;

struct LocalTimeOffsetEntry {
    char countryCode[3] = {};  // ISO 3166-1 alpha-3, no terminator
    std::uint8_t rowCount = 0;
    LocalTimeOffsetRow rows[kMaxLocalTimeOffsetRows] = {};
};

struct BcdOffset {
    std::uint8_t polarity;
    std::uint16_t bcd;
};

// Polarity and BCD hhmm of a zone offset in minutes east of UTC
// (480 -> {0, 0x0800}, -210 -> {1, 0x0330}, 0 -> {1, 0x0000}).
BcdOffset LocalTimeOffsetOf(int offsetMinutes);

// A row for the zone of the given TimeZoneTable row.
LocalTimeOffsetRow MakeLocalTimeOffsetRow(std::uint8_t countryRegionId, int timeZoneRow);

}  // namespace vek
