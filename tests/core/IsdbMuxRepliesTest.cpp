// The ISDB-T remultiplexer's date/time and time-zone records, and the
// replies that must carry every byte they are read from.
#include "core/IsdbMuxReplies.h"

#include <gtest/gtest.h>

#include <vector>

namespace vek {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(IsdbMuxRepliesTest, DateTimeTravelsInBinaryBytes)
{
    const IsdbDateTime t{.year = 2009, .month = 7, .day = 15, .hour = 14, .minute = 3, .second = 27};
    const auto bytes = EncodeIsdbDateTime(t);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), (Bytes{0x1B, 0x03, 0x0E, 0x0F, 0x00, 0x07, 0x09, 0x00}));
    EXPECT_EQ(DecodeIsdbDateTime(bytes), t);
}

TEST(IsdbMuxRepliesTest, ADateThatDoesNotExistIsNoDate)
{
    const std::vector<Bytes> cases = {
        Bytes(8, 0),                   // an unanswered read left zeros
        {0, 0, 0, 29, 0, 2, 1, 0},     // 2001-02-29
        {0, 0, 24, 1, 0, 1, 9, 0},     // hour 24
        {60, 0, 0, 1, 0, 1, 9, 0},     // second 60
        {0, 0, 0, 1, 0, 13, 9, 0},     // month 13
        {27, 3, 14, 15, 0, 7, 9},      // cut short
    };
    for (const Bytes& c : cases)
        EXPECT_FALSE(DecodeIsdbDateTime(c)) << testing::PrintToString(c);
    EXPECT_TRUE(DecodeIsdbDateTime(Bytes{0, 0, 0, 29, 0, 2, 8, 0}));  // 2008 is a leap year
}

TEST(IsdbMuxRepliesTest, ZonesCarryPolarityAndSeconds)
{
    struct Case {
        int minutes;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {-300, {'U', 'S', 'A', 1, 0x50, 0x46, 0, 0}},  // GMT-05:00: 18000 s
        {0, {'U', 'S', 'A', 1, 0, 0, 0, 0}},           // zero counts as west
        {540, {'U', 'S', 'A', 0, 0x90, 0x7E, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto bytes = EncodeIsdbTimeZone({.country = {'U', 'S', 'A'}, .offsetMinutes = c.minutes});
        EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), c.bytes) << c.minutes;
        EXPECT_EQ(DecodeIsdbTimeZone(c.bytes)->offsetMinutes, c.minutes);
    }
}

TEST(IsdbMuxRepliesTest, RepliesShortOfTheirFieldsAreRefused)
{
    Bytes site = {0x47, 0x89, 0x0D, 0, 1, 0, 0, 1, 0, 0x40, 0, 0, 0};
    site.resize(25, 0xEE);
    EXPECT_EQ(DecodeSfnSiteReply(site)->count, kSfnMaxSites);  // 64 announced
    site.pop_back();
    EXPECT_FALSE(DecodeSfnSiteReply(site));
    EXPECT_FALSE(DecodeSfnCommonReply(Bytes(12, 0)));
    EXPECT_FALSE(DecodePidPassItemReply(Bytes(8, 0)));   // the table's end
    EXPECT_FALSE(DecodePidPassItemReply(Bytes(15, 0)));  // an item cut short
    EXPECT_TRUE(DecodePidPassItemReply(Bytes(16, 0)));
}

}  // namespace
}  // namespace vek
