/*
 * Checks the text form of a hex dump and its length limit.
 */
#include "core/DebugLog.h"

#include <gtest/gtest.h>

#include <vector>

TEST(DebugDumpHex, PairsOfUpperCaseDigitsEachWithABlank)
{
    const unsigned char cmd[] = {0x47, 0x0F};
    EXPECT_EQ(vek::FormatDumpHex(cmd, 2), "47 0F ");
    EXPECT_EQ(vek::FormatDumpHex(cmd, 0), "");
    const std::vector<unsigned char> big(10000, 0xAB);
    // Long input is cut: 6826 bytes make 20478 characters.
    EXPECT_EQ(vek::FormatDumpHex(big.data(), big.size()).size(), 6826u * 3);
}
