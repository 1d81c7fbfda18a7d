/*
 * Checks the country and time zone tables and the BCD offsets derived from them. Rows are
 * addressed by their position, so the tests pin counts and known rows: an inserted or moved row
 * would shift the indices of those behind it. A zone's minutes lead to a polarity and a BCD
 * offset, which then go into a local time offset row.
 */
#include "core/LocalTimeOffset.h"
#include "core/RegionTables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace vek;

TEST(CountryTable, HoldsTheIsoRowsInNumericOrder)
{
    ASSERT_EQ(CountryTableCount(), 240);
    // The set reaches 240 only if no code appears twice, so a search by three letters has one
    // possible answer.
    std::set<std::string> alpha3;
    for (int row = 0; row < CountryTableCount(); ++row) {
        const CountryTableRow& c = CountryTableEntry(row);
        EXPECT_EQ(std::string(c.alpha2).size(), 2u) << row;
        EXPECT_EQ(std::string(c.alpha3).size(), 3u) << row;
        alpha3.insert(c.alpha3);
        // Strictly rising codes also rule out duplicates.
        if (row > 0) {
            EXPECT_LT(CountryTableEntry(row - 1).numeric, c.numeric) << c.name;
        }
    }
    EXPECT_EQ(alpha3.size(), 240u);

    struct Known {
        int row;
        const char* name;
        const char* alpha2;
        const char* alpha3;
        int numeric;
    };
    const Known known[] = {
        {0, "AFGHANISTAN", "AF", "AFG", 4},
        {238, "SERBIA AND MONTENEGRO", "CS", "SCG", 891},
        {239, "ZAMBIA", "ZM", "ZMB", 894},
    };
    for (const Known& k : known) {
        const CountryTableRow& c = CountryTableEntry(k.row);
        EXPECT_STREQ(c.name, k.name);
        EXPECT_STREQ(c.alpha2, k.alpha2);
        EXPECT_STREQ(c.alpha3, k.alpha3);
        EXPECT_EQ(c.numeric, k.numeric);
    }
}

TEST(CountryTable, FindsACountryByItsThreeLetters)
{
    // Three characters without a terminating zero, so the search must not treat them as a C
    // string. The result is the row, 238, not the numeric code 891.
    const char scg[3] = {'S', 'C', 'G'};
    EXPECT_EQ(FindCountryByAlpha3(scg), 238);
    const char jpn[3] = {'J', 'P', 'N'};
    ASSERT_TRUE(FindCountryByAlpha3(jpn));
    EXPECT_STREQ(CountryTableEntry(*FindCountryByAlpha3(jpn)).name, "JAPAN");
    const char none[3] = {'X', 'X', 'X'};
    EXPECT_FALSE(FindCountryByAlpha3(none));
}

TEST(TimeZoneTable, OffsetsAreTheOnesTheTextsState)
{
    ASSERT_EQ(TimeZoneCount(), 78);
    EXPECT_EQ(TimeZoneEntry(0).offsetMinutes, 0);
    EXPECT_STREQ(TimeZoneEntry(0).text, "(UTC) Universal Coordinated Time");
    EXPECT_EQ(TimeZoneEntry(40).offsetMinutes, 540);
    EXPECT_STREQ(TimeZoneEntry(40).text, "(GMT+09:00) Osaka, Sapporo, Tokyo");
    // A zone of 5 h 45 min is 345 minutes, so that its BCD offset reads 05:45.
    EXPECT_STREQ(TimeZoneEntry(28).text, "(GMT+05:45) Kathmandu, Nepal");
    EXPECT_EQ(TimeZoneEntry(28).offsetMinutes, 345);
    EXPECT_EQ(TimeZoneEntry(77).offsetMinutes, -720);
}

TEST(LocalTimeOffset, PolarityAndBcdOfAZone)
{
    struct Case {
        int minutes;
        std::uint8_t polarity;
        std::uint16_t bcd;
    };
    // Polarity is 0 only for minutes above zero, so an offset of 0 gets 1. The BCD holds the
    // magnitude as hours and minutes: -210 is 3 h 30 min, giving 0x0330 with polarity 1.
    const Case cases[] = {
        {480, 0, 0x0800}, {-210, 1, 0x0330}, {0, 1, 0x0000}, {330, 0, 0x0530},
        {345, 0, 0x0545}, {-720, 1, 0x1200}, {780, 0, 0x1300},
    };
    for (const Case& c : cases) {
        const BcdOffset offset = LocalTimeOffsetOf(c.minutes);
        EXPECT_EQ(offset.polarity, c.polarity) << c.minutes;
        EXPECT_EQ(offset.bcd, c.bcd) << c.minutes;
    }
    // The arguments are the region id and the zone's row; row 28 has 345 minutes, hence 0x0545.
    const LocalTimeOffsetRow row = MakeLocalTimeOffsetRow(5, 28);
    EXPECT_EQ(row.countryRegionId, 5);
    EXPECT_EQ(row.localTimeOffset, 0x0545);
    EXPECT_EQ(row.timeZone, 28);
}
