/*
 * Checks the text form of a multiplexer address in both directions, and the decoding of a
 * two-output monitor reply into program counts and rates. Parsing overwrites fields the caller has
 * already filled, so its cases start from a known value.
 */
#include "core/MuxItemText.h"

#include <gtest/gtest.h>

#include <string>

namespace vek {
namespace {

std::vector<std::uint8_t> AddressTextBytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(MuxAddressText, FormatsThreeDigitFieldsAndANul)
{
    const auto text = FormatMuxAddressText({239, 1, 12, 255});
    // The explicit length of 16 keeps the final NUL in the expected string: four three-digit
    // fields, three dots and the NUL.
    EXPECT_EQ(std::string(text.begin(), text.end()), std::string("239.001.012.255\0", 16));
}

TEST(MuxAddressText, ParsesWhatTheTextHolds)
{
    struct Case {
        std::string text;
        std::array<int, 4> expected;
    };
    const Case cases[] = {
        {std::string("239.001.012.255\0", 16), {239, 1, 12, 255}},
        {"10.2", {10, 2, 7, 7}},                 // fields it lacks keep their value
        {"", {7, 7, 7, 7}},
        {"300.1.1.1", {44, 1, 1, 1}},            // a field keeps its low byte
        {"1234567.1", {123 & 0xFF, 1, 7, 7}},    // only three digits count
        {"1.2.3.4.5", {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 7 marks a field the parser left alone: "10.2" sets two fields and leaves 7 in the
        // others.
        std::array<int, 4> fields{7, 7, 7, 7};
        ParseMuxAddressText(AddressTextBytes(c.text), fields);
        EXPECT_EQ(fields, c.expected);
    }
}

TEST(TwoOutputMonitor, AppliesTheRateFormula)
{
    struct Case {
        int count, rate;
    };
    // The expected rates equal count × 188 / 128 rounded down: 127 gives 186.53, hence 186.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{127, 186}, Case{128, 188}, Case{0xFFFF, 96254}}) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(MonitorRate(c.count), c.rate);
    }
    EXPECT_DOUBLE_EQ(MonitorMbps(6016), 48.128);
}

TEST(TwoOutputMonitor, ReadsCountsAndBigEndianRates)
{
    // Bytes 4 and 5 hold 0x1000, or 4096, which becomes 6016; read low byte first they would give
    // 16 and a rate of 23.
    const auto sample = ParseTwoOutputMonitor(std::vector<std::uint8_t>{0x47, 0x10, 3, 2, 0x10, 0x00, 0x00, 0x80});
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->programsA, 3);
    EXPECT_EQ(sample->programsB, 2);
    EXPECT_EQ(sample->rateA, 6016);
    EXPECT_EQ(sample->rateB, 188);
    EXPECT_FALSE(ParseTwoOutputMonitor(std::vector<std::uint8_t>{0x47, 0x10, 3, 2, 0x10, 0x00, 0x00}));
}

}  // namespace
}  // namespace vek
