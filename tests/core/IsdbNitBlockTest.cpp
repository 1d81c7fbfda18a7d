// The ISDB-T NIT block and the local-time-offset entry as the unit keeps
// them: what is refused instead of read past the records.
#include "core/IsdbNitBlock.h"
#include "core/LocalTimeOffsetEntryCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace vek {
namespace {

// An entry whose multi-byte values have differing bytes, so a swapped order shows, and whose -3
// shows whether the sign is kept.
IsdbNitTsEntry SampleTs()
{
    IsdbNitTsEntry e;
    e.transportStreamId = 0x1234;
    e.originalNetworkId = 0x4A;
    std::strcpy(e.tsName, "DTV");
    e.keyId = 7;
    e.transmissionTypeInfo = 15;
    e.xyCount = 2;
    e.xy[0] = -3;
    e.xy[1] = 12;
    e.terrestrialDeliveryUsed = 1;
    e.guardInterval = 2;
    e.areaCode = 0xABC;
    e.transmissionMode = 3;
    e.frequencyCount = 1;
    e.frequenciesHz[0] = 473142857;
    return e;
}

TEST(IsdbNitBlock, EncodesTheFieldsWhereTheUnitKeepsThem)
{
    // The network id 0x7FE1 must come out as E1 7F, low byte first.
    IsdbNitBlock block{.enabled = true, .version = 5, .networkId = 0x7FE1, .networkName = "ISDB", .entries = {SampleTs()}};
    const auto bytes = EncodeIsdbNitBlock(block);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), kIsdbNitBlockSize);
    const std::uint8_t* b = bytes->data();
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 5);
    EXPECT_EQ(b[2], 0xE1);
    EXPECT_EQ(b[3], 0x7F);
    // Five bytes are compared, so the zero behind "ISDB" is checked too.
    EXPECT_EQ(std::memcmp(b + 4, "ISDB", 5), 0);
    EXPECT_EQ(b[107], 1);
    // The header is 108 bytes: switch, version, two id bytes, 100 name bytes, three zeros and the
    // entry count at 107. Entries of 208 bytes follow.
    const std::uint8_t* e = b + 108;
    EXPECT_EQ(e[0], 0x34);
    EXPECT_EQ(e[1], 0x12);
    EXPECT_EQ(e[70], 2);          // XY count
    // The XY values start at byte 72 of the entry with two bytes each, so -3 is 0xFFFD and goes
    // out as FD FF.
    EXPECT_EQ(e[72], 0xFD);       // -3, little-endian
    EXPECT_EQ(e[73], 0xFF);
    EXPECT_EQ(e[137], 2);         // guard interval
    EXPECT_EQ(e[138], 0xBC);      // area code
    EXPECT_EQ(e[143], 1);         // frequency count
    EXPECT_EQ(e[144], 0x49);      // 473142857 = 0x1C339649, low byte first
    EXPECT_EQ(e[147], 0x1C);
    EXPECT_EQ(b[108 + 208], 0);   // the second entry is empty

    const auto back = DecodeIsdbNitBlock(*bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->enabled);
    EXPECT_EQ(back->networkName, "ISDB");
    ASSERT_EQ(back->entries.size(), 1u);
    // Encoding the decoded entry again and comparing all its bytes covers the fields that have no
    // check of their own here.
    EXPECT_EQ(std::memcmp(&EncodeIsdbNitTsEntry(back->entries[0])[0], e, kIsdbNitEntrySize), 0);
}

TEST(IsdbNitBlock, ANameOfAHundredCharactersFillsItsFieldWithoutTerminator)
{
    IsdbNitBlock block;
    // The name is 20 characters longer than its field. The writer cuts it to 100 instead of
    // refusing, and the zeros at 104 to 106 show that nothing ran over.
    block.networkName = std::string(120, 'N');
    const auto bytes = EncodeIsdbNitBlock(block);
    ASSERT_TRUE(bytes);
    EXPECT_EQ((*bytes)[103], 'N');
    EXPECT_EQ((*bytes)[104], 0);
    EXPECT_EQ((*bytes)[105], 0);
    EXPECT_EQ((*bytes)[106], 0);
    // With no zero inside the field, the reader has to stop at its length of 100.
    EXPECT_EQ(DecodeIsdbNitBlock(*bytes)->networkName, std::string(100, 'N'));
}

TEST(IsdbNitBlock, RefusesWhatItsRecordsCannotHold)
{
    IsdbNitBlock two;
    two.entries = {SampleTs(), SampleTs()};
    const std::vector<std::uint8_t> whole = *EncodeIsdbNitBlock(two);
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
        bool read;
    };
    // The reader needs the announced entries and not the full block: two entries take 108 + 2 *
    // 208 = 524 bytes, and 523 are refused. A 33rd XY value would lie at 136 and 137, over the
    // guard interval. A 17th frequency would start at 144 + 16 * 4 = 208, past the entry's end.
    const std::vector<Case> cases = {
        {"the header and its two entries, nothing more", [](auto& b) { b.resize(108 + 2 * 208); }, true},
        {"cut inside the second entry", [](auto& b) { b.resize(108 + 2 * 208 - 1); }, false},
        {"cut inside the header", [](auto& b) { b.resize(100); }, false},
        {"21 entries announced", [](auto& b) { b[107] = 21; }, false},
        {"33 XY values", [](auto& b) { b[108 + 70] = 33; }, false},
        {"17 frequencies", [](auto& b) { b[108 + 143] = 17; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps one case's damage out of the next.
        std::vector<std::uint8_t> bytes = whole;
        c.spoil(bytes);
        EXPECT_EQ(DecodeIsdbNitBlock(bytes).has_value(), c.read);
    }
    IsdbNitBlock tooMany;
    // The writer refuses the same count of 21 that the reader does.
    tooMany.entries.resize(21);
    EXPECT_FALSE(EncodeIsdbNitBlock(tooMany));
}

TEST(LocalTimeOffsetEntryCodec, KeepsCodeRowsAndZoneAndRefusesMoreThanSixtyRows)
{
    LocalTimeOffsetEntry entry;
    std::memcpy(entry.countryCode, "JPN", 3);
    entry.rowCount = 2;
    entry.rows[0] = {3, 0, 0x0900, 40};
    entry.rows[1] = {4, 1, 0x0330, -1};
    auto bytes = EncodeLocalTimeOffsetEntry(entry);
    // The row count follows the three code bytes directly, and the rows start at byte 4.
    EXPECT_EQ(std::memcmp(bytes.data(), "JPN\x02", 4), 0);
    // A row takes eight bytes: two single ones, the offset 0x0900 as 00 09, and the zone in four
    // bytes, low byte first.
    const std::uint8_t row0[8] = {3, 0, 0x00, 0x09, 40, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes.data() + 4, row0, 8), 0);
    // This is the highest byte of the second row's zone. It is 0xFF only if -1 is widened with its
    // sign to all four bytes.
    EXPECT_EQ(bytes[4 + 8 + 7], 0xFF);  // zone -1
    EXPECT_EQ(bytes[4 + 16], 0);        // rows past the count are zero

    const auto back = DecodeLocalTimeOffsetEntry(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rowCount, 2);
    EXPECT_EQ(back->rows[1].localTimeOffset, 0x0330);
    EXPECT_EQ(back->rows[1].timeZone, -1);

    // The count byte alone makes the entry unreadable: 61 is one more than the 60 rows it may
    // have.
    bytes[3] = 61;
    EXPECT_FALSE(DecodeLocalTimeOffsetEntry(bytes));
    EXPECT_FALSE(DecodeLocalTimeOffsetEntry(ReplyBytes(bytes).first(483)));
}

}  // namespace
}  // namespace vek
