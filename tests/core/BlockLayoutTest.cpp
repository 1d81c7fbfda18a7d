/*
 * Tests the helpers that read and write fields inside raw byte blocks according to a layout given
 * as data: single fields, counted item lists, record arrays and tables sent in chunks. They share
 * one rule, that input which does not fit the layout is refused without a partial result; record
 * arrays differ and drop an incomplete tail. Two text conversions, for scaled numbers and IPv4
 * addresses, are tested alongside.
 */
#include "core/BlockLayout.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vek;

namespace {

using Bytes = std::vector<std::uint8_t>;

// One case serves both directions: block must read as value, and writing value must give block
// again.
struct FieldCase {
    const char* what;
    FieldLayout at;
    Bytes block;
    std::int64_t value;
};

}  // namespace

TEST(BlockLayout, ReadsAndWritesEveryWidthOrderAndSign)
{
    // A masked field is shifted down to bit 0 before use: 0x20 under mask 0x30 gives 2. For a
    // signed field the top bit of the mask is the sign, so 0x0F00 under mask 0x0F00 is four set
    // bits, or -1.
    const FieldCase cases[] = {
        {"u8", {.offset = 1, .width = 1}, {0, 0xFE, 0}, 254},
        {"s8", {.offset = 1, .width = 1, .isSigned = true}, {0, 0xFE, 0}, -2},
        {"u16 little", {.offset = 0, .width = 2}, {0x34, 0x12}, 0x1234},
        {"u16 big", {.offset = 0, .width = 2, .order = ByteOrder::BigEndian}, {0x12, 0x34}, 0x1234},
        {"u24 little", {.offset = 0, .width = 3}, {0x56, 0x34, 0x12}, 0x123456},
        {"u24 big", {.offset = 0, .width = 3, .order = ByteOrder::BigEndian}, {0x12, 0x34, 0x56}, 0x123456},
        {"s24 big", {.offset = 0, .width = 3, .order = ByteOrder::BigEndian, .isSigned = true}, {0xFF, 0xFF, 0xFE}, -2},
        {"u32 little, unaligned", {.offset = 15, .width = 4},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x36, 0x01, 0, 0}, 310},
        {"u32 big top bit", {.offset = 0, .width = 4, .order = ByteOrder::BigEndian}, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFLL},
        {"s32 little", {.offset = 0, .width = 4, .isSigned = true}, {0x00, 0x00, 0x00, 0x80}, -2147483648LL},
        {"bits 5-4", {.offset = 0, .width = 1, .mask = 0x30}, {0x20}, 2},
        {"signed bits 11-8 big", {.offset = 0, .width = 2, .order = ByteOrder::BigEndian, .isSigned = true, .mask = 0x0F00},
         {0x0F, 0x00}, -1},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(ReadField(c.block, c.at), c.value) << c.what;
        // Starting from zeros works because no case has a set bit outside its field.
        Bytes written(c.block.size(), 0);
        ASSERT_TRUE(WriteField(written, c.at, c.value)) << c.what;
        EXPECT_EQ(written, c.block) << c.what;
    }
}

TEST(BlockLayout, WriteKeepsForeignBitsAndRefusesWhatDoesNotFit)
{
    Bytes block{0xA5, 0x00};
    const FieldLayout high{.offset = 0, .width = 1, .mask = 0xF0};
    // Writing 3 through mask 0xF0 turns 0xA5 into 0x35.
    ASSERT_TRUE(WriteField(block, high, 0x3));
    EXPECT_EQ(block, (Bytes{0x35, 0x00})) << "the low nibble is another field's";

    struct Refusal {
        const char* what;
        FieldLayout at;
        std::int64_t value;
    };
    // A value is refused, not cut to size: 300 would otherwise be stored as 44. The layout itself
    // is checked too, for its width, its mask and its place within the block.
    const Refusal refusals[] = {
        {"300 into a byte", {.offset = 0, .width = 1}, 300},
        {"negative into unsigned", {.offset = 0, .width = 1}, -1},
        {"16 into four bits", high, 16},
        {"-129 into s8", {.offset = 0, .width = 1, .isSigned = true}, -129},
        {"past the end", {.offset = 1, .width = 2}, 1},
        {"width 5", {.offset = 0, .width = 5}, 1},
        {"mask wider than the field", {.offset = 0, .width = 1, .mask = 0x100}, 1},
    };
    for (const Refusal& r : refusals) {
        Bytes copy = block;
        EXPECT_FALSE(WriteField(copy, r.at, r.value)) << r.what;
        EXPECT_EQ(copy, block) << r.what << ": nothing written";
    }
    EXPECT_FALSE(ReadField(Bytes{1}, FieldLayout{.offset = 0, .width = 2}).has_value());
}

TEST(BlockLayout, ScaledValuesFormatExactly)
{
    // The second number is the count of decimal places. Trailing zeros go together with the point
    // (310 / 10 is "31"), and missing leading ones are filled in (5 / 100 is "0.05"). INT64_MIN is
    // there because its positive counterpart does not fit in 64 signed bits.
    const std::pair<std::pair<std::int64_t, int>, const char*> cases[] = {
        {{35, 1}, "3.5"}, {{310, 1}, "31"}, {{0, 1}, "0"}, {{5, 2}, "0.05"},
        {{-5, 2}, "-0.05"}, {{160, 1}, "16"}, {{474, 0}, "474"}, {{12814, 2}, "128.14"},
        {{INT64_MIN, 0}, "-9223372036854775808"},
    };
    for (const auto& [in, text] : cases)
        EXPECT_EQ(FormatScaled(in.first, in.second), text) << in.first << " / 10^" << in.second;
}

TEST(BlockLayout, Ipv4TextsAreStrict)
{
    EXPECT_EQ(ParseIpv4("10.1.2.3"), 0x0A010203u);
    // Blanks around the address are accepted, while other extra characters are not.
    EXPECT_EQ(ParseIpv4(" 255.255.255.0 "), 0xFFFFFF00u);
    for (const char* bad : {"", "10.1.2", "10.1.2.3.4", "10.1.2.256", "a.b.c.d", "10..2.3", "1.2.3.4x", "-1.2.3.4"})
        EXPECT_FALSE(ParseIpv4(bad).has_value()) << bad;
    EXPECT_EQ(FormatIpv4(0xC0A8010A), "192.168.1.10");
}

TEST(BlockLayout, ItemListsAreBoundedByTheListAndByTheBytes)
{
    // A count byte, then items of four bytes from offset 1, at most three: two items take 1 + 2 *
    // 4 = 9 bytes.
    const ItemListLayout pids{.count = {.offset = 0, .width = 1}, .firstItem = 1, .stride = 4, .maxItems = 3};
    const Bytes two{2, 0x01, 0x00, 0x01, 0x01, 0x02, 0x00, 0x02, 0x02};
    const auto items = DecodeItemList(two, pids);
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[1], (Bytes{0x02, 0x00, 0x02, 0x02}));

    // The 0xEE filling would show any byte the encoder failed to write.
    Bytes out(ItemListSize(pids, 2), 0xEE);
    ASSERT_TRUE(EncodeItemList(out, pids, *items));
    EXPECT_EQ(out, two);

    EXPECT_FALSE(DecodeItemList(Bytes{2, 1, 2, 3, 4, 5}, pids)) << "claims two items, carries one and a bit";
    // All 16 item bytes are present here, so the limit of three items alone causes the refusal.
    EXPECT_FALSE(DecodeItemList(Bytes{4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, pids)) << "beyond the list";
    EXPECT_FALSE(DecodeItemList(Bytes{}, pids)) << "no count";
    EXPECT_EQ(DecodeItemList(Bytes{0}, pids)->size(), 0u);

    EXPECT_FALSE(EncodeItemList(out, pids, {Bytes{1, 2, 3}})) << "an item of the wrong length";
    EXPECT_FALSE(EncodeItemList(out, pids, std::vector<Bytes>(4, Bytes(4, 0)))) << "more than the list holds";
    Bytes tooSmall(4, 0);
    EXPECT_FALSE(EncodeItemList(tooSmall, pids, *items));
}

TEST(BlockLayout, RecordArraysYieldOnlyWholeRecordsUpToTheTable)
{
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7};
    struct Case {
        std::size_t size;
        std::size_t max;
        std::size_t records;
    };
    // Seven bytes hold two records of 3, and the seventh byte is dropped. A record size of 0 gives
    // no records and must not reach a division.
    for (const Case c : {Case{3, 10, 2}, Case{3, 1, 1}, Case{7, 10, 1}, Case{8, 10, 0}, Case{0, 10, 0}}) {
        const auto records = SplitRecords(bytes, c.size, c.max);
        ASSERT_EQ(records.size(), c.records) << c.size << " " << c.max;
        for (std::size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(records[i][0], bytes[i * c.size]);
    }
}

TEST(BlockLayout, ChunkedTablesAreTakenWholeOrNotAtAll)
{
    const std::vector<std::vector<std::uint8_t>> good = {{0x47, 9, 1, 2, 0xEE}, {0x47, 9, 3, 4}};
    // From each chunk two head bytes are skipped and two data bytes taken, so the extra 0xEE is
    // left out.
    EXPECT_EQ(JoinChunks(good, 2, 2), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    // The second chunk is one byte short: nothing of the first is kept either.
    const std::vector<std::vector<std::uint8_t>> shortOne = {{0x47, 9, 1, 2}, {0x47, 9, 3}};
    EXPECT_FALSE(JoinChunks(shortOne, 2, 2));
    // An empty chunk stands for one that did not arrive.
    const std::vector<std::vector<std::uint8_t>> missing = {{0x47, 9, 1, 2}, {}};
    EXPECT_FALSE(JoinChunks(missing, 2, 2));
}
