/*
 * Turns a zone's offset in minutes into the polarity and BCD digits of a descriptor row, taking
 * the minutes from the time zone table.
 */
#include "core/LocalTimeOffset.h"

#include "core/RegionTables.h"

#include <cstdlib>

namespace vek {

BcdOffset LocalTimeOffsetOf(int offsetMinutes)
{
    // Whole days drop out: 1500 minutes count as 60.
    const int minutesOfDay = std::abs(offsetMinutes) % (24 * 60);
    const int h = minutesOfDay / 60;
    const int n = minutesOfDay % 60;
    // One decimal digit per nibble: 345 minutes are 5 h 45 min, giving 0x0545.
    const auto bcd = static_cast<std::uint16_t>(((h / 10 % 10) << 12) + ((h % 10) << 8) +
                                                ((n / 10 % 10) << 4) + (n % 10));
    return {static_cast<std::uint8_t>(offsetMinutes <= 0 ? 1 : 0), bcd};
}

LocalTimeOffsetRow MakeLocalTimeOffsetRow(std::uint8_t countryRegionId, int timeZoneRow)
{
    const BcdOffset offset = LocalTimeOffsetOf(TimeZoneEntry(timeZoneRow).offsetMinutes);
    return {countryRegionId, offset.polarity, offset.bcd, timeZoneRow};
}

}  // namespace vek
