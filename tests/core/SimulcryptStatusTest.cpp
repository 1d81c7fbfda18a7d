/*
 * Checks the decoding of a Simulcrypt status reply, which must repeat the whole request before its
 * fields, and the text made from its rate.
 */
#include "core/ScramblerReplies.h"
#include "core/SimulcryptStatus.h"

#include <gtest/gtest.h>

using namespace vek;
using Bytes = std::vector<std::uint8_t>;

TEST(SimulcryptStatus, TakenOnlyWhenEchoedAndCarryingTheFieldsRead)
{
    const Bytes request = {0x47, 0x91, 0x22, 1, 2};
    Bytes reply = request;
    // Behind the 5 echoed bytes come four ECMG states, four EMMG states and a big-endian rate:
    // 0x01F4 is 500.
    for (std::uint8_t b : {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0x01, 0xF4})  // ECMG 3 and EMMG 1 up, 500 kbit/s
        reply.push_back(b);
    const auto status = DecodeSimulcryptStatus(reply, request);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->ecmg, (std::array<std::uint8_t, 4>{0, 0, 1, 0}));
    EXPECT_EQ(status->emmg, (std::array<std::uint8_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(status->asiKbps, 500u);

    EXPECT_FALSE(DecodeSimulcryptStatus(Bytes(reply.begin(), reply.end() - 1), request)) << "rate cut short";
    Bytes other = reply;
    // Byte 4 belongs to the echo, so the fields behind it are refused with it.
    other[4] = 3;
    EXPECT_FALSE(DecodeSimulcryptStatus(other, request)) << "another output's status";
}

TEST(SimulcryptStatus, RateTextHasALeadingZeroAndNoTrailingZeros)
{
    // The text is the rate divided by 1000: 1234 becomes 1.234, and 40000 loses its point too.
    struct Case {
        std::uint32_t kbps;
        const char* text;
    };
    for (const Case& c : {Case{500, "0.5"}, Case{38500, "38.5"}, Case{40000, "40"}, Case{1234, "1.234"}, Case{0, "0"}})
        EXPECT_EQ(AsiRateText(c.kbps), c.text) << c.kbps;
}
