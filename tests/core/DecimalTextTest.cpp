/*
 * Checks the conversions between decimal text and numbers. ScaleDecimal multiplies a text by a
 * power of ten and truncates to a 64-bit integer, ParseDecimal reads the same notation into a
 * double, and FormatDecimal turns a double back into short text. Unreadable or out-of-range texts
 * must give an empty result instead of a number.
 */
#include "core/DecimalText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vek;

// Texts whose double product with the scale truncates one unit short.
TEST(ScaleDecimal, TruncatesTheTypedDigitsExactly)
{
    struct Case {
        const char* text;
        int decimals;
        std::optional<std::int64_t> expected;
    };
    // A negative count of decimals divides: 12345 with -2 gives 123. The range is judged after
    // scaling, so 92233720368547758.08 with 3 decimals is refused because the result would pass
    // the 64-bit maximum. A huge negative exponent is no error and truncates to 0.
    const Case cases[] = {
        {"128.14", 2, 12814},   // 128.14 * 100 = 12813.999...
        {"0.29", 2, 29},        // 28.999...
        {"1.15", 2, 115},       // 114.999...
        {"4.35", 2, 435},
        {"5.057", 3, 5057},
        {"6.875", 3, 6875},
        {"1.005", 3, 1005},
        {"8.2", 1, 82},         // 81.999...
        {"474", 6, 474000000},
        {"0.0019", 3, 1},       // truncated, not rounded
        {"-1.9", 1, -19},
        {"-0.0019", 3, -1},     // toward zero
        {"-0.0001", 3, 0},
        {" +7.5 ", 2, 750},
        {".5", 1, 5},
        {"3.", 2, 300},
        {"1.5e3", 0, 1500},
        {"125E-2", 2, 125},
        {"000012.3400", 2, 1234},
        {"0", 3, 0},
        {"12.345", 0, 12},
        {"12345", -2, 123},
        {"9223372036854775807", 0, std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", 0, std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", 0, std::nullopt},
        {"92233720368547758.08", 3, std::nullopt},
        {"1e100000000000", 0, std::nullopt},
        {"1e-100000000000", 0, 0},
        {"", 2, std::nullopt},
        {"   ", 2, std::nullopt},
        {"-", 2, std::nullopt},
        {".", 2, std::nullopt},
        {"1.2.3", 2, std::nullopt},
        {"12a", 2, std::nullopt},
        {"1e", 2, std::nullopt},
        {"1,5", 2, std::nullopt},
        {"0x10", 2, std::nullopt},
        {"1 000", 2, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleDecimal(c.text, c.decimals), c.expected) << '"' << c.text << "\" x 10^" << c.decimals;
}

// A run of digits long enough to outweigh the clamped exponent would give a
// wrong value; such texts are refused instead.
TEST(ScaleDecimal, OverlongTextsAreRefused)
{
    // The 1 stands at decimal place 100001, and the exponent moves it back by just as many places.
    const std::string hugeRun = "0." + std::string(100000, '0') + "1e100001";  // exactly 1
    EXPECT_EQ(ScaleDecimal(hugeRun, 0), std::nullopt);
    EXPECT_EQ(ParseDecimal(hugeRun), std::nullopt);

    // Two characters and 1022 zeros make 1024, the longest text accepted; one more digit or a
    // leading blank is refused.
    const std::string longest = "1." + std::string(1022, '0');
    EXPECT_EQ(ScaleDecimal(longest, 2), 100);
    EXPECT_EQ(ScaleDecimal(longest + "0", 2), std::nullopt);
    EXPECT_EQ(ScaleDecimal(" " + longest, 2), std::nullopt) << "blanks count";
}

TEST(ParseDecimal, ReadsTheSameFormAsTheScaling)
{
    EXPECT_EQ(ParseDecimal("-1.9"), -1.9);
    EXPECT_EQ(ParseDecimal(" 6.875 "), 6.875);
    EXPECT_EQ(ParseDecimal("+.5"), 0.5);
    EXPECT_EQ(ParseDecimal("2E3"), 2000.0);
    EXPECT_FALSE(ParseDecimal("abc"));
    EXPECT_FALSE(ParseDecimal(""));
    // Well-formed, but beyond the range of a double.
    EXPECT_FALSE(ParseDecimal("1e999"));
    EXPECT_FALSE(ParseDecimal("nan"));
    EXPECT_FALSE(ParseDecimal("inf"));
}

TEST(FormatDecimal, ShowsFifteenSignificantDigitsWithoutNoise)
{
    EXPECT_EQ(FormatDecimal(474), "474");
    EXPECT_EQ(FormatDecimal(6.875), "6.875");
    EXPECT_EQ(FormatDecimal(-1.9), "-1.9");
    // The product differs from -1.9 only past the fifteenth significant digit, so the noise is
    // rounded away.
    EXPECT_EQ(FormatDecimal(-19 * 0.1), "-1.9");   // -1.9000000000000001
    EXPECT_EQ(FormatDecimal(0.1 * 3), "0.3");      // 0.30000000000000004
    // The sign of a negative zero must not show.
    EXPECT_EQ(FormatDecimal(-0.0), "0");
    EXPECT_EQ(FormatDecimal(65535), "65535");
    EXPECT_EQ(FormatDecimal(-16), "-16");
}
