/*
 * Builds replies byte by byte, checks the fields the ISDB-T decoders take from them, and checks
 * that a reply one byte short is refused. The program list read runs against a FakeDevice: a test
 * first sets the answers to the summary and record requests, then calls read(), and the requests
 * the device received show how far it went. The read tests share a fixture that googletest builds
 * anew for each test, so no rules or list entries carry over.
 */
#include "core/IsdbTReplies.h"

#include "core/ByteCursor.h"
#include "support/FakeDevice.h"

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

// A one-program reply: the echo, the index, a pad byte, then the record.
Bytes IsdbProgramReply(std::uint8_t streamCount, const std::string& name, std::size_t length = 128)
{
    // The parts add up to 128 bytes: 8 of head, 6 for three 16-bit numbers, 2 of padding, 40 for
    // ten type and PID pairs, 4 around the stream count, and 68 of name from byte 60 on. A smaller
    // length cuts into the name field.
    ByteBuilder b;
    for (int v : {0x47, 0x83, 0x13, 0, 0, 0, 0, 0})
        b.u8(static_cast<std::uint8_t>(v));
    b.u16le(0x0101);
    b.u16le(0x0110);
    b.u16le(0x0111);
    b.fill(0, 2);
    for (std::uint16_t k = 0; k < 10; ++k) {
        b.u16le(static_cast<std::uint16_t>(0x10 + k));
        b.u16le(static_cast<std::uint16_t>(0x200 + k));
    }
    b.u8(streamCount);
    b.u8(5);
    b.fill(0, 2);
    b.bytes(name.data(), std::min<std::size_t>(name.size(), 68));
    b.fill(0, 68 - std::min<std::size_t>(name.size(), 68));
    Bytes out = b.take();
    out.resize(length);
    return out;
}

std::size_t IsdbRequestsWith(const FakeDevice& dev, const Bytes& head)
{
    std::size_t n = 0;
    for (const auto& r : dev.received())
        n += StartsWith(r.bytes, head);
    return n;
}

}  // namespace

TEST(IsdbTReplies, ShortOrForeignRepliesAreRefused)
{
    // The two bytes after the head are read low byte first, so 0x05, 0x80 gives 0x8005.
    EXPECT_EQ(DecodeIsdbTAlarms(B({0x47, 0x83, 0x15, 0x05, 0x80})), 0x8005);
    EXPECT_FALSE(DecodeIsdbTAlarms(B({0x47, 0x83, 0x15, 0x05})));
    EXPECT_FALSE(DecodeIsdbTAlarms(B({0x47, 0x83, 0x21, 0x05, 0x80})));

    Bytes rates{0x47, 0x83, 0x21};
    for (std::uint32_t v : {18900000u, 1u, 2u, 3u})
        for (int i = 0; i < 4; ++i)
            rates.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    const auto read = DecodeIsdbTRates(rates);
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)[0], 18900000u);
    EXPECT_EQ((*read)[3], 3u);
    rates.pop_back();
    EXPECT_FALSE(DecodeIsdbTRates(rates));

    const auto summary = DecodeIsdbTSummary(B({0x47, 0x83, 0x11, 2, 3, 0, 0, 0}));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->siLayer, 2);
    EXPECT_EQ(summary->count, 3u);
    EXPECT_FALSE(DecodeIsdbTSummary(B({0x47, 0x83, 0x11, 2, 3, 0, 0})));
}

TEST(IsdbTReplies, ProgramRecordNeedsAllOf128BytesAndBoundsItsStreams)
{
    const auto p = DecodeIsdbTProgram(IsdbProgramReply(2, "NHK"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->number, 0x0101);
    EXPECT_EQ(p->pmtPid, 0x0110);
    EXPECT_EQ(p->pcrPid, 0x0111);
    ASSERT_EQ(p->streams.size(), 2u);
    EXPECT_EQ(p->streams[1].type, 0x11);
    EXPECT_EQ(p->streams[1].pid, 0x201);
    EXPECT_EQ(p->layerCode, 5);
    EXPECT_EQ(p->name, "NHK");

    // The unit's 120-byte acceptance would read the record's last 8 bytes from nowhere.
    EXPECT_FALSE(DecodeIsdbTProgram(IsdbProgramReply(2, "NHK", 127)));
    EXPECT_FALSE(DecodeIsdbTProgram(IsdbProgramReply(2, "NHK", 120)));

    // Tries both limits at once: the count of 255 is cut to kIsdbTMaxStreams, and the 80-character
    // name to the 68 bytes of its field, which then holds no terminating zero.
    const auto wild = DecodeIsdbTProgram(IsdbProgramReply(255, std::string(80, 'x')));
    ASSERT_TRUE(wild);
    EXPECT_EQ(wild->streams.size(), kIsdbTMaxStreams);
    EXPECT_EQ(wild->name, std::string(68, 'x'));
}

TEST(IsdbTReplies, LayerCodesAndTheirTexts)
{
    // The codes are not a bit mask: C alone is 3, and A with B is 4.
    const struct {
        IsdbLayers layers;
        std::uint8_t code;
        const char* text;
    } cases[] = {
        {{false, false, false}, 0, "->Layer NO"}, {{true, false, false}, 1, "->Layer A"},
        {{false, true, false}, 2, "->Layer B"},   {{false, false, true}, 3, "->Layer C"},
        {{true, true, false}, 4, "->Layer A,B"},  {{true, false, true}, 5, "->Layer A,C"},
        {{false, true, true}, 6, "->Layer B,C"},  {{true, true, true}, 7, "->Layer A,B,C"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsdbLayerCode(c.layers), c.code);
        const IsdbLayers back = IsdbLayersOf(c.code);
        EXPECT_EQ(std::tie(back.a, back.b, back.c), std::tie(c.layers.a, c.layers.b, c.layers.c)) << int(c.code);
        EXPECT_EQ(IsdbLayerText(c.code), c.text);
    }
    const IsdbLayers none = IsdbLayersOf(8);
    EXPECT_FALSE(none.a || none.b || none.c);
    EXPECT_EQ(IsdbLayerText(8), "");
}

class IsdbTProgramRead : public ::testing::Test {
protected:
    bool read() { return ReadIsdbTPrograms(dev.ip(), dev.port(), 1000, list); }

    FakeDevice dev;
    IsdbTProgramList list;
};

TEST_F(IsdbTProgramRead, AShortRecordEndsTheListThere)
{
    dev.replyTo(B({0x47, 0x83, 0x11}), B({0x47, 0x83, 0x11, 1, 3, 0, 0, 0}));
    dev.replyTo(B({0x47, 0x83, 0x13, 0}), IsdbProgramReply(1, "first"));
    // The record at index 1 is 8 bytes short, so the list ends there, though the read still
    // succeeds. Index 2 has a good answer ready, but the two record requests counted below show
    // that it is not asked for.
    dev.replyTo(B({0x47, 0x83, 0x13, 1}), IsdbProgramReply(1, "second", 120));
    dev.replyTo(B({0x47, 0x83, 0x13, 2}), IsdbProgramReply(1, "third"));
    ASSERT_TRUE(read());
    EXPECT_EQ(list.siLayer, 1);
    EXPECT_EQ(list.announced, 3u);
    ASSERT_EQ(list.programs.size(), 1u);
    EXPECT_EQ(list.programs[0].name, "first");
    EXPECT_FALSE(list.Complete());
    EXPECT_EQ(IsdbRequestsWith(dev, B({0x47, 0x83, 0x13})), 2u);
}

TEST_F(IsdbTProgramRead, TheCountIsBoundedBy64)
{
    // The announced count is 0xFFFFFFFF, so the bound alone ends the loop. Index 63 goes out as
    // four bytes, low byte first.
    dev.replyTo(B({0x47, 0x83, 0x11}), B({0x47, 0x83, 0x11, 4, 0xFF, 0xFF, 0xFF, 0xFF}));
    dev.onPrefix(B({0x47, 0x83, 0x13}), FakeDevice::Fixed(IsdbProgramReply(0, "p")));
    ASSERT_TRUE(read());
    EXPECT_EQ(list.programs.size(), kIsdbTMaxPrograms);
    EXPECT_EQ(IsdbRequestsWith(dev, B({0x47, 0x83, 0x13})), kIsdbTMaxPrograms);
    EXPECT_EQ(IsdbRequestsWith(dev, B({0x47, 0x83, 0x13, 63, 0, 0, 0})), 1u);
}

TEST_F(IsdbTProgramRead, NoSummaryLeavesTheListAsItWas)
{
    // Values set beforehand make a partial write visible: the 7-byte summary is refused, so
    // neither may change.
    list.siLayer = 3;
    list.programs.resize(2);
    dev.replyTo(B({0x47, 0x83, 0x11}), B({0x47, 0x83, 0x11, 1, 3, 0, 0}));
    EXPECT_FALSE(read());
    EXPECT_EQ(list.siLayer, 3);
    EXPECT_EQ(list.programs.size(), 2u);
    EXPECT_EQ(IsdbRequestsWith(dev, B({0x47, 0x83, 0x13})), 0u);
}
