/*
 * Checks the PID descriptor table against its byte form. Load reads a count and then three bytes
 * per descriptor, the flags and the PID high byte first, replacing what the table held. Pack
 * writes the same form and returns the bytes written, or -1.
 */
#include "core/PidFilterTable.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace vek;
using Bytes = std::vector<std::uint8_t>;

TEST(PidFilterTable, LoadsDescriptorsAndPacksThemBackUnchanged)
{
    // Count 2, then 80 00 00 (bit 7 set, PID 0) and 05 01 00 (bit 7 clear, PID 0x0100): 2 + 2 * 3
    // = 8 bytes.
    const Bytes wire{0x02, 0x00, 0x80, 0x00, 0x00, 0x05, 0x01, 0x00};
    CPidFilterTable table;
    EXPECT_EQ(table.Load(wire), ParseResult::Complete);
    ASSERT_EQ(table.Count(), 2u);
    EXPECT_TRUE(table.At(0).marked());
    EXPECT_EQ(table.At(0).pid, 0x0000);
    EXPECT_FALSE(table.At(1).marked());
    EXPECT_EQ(table.At(1).pid, 0x0100);

    std::array<std::uint8_t, 16> out{};
    ASSERT_EQ(table.Pack(out), 8);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), wire);
}

TEST(PidFilterTable, MarkChangesOnlyBitSeven)
{
    CPidFilterTable table;
    table.Load(Bytes{0x02, 0x00, 0x85, 0x00, 0x11, 0x05, 0x00, 0x12});
    table.SetMarked(0, false);
    table.SetMarked(1, true);
    EXPECT_EQ(table.At(0).flags, 0x05);
    EXPECT_EQ(table.At(1).flags, 0x85);
}

TEST(PidFilterTable, CountBeyondTheBytesKeepsWholeDescriptors)
{
    CPidFilterTable table;
    // 255 are announced, but only 80 00 10 is whole; the two bytes behind it are dropped.
    EXPECT_EQ(table.Load(Bytes{0xFF, 0x00, 0x80, 0x00, 0x10, 0x00, 0x00}), ParseResult::Truncated);
    EXPECT_EQ(table.Count(), 1u);
    // One byte cannot hold the count, and the descriptor loaded before must be gone.
    EXPECT_EQ(table.Load(Bytes{0x01}), ParseResult::Truncated);
    EXPECT_EQ(table.Count(), 0u);
}

// The count is two bytes, low first: 300 PIDs (2C 01) are not 44, and a table
// past 255 entries is shown but not whole and never packed.
TEST(PidFilterTable, ACountPast255IsNotReadWholeAndIsNotPacked)
{
    Bytes wire{0x2C, 0x01};
    for (int i = 0; i < 300; ++i)
        wire.insert(wire.end(), {0x80, 0x01, static_cast<std::uint8_t>(i)});
    CPidFilterTable table;
    EXPECT_EQ(table.Load(wire), ParseResult::Truncated);
    EXPECT_EQ(table.Count(), 300u);
    // Room for all 902 bytes, so the -1 comes from the count and not from the space.
    std::vector<std::uint8_t> out(2 + 3 * 300);
    EXPECT_EQ(table.Pack(out), -1);
}

TEST(PidFilterTable, EmptyTablePacksToTwoBytesAndShortOutputIsRefused)
{
    CPidFilterTable table;
    // Filled with 0xAA so that the zeros below must have been written by Pack.
    std::array<std::uint8_t, 2> out{0xAA, 0xAA};
    EXPECT_EQ(table.Pack(out), 2);
    EXPECT_EQ(out, (std::array<std::uint8_t, 2>{0x00, 0x00}));

    table.Load(Bytes{0x01, 0x00, 0x80, 0x00, 0x10});
    EXPECT_EQ(table.Pack(std::span(out)), -1);
}

TEST(PidFilterTable, FullTableOf255Descriptors)
{
    Bytes wire{0xFF, 0x00};
    for (int i = 0; i < 255; ++i) {
        wire.push_back(0x80);
        wire.push_back(0x01);
        wire.push_back(static_cast<std::uint8_t>(i));
    }
    CPidFilterTable table;
    EXPECT_EQ(table.Load(wire), ParseResult::Complete);
    std::array<std::uint8_t, CPidFilterTable::kMaxPackedBytes> out{};
    ASSERT_EQ(table.Pack(out), static_cast<int>(wire.size()));
    // Compares the whole array, so kMaxPackedBytes has to be exactly 2 + 3 * 255 = 767.
    EXPECT_EQ(Bytes(out.begin(), out.end()), wire);
}

TEST(PidFilterTable, LabelsByPid)
{
    // 0x0013 lies between named PIDs but has no name of its own, so it takes the PMT form.
    const struct {
        std::uint16_t pid;
        const char* label;
    } cases[] = {{0x0000, "PAT"}, {0x0001, "CAT"},  {0x0010, "NIT"},        {0x0011, "SDT"},
                 {0x0012, "EIT"}, {0x0014, "TDT_TOT"}, {0x0100, "PMT:0x0100"}, {0x1FFF, "PMT:0x1FFF"},
                 {0x0013, "PMT:0x0013"}};
    for (const auto& c : cases)
        EXPECT_EQ(PidFilterLabel(c.pid), c.label) << c.pid;
}
