#pragma once
// The constant country and time-zone tables of the ISDB-T frames and their
// local-time editors. Rows are handed out by reference and live as long as
// the process; the accessors take a row index from a list item and do not
// check it.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vek {

// One ISO 3166-1 country; the table is in ascending order of numeric code.
struct CountryTableRow {
    const char* name;
    const char* alpha2;
    const char* alpha3;
    std::int32_t numeric;
};

struct TimeZoneRow {
    std::int32_t offsetMinutes;  // east of UTC, negative west
    const char* text;
};

int CountryTableCount();                      // 240
const CountryTableRow& CountryTableEntry(int row);
int TimeZoneCount();                          // 78
const TimeZoneRow& TimeZoneEntry(int row);

// The first row whose alpha-3 code equals the three bytes, compared byte by
// byte (a code field of a record carries no terminator).
std::optional<int> FindCountryByAlpha3(const char (&code)[3]);

}  // namespace vek
