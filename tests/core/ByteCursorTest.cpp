/*
 * Checks a bounded reader, a bounded writer and a growing builder that convert between raw bytes,
 * numbers and fixed-width text, plus a helper that joins two buffers. The reader and writer cases
 * pin one rule: a value is taken or stored whole or not at all, and after a failure ok() stays
 * false and later calls are refused. Expected bytes are spelled out by hand, so a byte order
 * swapped in both directions can't cancel itself out. Guard values around the buffers reveal
 * writes that go too far.
 */
#include "core/ByteCursor.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vek;

TEST(ByteReader, ReadsBothByteOrders)
{
    // The widths read below add up to 2 + 2 + 4 + 4 + 1 = 13, the length of the array, so the last
    // read ends exactly at the end without failing.
    const std::uint8_t data[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x01, 0x02, 0x03, 0x04, 0x05};
    ByteReader r(data, sizeof data);
    EXPECT_EQ(r.u16be(), 0x1234);
    EXPECT_EQ(r.u16le(), 0x7856);
    EXPECT_EQ(r.u32be(), 0x9ABCDEF0u);
    EXPECT_EQ(r.u32le(), 0x04030201u);
    EXPECT_EQ(r.u8(), 0x05);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteReader, ReadPastEndFailsAndStaysFailed)
{
    const std::uint8_t data[] = {1, 2, 3};
    ByteReader r(data, sizeof data);
    EXPECT_EQ(r.u16be(), 0x0102);
    EXPECT_EQ(r.u16be(), 0);  // only one byte left
    EXPECT_FALSE(r.ok());
    // The third byte, 3, is still unread here. A reader that only compared sizes would return it,
    // so the 0 shows that the failure is remembered.
    EXPECT_EQ(r.u8(), 0);     // no reading on after a failure
    std::uint8_t out[2] = {9, 9};
    // The refused copy must leave the destination alone, which is why `out` starts with 9 and not
    // 0.
    EXPECT_FALSE(r.bytes(out, 1));
    EXPECT_EQ(out[0], 9);
}

TEST(ByteReader, FixedTextIsAlwaysTerminated)
{
    const char field[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};  // no NUL inside
    ByteReader r(field, sizeof field);
    char dst[5];
    // With the buffer full of 'x', a terminator found in dst[4] must come from the call itself.
    std::memset(dst, 'x', sizeof dst);
    // The destination takes four characters and the NUL, but the reader still moves over all 8
    // bytes of the field. Otherwise the next field would be read from the middle of this one.
    ASSERT_TRUE(r.fixedText(dst, sizeof dst, sizeof field));
    EXPECT_STREQ(dst, "ABCD");
    EXPECT_EQ(r.pos(), 8u);

    const char shortField[6] = {'h', 'i', 0, 'z', 'z', 'z'};
    ByteReader r2(shortField, sizeof shortField);
    // The text ends at the first NUL; the 'z' bytes behind it belong to the field but not to the
    // text.
    EXPECT_EQ(r2.fixedText(6), "hi");
}

TEST(ByteReader, SeekIsBounded)
{
    const std::uint8_t data[4] = {};
    ByteReader r(data, sizeof data);
    // Position 4 is the end of the data, one past the last byte, and still a valid place to stand.
    EXPECT_TRUE(r.seek(4));
    EXPECT_FALSE(r.seek(5));
    EXPECT_FALSE(r.ok());
}

TEST(ByteWriter, WritesInsideCapacityOnly)
{
    std::uint8_t buf[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    // The capacity is one less than the array, so buf[5] is a guard byte outside the writer's
    // reach.
    ByteWriter w(buf, 5);
    EXPECT_TRUE(w.u16be(0x0102));
    EXPECT_TRUE(w.u16le(0x0304));
    EXPECT_FALSE(w.u16be(0x0506));  // one byte of room
    EXPECT_FALSE(w.ok());
    // This byte lies inside the capacity, yet it stays untouched: a two-byte value must not be
    // half written.
    EXPECT_EQ(buf[4], 0xAA);
    EXPECT_EQ(buf[5], 0xAA);
    EXPECT_EQ(buf[2], 0x04);
}

// A text is written whole with its terminator and padding, or refused:
// a cut text would reach the unit or the file as another value.
TEST(FixedTextField, TakesWhatFitsWithItsTerminatorAndRefusesTheRest)
{
    struct Case {
        const char* text;
        std::size_t field;
        std::vector<std::uint8_t> written;  // empty: refused
    };
    const Case cases[] = {
        {"AB", 4, {'A', 'B', 0, 0}},
        {"ABC", 4, {'A', 'B', 'C', 0}},
        {"ABCD", 4, {}},
        {"ABCDEFG", 4, {}},
        {"", 0, {}},
        {"A", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" in ") + std::to_string(c.field));
        // An empty `written` stands for a refusal except for the empty text in a field of size 0,
        // which is accepted and writes nothing.
        const bool fits = !c.written.empty() || (c.field == 0 && std::string(c.text).empty());
        std::uint8_t buf[8];
        std::memset(buf, 0xEE, sizeof buf);
        ByteWriter w(buf, sizeof buf);
        EXPECT_EQ(w.fixedText(c.text, c.field), fits);
        EXPECT_EQ(w.ok(), fits);
        EXPECT_EQ(w.pos(), fits ? c.field : 0u);
        // For a refused text this compares two empty vectors, so the untouched buffer is checked
        // separately below.
        EXPECT_EQ(std::vector<std::uint8_t>(buf, buf + c.written.size()), c.written);
        if (!fits) {
            EXPECT_EQ(buf[0], 0xEE) << "nothing written";
            EXPECT_FALSE(w.u8(1)) << "the writer stays bad";
        }

        ByteBuilder b;
        EXPECT_EQ(b.fixedText(c.text, c.field), fits);
        EXPECT_EQ(b.ok(), fits);
        EXPECT_EQ(b.data(), c.written);
    }
}

TEST(ByteBuilder, BuildsMixedOrders)
{
    ByteBuilder b;
    b.u8(0x47);
    b.u16be(0x0102);
    b.u32le(0x0A0B0C0D);
    b.fixedText("ab", 4);
    const std::vector<std::uint8_t> expect = {0x47, 1, 2, 0x0D, 0x0C, 0x0B, 0x0A, 'a', 'b', 0, 0};
    EXPECT_EQ(b.data(), expect);
}

// Writer, builder and reader share one layout of numbers: each width and
// order lays the value out as listed and reads back to the value cut to its width.
TEST(ByteOrderLayout, EveryWidthAndOrderAgreesAcrossWriterBuilderAndReader)
{
    struct Case {
        std::size_t width;
        ByteOrder order;
        std::vector<std::uint8_t> bytes;
    };
    // Four different bytes make any misplaced one visible. Width 3 drops the top byte, 0x11, and
    // keeps 0x223344.
    const std::uint32_t value = 0x11223344;
    const std::vector<Case> cases = {
        {1, ByteOrder::BigEndian, {0x44}},
        {1, ByteOrder::LittleEndian, {0x44}},
        {2, ByteOrder::BigEndian, {0x33, 0x44}},
        {2, ByteOrder::LittleEndian, {0x44, 0x33}},
        {3, ByteOrder::BigEndian, {0x22, 0x33, 0x44}},
        {3, ByteOrder::LittleEndian, {0x44, 0x33, 0x22}},
        {4, ByteOrder::BigEndian, {0x11, 0x22, 0x33, 0x44}},
        {4, ByteOrder::LittleEndian, {0x44, 0x33, 0x22, 0x11}},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.width) + (c.order == ByteOrder::BigEndian ? " BE" : " LE");
        std::uint8_t buf[5] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
        // The capacity equals the width under test, so the value fills the writer and even a
        // one-byte write after it has to fail.
        ByteWriter w(buf, c.width);
        EXPECT_TRUE(w.uint(value, c.width, c.order)) << what;
        EXPECT_EQ(std::vector<std::uint8_t>(buf, buf + c.width), c.bytes) << what;
        EXPECT_EQ(buf[c.width], 0xAA) << what << ": nothing beyond the width";
        EXPECT_FALSE(w.uint(value, 1, c.order)) << what << ": full";

        ByteBuilder b;
        b.uint(value, c.width, c.order);
        EXPECT_EQ(b.data(), c.bytes) << what;

        ByteReader r(c.bytes.data(), c.bytes.size());
        // Width 4 needs its own branch because shifting a 32-bit value by 32 is undefined. Width 2
        // gives (1 << 16) - 1 = 0xFFFF, which cuts the value to 0x3344.
        const std::uint32_t mask = c.width == 4 ? 0xFFFFFFFFu : (1u << (8 * c.width)) - 1;
        EXPECT_EQ(r.uint(c.width, c.order), value & mask) << what;
        EXPECT_EQ(r.uint(1, c.order), 0u) << what << ": past the end";
        EXPECT_FALSE(r.ok()) << what;
    }
}

TEST(AppendBytes, AppendsBehindWhatTheBufferHolds)
{
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* what;
        Bytes head;
        Bytes tail;
        Bytes joined;
    };
    const Case cases[] = {
        {"both empty", {}, {}, {}},
        {"an empty tail", {0x47, 0x11}, {}, {0x47, 0x11}},
        {"into an empty buffer", {}, {0x01, 0x02}, {0x01, 0x02}},
        {"a head and a tail", {0x47, 0x11, 0x02}, {0x05, 0x06, 0x07}, {0x47, 0x11, 0x02, 0x05, 0x06, 0x07}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out = c.head;
        AppendBytes(out, c.tail);
        EXPECT_EQ(out, c.joined);
    }
}

TEST(AppendBytes, ATailInsideTheBufferSurvivesItsGrowth)
{
    std::vector<std::uint8_t> out = {1, 2, 3, 4};
    out.shrink_to_fit();  // the append must reallocate
    // The span views the elements 2 and 3 of `out` itself. When growth moves the storage, the
    // span's pointer is left dangling, so the bytes must not be fetched through it afterwards.
    AppendBytes(out, std::span(out).subspan(1, 2));
    EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3, 4, 2, 3}));
}
