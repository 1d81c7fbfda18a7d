/*
 * Checks the codecs between unit replies and the remux structures, using byte blocks built by hand
 * and no device. Program records and output parameters are decoded and encoded again, and must
 * come back byte for byte even where a value has no meaning to the page. The list replies are only
 * decoded, with counts that promise more than the reply carries. Throughout, a count from the wire
 * is a claim that the decoder limits by the bytes present or by a fixed maximum.
 */
#include "core/MuxProgramRecord.h"
#include "devices/ipqam/RemuxReplies.h"

#include "core/ByteCursor.h"

#include <gtest/gtest.h>

#include <string>

using namespace vek;

namespace {

using Bytes = std::vector<std::uint8_t>;

// One program as a unit sends it: source channel 2, PMT 0x100, PCR 0x101,
// "News", a service name that fills its field, two streams, and stray bytes
// in an unused stream entry that must survive a round trip.
Bytes RecordFixture(MuxRecordLayout layout)
{
    // The offsets the tests below rely on follow from this order: five words up to byte 20, two
    // 32-byte names up to 84, the stream count in 84 to 87, then 30 entries of 8 bytes, 328 bytes
    // in all.
    ByteBuilder b;
    b.u32be(2);
    b.u32be(0x01020304);
    // Both branches fill the same four bytes, 8 to 11, so everything behind them sits at the same
    // offset in either layout.
    if (layout == MuxRecordLayout::A) {
        b.u16be(0x0001);  // service type
        b.u16be(0x0065);  // program 101
    } else {
        b.u32be(0x00010001);  // program 65537
    }
    b.u32be(0x100);
    b.u32be(0x101);
    b.fixedText("News", 33);  // 32 bytes and one to drop below
    Bytes out = b.take();
    out.pop_back();
    out.insert(out.end(), 32, 'S');
    ByteBuilder s;
    s.u32be(2);
    s.u32be(0x101); s.u32be(0x02);
    s.u32be(0x102); s.u32be(0x04);
    s.fill(0, 8 * 3);
    s.u32be(0xABCD); s.u32be(0x1B);  // entry 5, beyond the count
    s.fill(0, 8 * 24);
    out.insert(out.end(), s.data().begin(), s.data().end());
    return out;
}

}  // namespace

TEST(MuxProgramRecord, BothLayoutsDecodeTheirFieldsAndEncodeBackToTheSameBytes)
{
    struct Case {
        MuxRecordLayout layout;
        std::uint32_t serviceType;
        std::uint32_t programNumber;
    };
    // The layout B number needs more than 16 bits: 65537 is 00 01 00 01, which read as layout A
    // would give service type 1 and program 1. Layout B has no service type, so that field stays
    // 0.
    for (const Case& c : {Case{MuxRecordLayout::A, 1, 101}, Case{MuxRecordLayout::B, 0, 65537}}) {
        const Bytes wire = RecordFixture(c.layout);
        ASSERT_EQ(wire.size(), kMuxRecordSize);
        const MuxProgramRecord r = DecodeMuxProgramRecord(wire, c.layout);
        EXPECT_EQ(r.source, 2u);
        EXPECT_EQ(r.serviceType, c.serviceType);
        EXPECT_EQ(r.programNumber, c.programNumber);
        EXPECT_EQ(r.pmtPid, 0x100u);
        EXPECT_EQ(r.pcrPid, 0x101u);
        EXPECT_EQ(MuxText(r.programName), "News");
        EXPECT_EQ(MuxText(r.serviceName), std::string(32, 'S')) << "a full field has no terminator";
        ASSERT_EQ(r.streamCount, 2u);
        EXPECT_EQ(r.streams[1], (MuxStream{0x102, 0x04}));

        // Only two streams are counted, yet the whole wire image is compared, so the encoder must
        // also write back entry 5 from the decoded record.
        const auto back = EncodeMuxProgramRecord(r, c.layout);
        EXPECT_EQ(Bytes(back.begin(), back.end()), wire);
    }
}

TEST(MuxProgramRecord, StreamCountIsBoundedAndShortRepliesReadAsZeros)
{
    Bytes wire = RecordFixture(MuxRecordLayout::A);
    EXPECT_EQ(DecodeMuxProgramRecord(wire, MuxRecordLayout::A).listedBeyond, 0);
    // Byte 87 is the low byte of the big endian count, which now reads 200 and is cut to the 30
    // entries a record holds.
    wire[87] = 200;
    EXPECT_EQ(DecodeMuxProgramRecord(wire, MuxRecordLayout::A).streamCount, kMuxMaxStreams);
    EXPECT_EQ(DecodeMuxProgramRecord(wire, MuxRecordLayout::A).listedBeyond, kStreamsBeyondRecord)
        << "marked: sent back, it would count 30";
    // With the top byte set the count is 0xFF0000C8, negative if taken as a signed number; it must
    // still end at the maximum and not slip under the bound.
    wire[84] = 0xFF;
    EXPECT_EQ(DecodeMuxProgramRecord(wire, MuxRecordLayout::A).streamCount, kMuxMaxStreams);

    // Fourteen bytes end in the middle of the PMT word at 12 to 15. The program number at 10 and
    // 11 arrived whole and is kept, while the count at 84 is absent and reads as 0.
    const Bytes head(wire.begin(), wire.begin() + 14);
    const MuxProgramRecord r = DecodeMuxProgramRecord(head, MuxRecordLayout::A);
    EXPECT_EQ(r.programNumber, 101u);
    EXPECT_EQ(r.pmtPid, 0x0000u) << "bytes 12, 13 came, 14, 15 did not";
    EXPECT_EQ(r.streamCount, 0u);
}

TEST(MuxProgramRecord, NameFieldsTakeAtMost32Characters)
{
    std::array<std::uint8_t, kMuxTextSize> field{};
    SetMuxText(field, std::string(40, 'x') + "tail");
    EXPECT_EQ(MuxText(field), std::string(32, 'x'));
    // An empty text must clear all 32 bytes, or the x characters of the previous name would still
    // be sent.
    SetMuxText(field, "");
    EXPECT_EQ(field, (std::array<std::uint8_t, kMuxTextSize>{}));
}

TEST(RemuxReplies, ProgramListCountIsBoundedByTheReplyAnd256)
{
    // The announced count and the number of values are set separately, so a reply can promise more
    // than it holds. reply(3, 2) is 6 + 4 + 8 = 18 bytes and yields two values.
    auto reply = [](std::uint32_t count, int values) {
        ByteBuilder b;
        b.fill(0x47, 6);
        b.u32be(count);
        for (int i = 0; i < values; ++i)
            b.u32be(static_cast<std::uint32_t>(i + 1));
        return b.take();
    };
    struct Case {
        Bytes reply;
        std::size_t expected;
    };
    const Case cases[] = {
        {{}, 0},
        {Bytes(6, 0x47), 0},
        {reply(2, 2), 2},
        {reply(3, 2), 2},
        {reply(1000, 300), kMaxProgramListValues},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeProgramListReply(c.reply).size(), c.expected) << "reply of " << c.reply.size();
    EXPECT_EQ(DecodeProgramListReply(reply(2, 2)), (std::vector<std::uint32_t>{1, 2}));
}

TEST(RemuxReplies, TransparentEntriesNeedMoreThanSixBytesAndOnlyCountWhatCame)
{
    const Bytes head = {0x47, 0x4A, 0x10, 1, 2, 3};
    auto with = [&head](Bytes tail) {
        Bytes r = head;
        r.insert(r.end(), tail.begin(), tail.end());
        return r;
    };
    EXPECT_TRUE(DecodeTransparentReply(head).empty());
    EXPECT_TRUE(DecodeTransparentReply(with({0})).empty());
    EXPECT_EQ(DecodeTransparentReply(with({2, 0x01, 0x00, 0x02, 0x00, 0x1F, 0xFE, 0x00, 0x30})),
              (std::vector<TransparentPid>{{0x100, 0x200}, {0x1FFE, 0x30}}));
    // Five entries are announced, but behind the count come only one whole entry of four bytes and
    // a single stray byte, which is dropped.
    EXPECT_EQ(DecodeTransparentReply(with({5, 0x01, 0x00, 0x02, 0x00, 0x07})).size(), 1u);
}

TEST(RemuxReplies, OutputParametersRoundTripBigEndian)
{
    const Bytes block = {0x00, 0x00, 0x12, 0x34, 0x00, 0x01, 0xFF, 0xFF, 0, 0, 0, 2, 0, 0, 0, 1,
                         239, 1, 2, 3, 0x04, 0xD2, 0x05, 0x00};
    const OutputParams p = DecodeOutputParams(block);
    EXPECT_EQ(p.tsId, 0x1234u);
    EXPECT_EQ(p.originalNetworkId, 0x1FFFFu);
    EXPECT_EQ(p.sdt, 2u) << "a value neither on nor off, as the unit gave it";
    EXPECT_EQ(p.nit, 1u);
    EXPECT_EQ(p.ip, 0xEF010203u);
    EXPECT_EQ(p.port, 1234);
    EXPECT_EQ(p.ipEnable, 5) << "the IP switch as the unit gave it";

    const auto encoded = EncodeOutputParams(p);
    EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), block);
}

// The SDT and NIT words and the IP output byte hold 1 for on and 0 for off,
// but a unit may give any other value: taken as a flag (== 1, != 0) and
// written as 0 or 1, an untouched Set would send it a value it never gave.
TEST(RemuxReplies, OutputParametersOfNoFlagValueGoBackAsTheUnitGaveThem)
{
    const Bytes plain = {0x00, 0x00, 0x12, 0x34, 0x00, 0x00, 0x00, 0x01, 0, 0, 0, 1, 0, 0, 0, 0,
                         239, 1, 2, 3, 0x04, 0xD2, 0x01, 0x00};
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    // Each case changes one byte of the plain block; the first writes the zero already there and
    // serves as control. Byte 10 set to 1 beside the 1 in byte 11 makes 0x101, which a codec
    // keeping only the low byte would send back as 1.
    const Case cases[] = {
        {"plain", 0, 0x00},
        {"SDT word of 2", 11, 2},
        {"NIT word of 2", 15, 2},
        {"SDT word of 0x101", 10, 1},
        {"IP output byte of 5", 22, 5},
    };
    for (const Case& c : cases) {
        Bytes block = plain;
        block[c.at] = c.value;
        const auto encoded = EncodeOutputParams(DecodeOutputParams(block));
        EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), block) << c.what;
    }
}
