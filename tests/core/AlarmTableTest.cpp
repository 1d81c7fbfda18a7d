/*
 * Checks the lookup from alarm code to text: known codes give their text, and gaps, negative codes
 * and codes past the table give nothing.
 */
#include "core/AlarmTable.h"

#include "core/MessageCatalog.h"

#include <gtest/gtest.h>

#include <set>

using namespace vek;

TEST(AlarmTable, LooksUpCodes)
{
    struct Case {
        std::int32_t code;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {0, "OK"},
        {1, "0 Bit Rate"},
        {15, "parsing input signal"},
        {16, std::nullopt},  // between two codes that have texts
        {17, "Channel 1 Out of sync"},
        {24, "Channel 8 Out of sync"},
        {48, "Channel 32 Out of sync"},
        {0x91, "No Input TS"},
        {0xA0, "check encryption failed"},
        {0x105, "DEV79 CRC error"},
        {0x106, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetAlarmText(c.code), c.text) << c.code;
}

TEST(AlarmTable, TwentyNineRowsWithDistinctCodes)
{
    // A set drops duplicates, so a code listed twice would leave it smaller than the table.
    std::set<std::int32_t> codes;
    for (const auto& row : AlarmTable())
        codes.insert(row.code);
    EXPECT_EQ(AlarmTable().size(), 29u);
    EXPECT_EQ(codes.size(), AlarmTable().size());
}

TEST(AlarmTable, TextsAreEnglishInEitherLanguage)
{
    SetLanguage(kLanguageChinese);
    EXPECT_EQ(GetAlarmText(8), "Save Failed");
    // The language setting outlives this test, so it is put back to English for whichever test
    // runs next.
    SetLanguage(kLanguageEnglish);
}
