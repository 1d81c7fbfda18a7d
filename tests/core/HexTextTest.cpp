/*
 * Checks the conversion between bytes and hexadecimal text in both directions, for the plain form
 * and for the one with separators. Fixed examples pin the format and the refusals, and a round
 * trip over all byte values ties writers and readers together.
 */
#include "core/HexText.h"

#include <gtest/gtest.h>

using namespace vek;

namespace {
using Buffer = std::vector<std::uint8_t>;
}

TEST(HexText, EncodersWriteUpperCasePairs)
{
    const Buffer bytes = {0x00, 0x1A, 0xFF, 0x09};
    EXPECT_EQ(BytesToHex(bytes), "001AFF09");
    // A space follows the last byte too, so the spaced forms take three characters a byte.
    EXPECT_EQ(BytesToHexSpaced(bytes), "00 1A FF 09 ");
    EXPECT_EQ(FormatHexDump(bytes), "00 1A FF 09 ");
    EXPECT_EQ(BytesToHex({}), "");
}

TEST(HexText, DecodersTakeEitherCaseAndAnOddLastDigit)
{
    struct Case { const char* text; bool spaced; std::optional<Buffer> bytes; };
    // A lone last digit becomes the high half of its byte: "1a2" gives 1A 20. The spaced reader
    // also takes "-" as a separator. ':' and '@' are the characters next to '9' and 'A', where a
    // loose range check would let them through.
    const Case cases[] = {
        {"1a2", false, Buffer{0x1A, 0x20}},
        {"00FFab", false, Buffer{0x00, 0xFF, 0xAB}},
        {"", false, Buffer{}},
        {"AB cd E", true, Buffer{0xAB, 0xCD, 0xE0}},
        {"AB-CD", true, Buffer{0xAB, 0xCD}},
        {"0A ", true, Buffer{0x0A}},
        // Anything but hexadecimal digits is refused, not turned into bytes.
        {"1:", false, std::nullopt},
        {"G0", false, std::nullopt},
        {"12 4", false, std::nullopt},
        {"AB C@", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.spaced ? SpacedHexToBytes(c.text) : HexToBytes(c.text), c.bytes);
    }
}

TEST(HexText, EncodedTextDecodesBack)
{
    Buffer all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(HexToBytes(BytesToHex(all)), all);
    // The writer's trailing space must not add a byte when the text is read back.
    EXPECT_EQ(SpacedHexToBytes(BytesToHexSpaced(all)), all);
}
