/*
 * Tests the text form of a unit's parameter block, in both directions, and the decoding of a reply
 * that carries two rates. Exporting reads 32-bit fields at fixed offsets and writes one key per
 * field; applying such a text to a block fills the same fields and leaves the remaining bytes
 * alone. Both parsers are all or nothing: one bad value rejects the whole text, and a reply that
 * is cut short yields no rates.
 */
#include "core/AsiDistributorRates.h"
#include "core/CommsUnitConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vek;

namespace {

// Builds the same block on each call, so a test can change one copy and compare it with a fresh
// one.
std::vector<std::uint8_t> CommsBlock()
{
    std::vector<std::uint8_t> block(kCommsUnitBlockSize, 0xEE);  // bytes no key owns must stay
    // Stores the low byte first: 0x0A010203 at offset 12 becomes 03 02 01 0A.
    const auto put = [&](std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i)
            block[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(0, 0x1FF);
    put(4, 3);
    put(12, 0x0A010203);  // 10.1.2.3, stored d c b a
    put(16, 0xFFFFFF00);
    put(20, 0x0A0102FE);
    put(24, 1);
    put(28, 2048);
    put(64, 0);
    put(68, 0x30);
    // The text shows this field as a signed number, so all bits set come out as refch1=-1.
    put(76, 0xFFFFFFFF);  // no channel chosen
    return block;
}

}  // namespace

TEST(CommsUnitConfigTest, TheFileHoldsTheTenKeysInOrderAndReadsBackIntoAnotherBlock)
{
    const std::vector<std::uint8_t> block = CommsBlock();
    const std::string text = CommsUnitConfigText(block);
    EXPECT_EQ(text, "[Params]\r\npid=1FF\r\npowSet=3\r\nrefch0=48\r\nrefch1=-1\r\nbandRateCtrl=2048\r\n"
                    "userServiceCtrl=1\r\nclearCnt=0\r\nipaddr=10.1.2.3\r\nipmask=255.255.255.0\r\n"
                    "ipgateaddr=10.1.2.254\r\n");
    EXPECT_EQ(block[12], 0x03) << "a.b.c.d travels as d c b a";

    // This block starts with filler only, so it can equal the first one only if the text carries
    // each field set there.
    std::vector<std::uint8_t> other(kCommsUnitBlockSize, 0xEE);
    ASSERT_EQ(ApplyCommsUnitConfig(text, other), std::nullopt);
    EXPECT_EQ(other, block);
}

TEST(CommsUnitConfigTest, ABadFileChangesNothing)
{
    struct Case {
        const char* what;
        std::string text;
        bool taken;
    };
    const Case cases[] = {
        {"only the pid: the rest reads 0", "[Params]\npid=20\n", true},
        {"no pid", "[Params]\npowSet=2\n", false},
        {"an empty pid", "[Params]\npid=\n", false},
        {"a pid that is no hex", "[Params]\npid=1G\n", false},
        {"a step that is no number", "[Params]\npid=20\npowSet=two\n", false},
        {"an address that is none", "[Params]\npid=20\nipaddr=10.1.2\n", false},
        {"an address part beyond 255", "[Params]\npid=20\nipmask=255.256.0.0\n", false},
        {"another section", "[Other]\npid=20\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> block = CommsBlock();
        const auto error = ApplyCommsUnitConfig(c.text, block);
        EXPECT_EQ(!error.has_value(), c.taken);
        if (c.taken) {
            // The pid is read as hexadecimal: "20" gives 0x20, not 20.
            EXPECT_EQ(block[0], 0x20);
            EXPECT_EQ(block[4], 0) << "a missing key reads 0";
            EXPECT_EQ(block[12], 0) << "a missing address reads 0.0.0.0";
            EXPECT_EQ(block[84], 0xEE) << "bytes of no key stay";
        } else {
            // Several rejected texts hold a valid pid before the bad value. Storing fields while
            // parsing would already have changed block[0] to 0x20.
            EXPECT_EQ(block, CommsBlock());
        }
    }
}

TEST(AsiDistributorRatesTest, BothCountsOrNothing)
{
    struct Case {
        std::vector<std::uint8_t> reply;
        std::optional<std::pair<int, int>> rates;
    };
    // The counts are sent high byte first: 03 E8 is 1000 and 07 D0 is 2000. Twice 1468 is 2936,
    // not 2937, so the scaling keeps a fraction until the result is made an integer.
    const Case cases[] = {
        {{0x47, 0x65, 0x10, 0x03, 0xE8, 0x07, 0xD0}, std::pair{1468, 2937}},  // 1000 and 2000 counts
        {{0x47, 0x65, 0x10, 0x03, 0xE8, 0x07}, std::nullopt},               // B cut short
        {{0x47, 0x65, 0x10}, std::nullopt},                                 // the request itself
        {{0x47, 0x65, 0x11, 0x03, 0xE8, 0x07, 0xD0}, std::nullopt},         // another command
    };
    for (const Case& c : cases) {
        const auto rates = ParseAsiDistributorRates(c.reply);
        ASSERT_EQ(rates.has_value(), c.rates.has_value());
        if (rates) {
            EXPECT_EQ(rates->a, c.rates->first);
            EXPECT_EQ(rates->b, c.rates->second);
        }
    }
}
