/*
 * Checks the fixed-size configuration image and the messages that carry the program on/off table.
 * A sample is built into an image, looked at byte by byte at its fixed offsets, read back and
 * built again, and damaged copies of it must be refused. ProgramOnOff joins the two halves: it is
 * one section of the image, and it is also what a reply is decoded into and a write request is
 * made from.
 */
#include "core/EnMulConfigFile.h"
#include "core/ProgramOnOff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace vek;

namespace {

// Fills places at the edges, such as the last on/off byte and the highest accepted stream count of
// 32, and gives the channels different values, so that a shifted offset shows up.
EnMulConfigFile SampleEnMulFile()
{
    EnMulConfigFile file;
    file.outputs[0].programCount = 12;
    file.outputs[1].programCount = 3;
    std::strcpy(file.outputs[1].programs[2].name, "News");
    file.outputs[1].programs[2].streamCount = 32;
    // The index wraps at 256, so the last byte of the block, 267, holds 11.
    for (std::size_t i = 0; i < file.block.size(); ++i)
        file.block[i] = static_cast<std::uint8_t>(i);
    file.onOff.length = 640;
    file.onOff.table[639] = 1;
    file.pidPass[1].count = 2;
    file.pidPass[1].items[1] = {0xFF, 0x0100, 0x0200};
    return file;
}

// Builds nine header bytes, with the length word low byte first at 7 and 8, and then the table.
// Length and table size are separate arguments so that a test can make them disagree. Table bytes
// alternate 0 and 1.
std::vector<std::uint8_t> OnOffReply(std::uint16_t length, std::size_t tableBytes)
{
    std::vector<std::uint8_t> reply = {0x47, 0x48, 0x01, 0x02, 0x00, 0x01, 0x00,
                                       static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8)};
    for (std::size_t i = 0; i < tableBytes; ++i)
        reply.push_back(static_cast<std::uint8_t>(i % 2));
    return reply;
}

}  // namespace

TEST(EnMulConfigFile, AnImageIsItsFixedSizeWithTheMagicAndZeroTail)
{
    const std::vector<std::uint8_t> image = BuildEnMulConfigFile(SampleEnMulFile());
    // The end of the layout adds up: six PID lists of 324 bytes from 488,370 reach 490,314, and
    // two more bytes make 490,316. A list is a 4-byte count and 64 items of 5 bytes.
    ASSERT_EQ(image.size(), 490316u);
    EXPECT_EQ(std::vector<std::uint8_t>(image.begin(), image.begin() + 4),
              (std::vector<std::uint8_t>{0x45, 0x4E, 0x4D, 0x04}));
    EXPECT_EQ(image[487460 + 267], 267 % 256) << "the block at 487,460";
    EXPECT_EQ(image[487728], 0x80);
    EXPECT_EQ(image[487729], 0x02) << "length word 640, least significant byte first";
    EXPECT_EQ(image[487730 + 639], 1);
    // Skips channel 1's list (324), the count (4) and the first item (5), which gives offset
    // 488,703.
    EXPECT_EQ(image[488370 + 324 + 4 + 5], 0xFF) << "channel 2's second item, selector first";
    EXPECT_EQ(image[488370 + 324 + 4 + 6], 0x00);
    EXPECT_EQ(image[488370 + 324 + 4 + 7], 0x01) << "PIDs as kept in memory";
    // The range is half open: the byte at "to" is not looked at.
    const auto zero = [&](std::size_t from, std::size_t to) {
        return std::all_of(image.begin() + long(from), image.begin() + long(to), [](std::uint8_t b) { return b == 0; });
    };
    EXPECT_TRUE(zero(4 + 5 * sizeof(ProgramTable), 487460)) << "tables of channels 6 to 8";
    EXPECT_TRUE(zero(488370 + 5 * 324, 490316)) << "channel 6's list and the two last bytes";

    const std::optional<EnMulConfigFile> read = ParseEnMulConfigFile(image);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->outputs[0].programCount, 12u);
    EXPECT_STREQ(read->outputs[1].programs[2].name, "News");
    EXPECT_EQ(read->onOff.length, 640);
    // Building again from what was read catches a field that the parser drops, even one not
    // checked by name above.
    EXPECT_EQ(BuildEnMulConfigFile(*read), image);
}

TEST(EnMulConfigFile, ADamagedFileIsRefusedWhole)
{
    const std::vector<std::uint8_t> good = BuildEnMulConfigFile(SampleEnMulFile());
    // Uses memcpy because the offsets need not be aligned: 488,370 + 324 = 488,694 is not a
    // multiple of 4.
    const auto u32At = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); };
    const std::size_t channel2Table = 4 + sizeof(ProgramTable);
    // Program 3 has index 2, so two whole records are skipped. The sample gives it 32 streams, and
    // one more breaks the limit.
    const std::size_t streamCountOfProgram3 =
        channel2Table + offsetof(ProgramTable, programs) + 2 * sizeof(ProgramRecord) + offsetof(ProgramRecord, streamCount);
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    // The counts go just past their limits. For the on/off length only the low byte changes, which
    // turns 0x0280 (640) into 0x0281 (641). The last case reads as -1 in a signed count and must
    // not pass as small.
    const Case cases[] = {
        {"one byte short", [](auto& b) { b.pop_back(); }},
        {"one byte long", [](auto& b) { b.push_back(0); }},
        {"empty", [](auto& b) { b.clear(); }},
        {"another magic", [](auto& b) { b[3] = 0x05; }},
        {"on/off length 641", [](auto& b) { b[487728] = 0x81; }},
        {"129 programs", [&](auto& b) { u32At(b, channel2Table, 129); }},
        {"33 streams", [&](auto& b) { b[streamCountOfProgram3] = 33; }},
        {"65 PID pass items", [&](auto& b) { u32At(b, 488370 + 324, 65); }},
        {"a negative PID pass count", [&](auto& b) { u32At(b, 488370 + 4 * 324, 0xFFFFFFFF); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that a refusal comes from this damage alone.
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(ParseEnMulConfigFile(bytes));
    }
}

TEST(ProgramOnOff, OnlyAWholeEchoedTableWithinItsLengthIsRead)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> reply;
        bool read;
    };
    std::vector<std::uint8_t> otherType = OnOffReply(640, 640);
    // Byte 1 echoes the type asked for; the decoder is called with 0x48 and finds 0x9A.
    otherType[1] = 0x9A;
    // The length word may be below 640, but all 640 table bytes must be there whatever it says.
    // Bytes after the table do no harm.
    const Case cases[] = {
        {"whole table", OnOffReply(640, 640), true},
        {"length below 640", OnOffReply(600, 640), true},
        {"longer reply", OnOffReply(640, 700), true},
        {"length 641", OnOffReply(641, 640), false},
        {"table cut short", OnOffReply(640, 639), false},
        {"header alone", OnOffReply(640, 0), false},
        {"another type's echo", otherType, false},
        {"no reply", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ProgramOnOff> read = DecodeProgramOnOffReply(c.reply, 0x48);
        ASSERT_EQ(read.has_value(), c.read);
        if (read) {
            EXPECT_EQ(read->length, c.reply[7] | c.reply[8] << 8);
            EXPECT_EQ(read->table[1], 1);
            // Nine header bytes and the full table of 640, also when the length read was 600.
            EXPECT_EQ(ProgramOnOffWriteRequest(0x48, *read).size(), 649u);
        }
    }
}

// Channels count from 1 and indexes from 0, with 128 entries to a channel: channel 2, index 5 is 1
// * 128 + 5 = 133. Channel 5, index 127 is the last entry, 639.
TEST(ProgramOnOff, AnEntryExistsForChannelsOneToFiveAndIndexesBelow128)
{
    EXPECT_EQ(OnOffEntry(1, 0), 0u);
    EXPECT_EQ(OnOffEntry(2, 5), 133u);
    EXPECT_EQ(OnOffEntry(5, 127), 639u);
    for (auto [channel, index] : {std::pair{0, 0}, {6, 0}, {1, 128}, {1, -1}})
        EXPECT_FALSE(OnOffEntry(channel, index)) << channel << " " << index;
}

TEST(ProgramOnOff, TheWriteCarriesTheLengthAsReadAndTheTable)
{
    ProgramOnOff onOff;
    // An odd length on purpose: it must go out as 23 01, not be replaced by the table's size.
    onOff.length = 0x0123;
    onOff.table[0] = 1;
    const std::vector<std::uint8_t> request = ProgramOnOffWriteRequest(0x9A, onOff);
    EXPECT_EQ(std::vector<std::uint8_t>(request.begin(), request.begin() + 10),
              (std::vector<std::uint8_t>{0x47, 0x9A, 0x02, 0x02, 0x00, 0x01, 0x00, 0x23, 0x01, 0x01}));
}
