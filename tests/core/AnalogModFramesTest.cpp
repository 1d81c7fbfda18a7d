/*
 * Tests the frames exchanged with an analog modulator and the conversion of typed values to and
 * from their bytes. A request wraps address, command and data between fixed marks and adds a CRC;
 * a read reply is accepted by that CRC and its data is then decoded.
 */
#include "core/AnalogModFrames.h"

#include <gtest/gtest.h>

using namespace vek;
using Bytes = std::vector<std::uint8_t>;

TEST(AnalogModFrames, RequestsAreSentByPositionWithoutEscapes)
{
    struct Case {
        int address;
        std::uint8_t command;
        Bytes data;
        Bytes frame;
    };
    // An empty frame means that just the layout is checked below, not the CRC bytes.
    const Case cases[] = {
        {5, 0x04, {}, {0x10, 0x01, 0x05, 0x00, 0x04, 0x10, 0x03, 0x11, 0xC2}},
        // A data byte 0x10 stays one byte: the frame is 9 + n long.
        {5, 0x92, {0x10}, {}},
        {5, 0x91, {0x00, 0x00, 0x10, 0x10}, {}},
        {0x1234, 0x48, {0x07, 0x00}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.command));
        const Bytes frame = BuildAnalogModFrame(c.address, c.command, c.data);
        // Nine fixed bytes: two of start mark, two of address (low byte first), one command, two
        // of end mark and two of CRC.
        ASSERT_EQ(frame.size(), 9 + c.data.size());
        if (!c.frame.empty()) {
            EXPECT_EQ(frame, c.frame);
        }
        EXPECT_EQ(frame[2], c.address & 0xFF);
        EXPECT_EQ(frame[3], c.address >> 8);
        EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), frame.begin() + 5));
        EXPECT_EQ(frame[5 + c.data.size()], 0x10);
        EXPECT_EQ(frame[6 + c.data.size()], 0x03);
    }
}

TEST(AnalogModFrames, CrcIsArc)
{
    const std::string abc = "abc";
    EXPECT_EQ(AnalogModCrc16(Bytes(abc.begin(), abc.end())), 0x9738);
    // These are the address and command bytes of the first request above, which ends in 11 C2: the
    // CRC leaves out the marks and is sent low byte first.
    EXPECT_EQ(AnalogModCrc16(Bytes{0x05, 0x00, 0x04}), 0xC211);
}

TEST(AnalogModFrames, ReadRepliesPassOnTheirCrcOnly)
{
    const Bytes status{0, 0, 0x10, 0x10, 14, 0, 9, 12, 0x03, 0x6B};
    Bytes good = BuildAnalogModFrame(5, 0x04, status);
    // The CRC does not cover byte 1, so changing it turns the request into a reply that still
    // passes.
    good[1] = 0x06;
    Bytes plainStart = good;
    plainStart[0] = plainStart[1] = 0;
    Bytes badCrc = good;
    badCrc[good.size() - 1] ^= 1;
    Bytes trailing = good;
    trailing.insert(trailing.end(), {1, 2, 3});
    struct Case {
        const char* what;
        Bytes reply;
        bool taken;
    };
    const Case cases[] = {
        {"intact", good, true},
        {"bytes 0 and 1 unchecked", plainStart, true},
        {"bad CRC", badCrc, false},
        {"one byte short", Bytes(good.begin(), good.end() - 1), false},
        {"nothing", {}, false},
        {"bytes behind the frame", trailing, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The caller gives the data length, 10, and the CRC is looked for behind that many bytes;
        // this is why extra bytes at the end do no harm.
        const auto data = AnalogReadReplyData(c.reply, 10);
        EXPECT_EQ(data.has_value(), c.taken);
        if (data) {
            EXPECT_EQ(*data, status);
        }
    }
    EXPECT_TRUE(IsAnalogAck(Bytes{0x10, 0x06}));
    EXPECT_FALSE(IsAnalogAck(Bytes{0x10}));
    EXPECT_FALSE(IsAnalogAck(Bytes{}));
}

TEST(AnalogModFrames, TypedValuesConvertExactlyAndTruncate)
{
    // The value times 100 goes out high byte first: 41.12 becomes 4112, which is 0x1010.
    EXPECT_EQ(AnalogFrequencyData("41.12"), (Bytes{0x00, 0x00, 0x10, 0x10}));
    EXPECT_EQ(AnalogFrequencyData("42949672.95"), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    // Would arrive cut to 32 bits: refused.
    EXPECT_FALSE(AnalogFrequencyData("42949672.96"));
    EXPECT_FALSE(AnalogFrequencyData("-1"));
    EXPECT_FALSE(AnalogFrequencyData("abc"));
    // Half steps, cut and not rounded: 7.3 * 2 = 14.6 gives 14.
    EXPECT_EQ(AnalogAttenuationCode("7.3"), 14);
    EXPECT_EQ(AnalogAttenuationCode("7.5"), 15);
    EXPECT_EQ(AnalogAttenuationCode("16"), 32);
    // Half steps counted from 8: (12.7 - 8) * 2 = 9.4 gives 9.
    EXPECT_EQ(AnalogAvCode("12.7"), 9);
    EXPECT_EQ(AnalogAvCode("8"), 0);
    EXPECT_EQ(AnalogAvCode("22"), 28);
    const std::string pn = "1230000000000000";
    // Serial numbers are filled with '0' on the right to 16 characters, and longer ones are cut
    // there.
    EXPECT_EQ(AnalogSerialData("123"), Bytes(pn.begin(), pn.end()));
    EXPECT_EQ(AnalogSerialData("12345678901234567").size(), 16u);
    const std::string date = "2004-11-14";
    EXPECT_EQ(AnalogDateData("2004-11-14xx"), Bytes(date.begin(), date.end()));
}

TEST(AnalogModFrames, TextsAndStatusDecode)
{
    const std::string date = "2004-11-14";
    EXPECT_EQ(AnalogDateText(Bytes(date.begin(), date.end())), "2004/11/14");
    // Each byte is shown as its value minus '0', so 'A' gives 65 - 48 = 17 and the text grows to
    // four characters.
    EXPECT_EQ(AnalogSerialText(Bytes{'1', '2', 'A'}), "1217");
    EXPECT_EQ(AnalogCharacters(Bytes{'x', 'a', 'b'}, 1, 2), "ab");
    EXPECT_EQ(AnalogCharacters(Bytes{'x', 'a'}, 1, 2), "");
    const auto s = DecodeAnalogStatus(Bytes{0, 0, 0x10, 0x10, 14, 1, 9, 12, 0x03, 0x6B});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->frequency, 4112u);
    EXPECT_EQ(s->attenuation, 14);
    EXPECT_EQ(s->outputFlag, 1);
    // The last two bytes are high byte first: 0x036B is 875.
    EXPECT_EQ(s->depth, 875);
    EXPECT_FALSE(DecodeAnalogStatus(Bytes(9, 0)));
    EXPECT_FALSE(DecodeAnalogCarriers(Bytes(18, 0)));
    EXPECT_EQ(LeadingDecimal("12abc"), 12);
    EXPECT_EQ(LeadingDecimal("abc"), 0);
    // A number too large for 32 signed bits stops at the maximum and does not wrap.
    EXPECT_EQ(LeadingDecimal("99999999999"), 0x7FFFFFFF);
}
