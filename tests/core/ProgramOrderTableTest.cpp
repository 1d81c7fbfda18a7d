/*
 * Exercises a table of program order entries from reply bytes to packed bytes. A reply is a
 * sub-command byte, a count byte and six-byte entries, each holding old index, new index, old
 * number and new number, low byte first. Load fills the table and reports whether the reply was
 * complete, cut short or too long; the setters then edit it in place and Packed returns the used
 * part.
 */
#include "core/ProgramOrderTable.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vek;
using Bytes = std::vector<std::uint8_t>;

TEST(ProgramOrderTable, ReadsEntriesWithLittleEndianProgramNumbers)
{
    TProgramOrderTable table;
    EXPECT_EQ(table.Load(Bytes{0x00, 0x01, 0x03, 0x05, 0x01, 0x00, 0x10, 0x00}), ParseResult::Complete);
    ASSERT_EQ(table.Count(), 1u);
    const ProgramOrderEntry e = table.Entry(0);
    EXPECT_EQ(e.oldIndex, 3);
    EXPECT_EQ(e.newIndex, 5);
    EXPECT_EQ(e.programNumber, 0x0001);
    EXPECT_EQ(e.newProgramNumber, 0x0010);
}

TEST(ProgramOrderTable, NewOrderKeepsOldFieldsAndPacksTheUsedBytes)
{
    TProgramOrderTable table;
    table.Load(Bytes{0x00, 0x01, 0x03, 0x05, 0x01, 0x00, 0x10, 0x00});
    table.SetSubCommand(TProgramOrderTable::kSet);
    // Only the new index and new number change: byte 3 becomes 7 and the last two become 34 12.
    table.SetNewOrder(0, 7, 0x1234);
    const auto packed = table.Packed();
    EXPECT_EQ(Bytes(packed.begin(), packed.end()), (Bytes{0x01, 0x01, 0x03, 0x07, 0x01, 0x00, 0x34, 0x12}));
}

TEST(ProgramOrderTable, CountIsClampedAndStoredClamped)
{
    const struct {
        const char* what;
        std::uint8_t announced;
        std::size_t entriesSent;
        std::size_t expected;
        ParseResult result;
    } cases[] = {
        {"more than the table holds", 40, 40, 32, ParseResult::Clamped},
        {"all 32", 32, 32, 32, ParseResult::Complete},
        {"reply ends early", 10, 4, 4, ParseResult::Truncated},
        {"count 0", 0, 3, 0, ParseResult::Complete},
    };
    for (const auto& c : cases) {
        Bytes wire{0x00, c.announced};
        for (std::size_t i = 0; i < c.entriesSent; ++i)
            wire.insert(wire.end(), {static_cast<std::uint8_t>(i), 0, 1, 0, 2, 0});
        TProgramOrderTable table;
        EXPECT_EQ(table.Load(wire), c.result) << c.what;
        EXPECT_EQ(table.Count(), c.expected) << c.what;
        // For 10 announced and 4 sent, the count byte becomes 4 and Packed gives 2 + 24 = 26
        // bytes.
        EXPECT_EQ(table.Packed().size(), 2 + 6 * c.expected) << c.what;
        EXPECT_EQ(table.Bytes()[1], c.expected) << c.what;
    }
}

TEST(ProgramOrderTable, ShortOrEmptyReplyGivesAnEmptyTable)
{
    TProgramOrderTable table;
    table.Load(Bytes{0x00, 0x01, 0x03, 0x05, 0x01, 0x00, 0x10, 0x00});
    // Loading over a filled table must drop the earlier entry.
    EXPECT_EQ(table.Load(Bytes{0x00}), ParseResult::Truncated);
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_EQ(table.Entry(0).oldIndex, 0);
    table.SetCount(99);
    EXPECT_EQ(table.Count(), TProgramOrderTable::kMaxEntries);
    // Entry is bounded by the capacity of 32, not the count, so Entry(0) above works on an empty
    // table.
    EXPECT_THROW(table.Entry(32), std::out_of_range);
}
