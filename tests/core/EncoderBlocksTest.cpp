// The first-generation encoders' blocks: where a reply's bytes land, the
// encoder file, and the 4-in-1's system output rate.
#include "core/EncoderBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vek {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A reply whose byte i is i + 1 (never zero), with a provider "ABC" (count 3)
// followed by a zero and stray bytes.
Bytes EncoderReply()
{
    // The reply is 113 bytes long, so the fill runs from 1 to 113 and fits a byte without wrapping
    // round to zero. A zero found in the block later was therefore written by the copy, except
    // where the provider below brings its own.
    Bytes reply(kEncoderParamBlockSize);
    for (std::size_t i = 0; i < reply.size(); ++i)
        reply[i] = std::uint8_t(i + 1);
    const std::uint8_t provider[] = {3, 'A', 'B', 'C', 0, 'x', 'y'};
    // The count lands at reply byte 67, the text at 68 to 70, its zero at 71 and the stray 'x' and
    // 'y' at 72 and 73. Bytes 74 to 87 keep their non-zero fill, so a copy that ran on past the
    // zero would show.
    std::memcpy(reply.data() + 67, provider, sizeof provider);
    return reply;
}

TEST(EncoderBlocks, AReplyLandsOneByteLaterWithItsTextsCutAtTheirZero)
{
    const Bytes reply = EncoderReply();
    EncoderParamBlock block;
    // A fill the reply does not use at this place shows whether the copy wrote to byte 0.
    block.fill(0xEE);
    ASSERT_TRUE(CopyEncoderReply(reply, block));
    EXPECT_EQ(block[0], 0xEE) << "the command byte is the page's";
    // Up to here the shift is plain: reply byte 0 goes to block byte 1, and reply byte 66 to block
    // byte 67.
    for (std::size_t i = 0; i <= 66; ++i)
        EXPECT_EQ(block[i + 1], reply[i]) << i;
    EXPECT_EQ(Bytes(block.begin() + 68, block.begin() + 72), (Bytes{3, 'A', 'B', 'C'}));
    // The provider field is 21 bytes, 68 to 88. Count and text take four of them, and the other 17
    // must be zeroed rather than keep what the reply or the block held.
    EXPECT_EQ(Bytes(block.begin() + 72, block.begin() + 89), Bytes(17, 0)) << "nothing behind the zero";
    // This field has no zero in the reply, so all 21 bytes arrive, still one place later.
    EXPECT_EQ(Bytes(block.begin() + 89, block.begin() + 110), Bytes(reply.begin() + 88, reply.begin() + 109));
    EXPECT_EQ(block[110], reply[109]) << "the audio interface";
    // The shift ends here. With reply byte 110 left out, bytes 111 and 112 have the same index in
    // reply and block.
    EXPECT_EQ(block[111], reply[111]) << "reply byte 110 is dropped";
    EXPECT_EQ(block[112], reply[112]);

    Bytes noProvider = reply;
    // "ABC" still stands behind the count, and the block still holds it from the copy above, so
    // the field can come out empty only if the count decides and the old text is cleared.
    noProvider[67] = 0;
    ASSERT_TRUE(CopyEncoderReply(noProvider, block));
    EXPECT_EQ(Bytes(block.begin() + 68, block.begin() + 89), Bytes(21, 0)) << "a count of 0 empties the field";
}

// A block Confirm sends against what an encoder that read it back gives.
TEST(EncoderBlocks, AnEncoderHoldsTheSettingsItReadsBackAsItsReplyBringsThem)
{
    EncoderParamBlock sent{};
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = std::uint8_t(i + 1);
    sent[0] = 0x06;
    // Byte 57 reads back as zero here, so the "byte 57" case below compares 0 with 0x40.
    sent[57] = 0;
    // The count is 0 but spaces and fill bytes follow it, while the copy turns the whole field
    // into zeros. The sent and read-back blocks thus differ in bytes 69 to 88 and must still count
    // as the same settings.
    const std::uint8_t noProvider[] = {0, ' ', ' ', ' '};
    std::memcpy(sent.data() + 68, noProvider, sizeof noProvider);
    // What a read gives of an encoder keeping the block as sent.
    Bytes reply(sent.begin() + 1, sent.end());
    // Leaving out the command byte gives 112 bytes, one too few for the copy, so one is added. The
    // tail is then set by hand because bytes 111 and 112 are not shifted; 0x7E sits in the dropped
    // byte and must not matter.
    reply.push_back(0);
    reply[110] = 0x7E;
    reply[111] = sent[111];
    reply[112] = sent[112];
    EncoderParamBlock held{};
    ASSERT_TRUE(CopyEncoderReply(reply, held));

    struct Case {
        const char* what;
        int at;  // the byte read back otherwise; -1: none
        bool holds;
    };
    const Case cases[] = {
        {"as read back", -1, true},
        {"the command byte", 0, true},
        {"the field the page only carries", 30, true},
        {"byte 57", 57, true},
        {"byte 112", 112, true},
        {"a PID", 6, false},
        {"a picture value", 62, false},
        {"the program name", 95, false},
        {"the audio interface", 110, false},
        {"the rate mode", 111, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EncoderParamBlock back = held;
        // Flipping one bit makes the byte differ from the held one whatever its value was.
        if (c.at >= 0)
            back[std::size_t(c.at)] ^= 0x40;
        EXPECT_EQ(EncoderHoldsSettings(sent, back), c.holds);
    }
}

TEST(EncoderBlocks, ShortRepliesAndForeignFilesChangeNothing)
{
    EncoderParamBlock block;
    block.fill(0x5A);
    // A refused copy must leave the caller's block as it was, so the whole block is compared and
    // not just the result.
    const EncoderParamBlock before = block;
    // The copy reads reply byte 112, so 112 bytes are one too few.
    EXPECT_FALSE(CopyEncoderReply(Bytes(112, 1), block));
    EXPECT_FALSE(CopyEncoderReply({}, block));
    EXPECT_EQ(block, before);
    // Byte 412 of the block has to come from the reply, which a reply of 412 bytes (0 to 411) does
    // not have. A longer one is taken, and its surplus does no harm.
    EXPECT_FALSE(Enc4in1BlockOfReply(Bytes(412, 1)));
    const auto four = Enc4in1BlockOfReply(Bytes(500, 7));
    ASSERT_TRUE(four);
    EXPECT_EQ((*four)[412], 7);

    struct Case {
        const char* what;
        Bytes file;
        bool taken;
    };
    // A file is taken by its first byte, 1, and by having at least 113 bytes. The rest may hold
    // anything, here spaces.
    Bytes good(113, 0x20);
    good[0] = 1;
    Bytes marked2 = good;
    marked2[0] = 2;
    Bytes longer = good;
    longer.push_back(9);
    const Case cases[] = {
        {"a saved block", good, true},
        {"another first byte", marked2, false},
        {"one byte short", Bytes(good.begin(), good.end() - 1), false},
        {"longer: its first 113 bytes", longer, true},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = EncoderBlockOfFile(c.file);
        ASSERT_EQ(read.has_value(), c.taken);
        if (read) {
            // Both accepted files must give the same block, so the extra 9 at the end of the
            // longer one has to be left out.
            EXPECT_EQ(Bytes(read->begin(), read->end()), Bytes(good.begin(), good.end()));
        }
    }
}

TEST(EncoderBlocks, TheSystemRateIsExactAndNeverWraps)
{
    struct Case {
        const char* text;
        std::optional<Enc4in1SystemRate> rate;
    };
    // The fraction is rounded to thousandths, a half going up: 27.0004 gives 0 and 27.0005 gives
    // 1. Rounding can carry into the whole part, so 255.9996 becomes 256.000 and is refused like
    // 256, since the whole part stops at 255.
    const Case cases[] = {
        {"27.5", Enc4in1SystemRate{27, 500}},
        {"27.0004", Enc4in1SystemRate{27, 0}},
        {"27.0005", Enc4in1SystemRate{27, 1}},
        {"27", Enc4in1SystemRate{27, 0}},
        {"0", Enc4in1SystemRate{0, 0}},
        {"255.999", Enc4in1SystemRate{255, 999}},
        {"255.9996", std::nullopt},
        {"256", std::nullopt},
        {"300", std::nullopt},
        {"-1", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseEnc4in1SystemRate(c.text), c.rate);
    }
    // Trailing zeros of the fraction are dropped, and the point goes with them when nothing is
    // left.
    EXPECT_EQ(Enc4in1SystemRateText({27, 500}), "27.5");
    EXPECT_EQ(Enc4in1SystemRateText({27, 0}), "27");
    EXPECT_EQ(Enc4in1SystemRateText({27, 1500}), "28.5") << "a device's thousandths past 999 add up";
}

}  // namespace
}  // namespace vek
