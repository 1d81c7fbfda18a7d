/*
 * Checks how a unit's management and data addresses are put into messages, read from replies and
 * exchanged over the network. The first tests compare encoders and decoders with fixed bytes. The
 * last one runs the same messages against a scripted device, whose rules answer by how a request
 * begins and whose record shows what was sent.
 */
#include "core/IpSettings.h"

#include "support/FakeDevice.h"

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {
// The first number is made unsigned before its shift because 192 << 24 does not fit an int.
// Ip(192, 168, 1, 10) gives 0xC0A8010A.
constexpr std::uint32_t Ip(int a, int b, int c, int d) { return std::uint32_t(a) << 24 | b << 16 | c << 8 | d; }
}  // namespace

TEST(IpSettings, AddressesTravelLeastSignificantByteFirst)
{
    // Three addresses follow the two leading bytes in argument order, so 0xC0A8010A goes out as 0A
    // 01 A8 C0.
    const auto write = EncodeManagementWrite(Ip(192, 168, 1, 10), Ip(255, 255, 255, 0), Ip(192, 168, 1, 1));
    EXPECT_EQ(Bytes(write.begin(), write.end()),
              (Bytes{0x47, 0x16, 0x0A, 0x01, 0xA8, 0xC0, 0x00, 0xFF, 0xFF, 0xFF, 0x01, 0x01, 0xA8, 0xC0}));
    // Four zero bytes lie between the first address and the second, so the fields start at 4, 12
    // and 16.
    const auto data = EncodeDataWrite({Ip(10, 0, 0, 5), Ip(10, 0, 0, 1), Ip(255, 0, 0, 0)});
    EXPECT_EQ(Bytes(data.begin(), data.end()), (Bytes{0x47, 0xAB, 0x01, 0x00, 5, 0, 0, 10, 0, 0, 0, 0, 1, 0, 0, 10,
                                                      0, 0, 0, 0xFF}));
    EXPECT_EQ(DottedAddress(Ip(192, 168, 1, 10)), "192.168.1.10");
}

// A reply short of its last field, or one that does not echo its request, is
// no read: nothing stands in for the bytes that did not come.
TEST(IpSettings, AShortOrForeignReadReplyIsNoRead)
{
    // The 9s in bytes 2 to 5 are not part of the result. The mask is read from byte 6 and the
    // gateway from byte 10, so the 12 bytes below end in the middle of the gateway.
    const Bytes management = {0x47, 0x17, 9, 9, 9, 9, 0x00, 0xFF, 0xFF, 0xFF, 0x01, 0x01, 0xA8, 0xC0};
    EXPECT_EQ(DecodeManagementRead(management), (ManagementAddress{Ip(255, 255, 255, 0), Ip(192, 168, 1, 1)}));
    EXPECT_EQ(DecodeManagementRead(ReplyBytes(management).first(12)), std::nullopt);
    EXPECT_EQ(DecodeManagementRead({}), std::nullopt);

    // The 7s in bytes 8 to 11 fill the gap between the addresses and must not reach the result.
    const Bytes data = {0x47, 0xAB, 0, 0, 5, 0, 0, 10, 7, 7, 7, 7, 1, 0, 0, 10, 0, 0, 0, 0xFF};
    EXPECT_EQ(DecodeDataRead(data), (DataAddress{Ip(10, 0, 0, 5), Ip(10, 0, 0, 1), Ip(255, 0, 0, 0)}));
    EXPECT_EQ(DecodeDataRead(ReplyBytes(data).first(8)), std::nullopt);
    Bytes foreign = data;
    // Byte 2 tells a write (1) from a read (0), so this is the answer to another request although
    // its length is right.
    foreign[2] = 0x01;
    EXPECT_EQ(DecodeDataRead(foreign), std::nullopt);

    EXPECT_TRUE(IsManagementWriteEcho(Bytes{0x47, 0x16}));
    EXPECT_FALSE(IsManagementWriteEcho(Bytes{0x47}));
    EXPECT_FALSE(IsManagementWriteEcho(Bytes{0x47, 0x17, 0x00}));
    EXPECT_TRUE(IsDataWriteEcho(Bytes{0x47, 0xAB, 0x01}));
    // Two bytes do not tell a data write from a data read; the third is needed.
    EXPECT_FALSE(IsDataWriteEcho(Bytes{0x47, 0xAB}));
}

TEST(IpSettings, ExchangesWithAUnit)
{
    FakeDevice dev;
    dev.replyTo({0x47, 0x17}, {0x47, 0x17, 0, 0, 0, 0, 0x00, 0xFF, 0xFF, 0xFF, 0x01, 0x01, 0xA8, 0xC0});
    dev.replyTo({0x47, 0xAB, 0x00}, {0x47, 0xAB, 0, 0, 5, 0, 0, 10, 0, 0, 0, 0, 1, 0, 0, 10, 0, 0, 0, 0xFF});
    dev.replyTo({0x47, 0x16}, {0x47, 0x16});
    EXPECT_EQ(ReadManagementAddress(dev.ip(), dev.port()), (ManagementAddress{Ip(255, 255, 255, 0), Ip(192, 168, 1, 1)}));
    EXPECT_EQ(ReadDataAddress(dev.ip(), dev.port()), (DataAddress{Ip(10, 0, 0, 5), Ip(10, 0, 0, 1), Ip(255, 0, 0, 0)}));
    EXPECT_TRUE(WriteManagementAddress(dev.ip(), dev.port(), 1, 2, 3));
    // This later rule outranks the reply above, so the same write now goes unanswered and must
    // report failure.
    dev.silentTo({0x47, 0x16});
    EXPECT_FALSE(WriteManagementAddress(dev.ip(), dev.port(), 1, 2, 3));
    dev.replyTo({0x47, 0xAB, 0x01}, {0x47, 0xAB, 0x01});
    EXPECT_TRUE(WriteDataAddress(dev.ip(), dev.port(), {}));
    // Two reads and three writes make five requests, so the unanswered write was sent once and not
    // repeated.
    ASSERT_EQ(dev.received().size(), 5u);
    EXPECT_EQ(dev.received()[0].bytes, (Bytes{0x47, 0x17}));
    // The request is four bytes long although the rule that answered it names three; rules match
    // the beginning.
    EXPECT_EQ(dev.received()[1].bytes, (Bytes{0x47, 0xAB, 0x00, 0x00}));
}
