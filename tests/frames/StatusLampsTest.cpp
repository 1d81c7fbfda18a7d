/*
 * Polls a block of status bits from a unit and colours lamps by them. PolledBlock is checked alone
 * for which replies count as read; the fixture then drives StatusLamps through SetLamps, which
 * ties lamps to bits and colours, and Poll, which asks the fake device and paints. Lamps start in
 * the unknown colour. With the default colours a failed poll keeps the last reading of the same
 * unit, but a change of address makes the lamps unknown again.
 */
#include "frames/StatusLamps.h"

#include "support/FakeDevice.h"
#include "support/TestWaits.h"
#include "widgets/TYesNoShape.h"

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

const Bytes kLampPoll = {0x47, 0x99, 0x03};
constexpr std::size_t kLampBlock = 8;
const QColor kLampGreen(Qt::green);
const QColor kLampRed(Qt::red);
const QColor kLampWhite(Qt::white);

BlockExchange PolledExchange()
{
    return {.getRequest = kLampPoll, .setHeader = {0x47, 0x99, 0x04}, .blockSize = kLampBlock,
            .getPort = BlockExchange::Port::Frame, .getTimeoutMs = kAnsweredWaitMs};
}

// A block whose byte 6 carries the lamp bits.
Bytes LampReply(std::uint8_t bits, std::size_t size = kLampBlock)
{
    // The reply is the request echoed, then a zeroed block, so byte 6 of the block is at index 3 +
    // 6 = 9.
    Bytes out = kLampPoll;
    out.resize(kLampPoll.size() + size, 0);
    // A block too short to have byte 6 leaves the bits out instead of writing past the end.
    if (size > 6)
        out[3 + 6] = bits;
    return out;
}

// Three lamps on bits 0, 1 and 3 of byte 6, one on bit 7 of byte 7.
class StatusLampsTest : public ::testing::Test {
protected:
    StatusLampsTest()
    {
        unit.Set(dev.ip(), dev.port());
        lamps.SetLamps({{.byte = 6, .bit = 0, .lamp = &a}, {.byte = 6, .bit = 1, .lamp = &b},
                        {.byte = 6, .bit = 3, .lamp = &c}, {.byte = 7, .bit = 7, .lamp = &d}},
                       {.on = bgr::Lime, .off = bgr::Red});
    }
    std::vector<QColor> colours() const { return {a.brushColor(), b.brushColor(), c.brushColor(), d.brushColor()}; }
    void answer(const Bytes& reply)
    {
        // Removes the earlier reply first, so the new one is the only answer to the poll.
        dev.clearRules();
        dev.replyTo(kLampPoll, reply);
    }

    FakeDevice dev;
    FixedUnitAddress unit;
    // Declared before the lamps binding, which holds pointers to them and is therefore destroyed
    // first.
    TYesNoShape a, b, c, d;
    StatusLamps lamps{unit, PolledExchange()};
};

}  // namespace

TEST(PolledBlockTest, OnlyAnEchoedReplyAsLongAsTheBlockCountsAsRead)
{
    struct Case {
        const char* what;
        Bytes reply;
        bool read;
    };
    Bytes otherEcho = LampReply(0x01);
    // Complete in length, so only the changed command in the echo can make it fail.
    otherEcho[2] = 0x04;
    const Case cases[] = {
        {"whole block", LampReply(0x0A), true},
        {"longer than the block", LampReply(0x0A, kLampBlock + 5), true},
        {"one byte short", LampReply(0x0A, kLampBlock - 1), false},
        {"echo only", kLampPoll, false},
        {"another request's echo", otherEcho, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) {
        const auto block = PolledBlock(c.reply, PolledExchange());
        ASSERT_EQ(block.has_value(), c.read) << c.what;
        if (block) {
            // The surplus of a longer reply is cut off: 13 bytes after the echo still give a block
            // of 8.
            EXPECT_EQ(block->size(), kLampBlock) << c.what;
        }
    }
}

TEST_F(StatusLampsTest, BitsLightTheirLamps)
{
    EXPECT_EQ(colours(), (std::vector{kLampWhite, kLampWhite, kLampWhite, kLampWhite})) << "unknown before the first poll";
    // 0x09 has bits 0 and 3 set, which lights a and c and leaves b off. The last byte of the reply
    // is byte 7, where 0x80 is bit 7, the lamp d.
    Bytes reply = LampReply(0x09);
    reply.back() = 0x80;
    answer(reply);
    ASSERT_TRUE(lamps.Poll());
    EXPECT_EQ(colours(), (std::vector{kLampGreen, kLampRed, kLampGreen, kLampGreen}));
}

TEST_F(StatusLampsTest, AFailedPollNeverPaintsZeroBits)
{
    // 0x0B sets bits 0, 1 and 3, so a, b and c are on and d is off.
    answer(LampReply(0x0B));
    ASSERT_TRUE(lamps.Poll());
    const std::vector<QColor> read = colours();

    // The same unit: its last reading stays.
    for (const Bytes& bad : {LampReply(0x00, kLampBlock - 1), kLampPoll}) {
        // The first bad reply carries zero bits and would turn the lit lamps red if it were
        // painted.
        answer(bad);
        EXPECT_FALSE(lamps.Poll());
        EXPECT_EQ(colours(), read);
    }

    // Another unit has no reading yet.
    FakeDevice other;
    other.replyTo(kLampPoll, LampReply(0x00, 2));
    // Moving to a unit that gives no full block must clear the colours, or they would show the
    // first unit's state as its own.
    unit.Set(other.ip(), other.port());
    EXPECT_FALSE(lamps.Poll());
    EXPECT_EQ(colours(), (std::vector{kLampWhite, kLampWhite, kLampWhite, kLampWhite}));
}

TEST_F(StatusLampsTest, ColoursMayShowAFailedPollAsUnknown)
{
    // Replaces the fixture's four lamps by one, and failedPollKeeps = false gives up the last
    // reading when a poll fails.
    lamps.SetLamps({{.byte = 6, .bit = 0, .lamp = &a}}, {.on = bgr::Lime, .off = bgr::Red, .unknown = bgr::Silver,
                                                          .failedPollKeeps = false});
    answer(LampReply(0x01));
    ASSERT_TRUE(lamps.Poll());
    EXPECT_EQ(a.brushColor(), kLampGreen);
    answer(kLampPoll);
    EXPECT_FALSE(lamps.Poll());
    EXPECT_EQ(a.brushColor(), BgrColor(bgr::Silver));
}

TEST_F(StatusLampsTest, AShorterReplyTheBlockAllowsPaintsOnlyTheBitsItCarries)
{
    // The sizes count the whole reply with its echo, here 3 + 7 = 10 bytes.
    lamps.Exchange().replySizes = {kLampPoll.size() + 7};  // a unit of fewer channels
    // Bits 0 and 1 light a and b, and bit 3 is carried as 0, so c is off. Byte 7 is missing, so d
    // stays unknown rather than off.
    answer(LampReply(0x03, 7));
    ASSERT_TRUE(lamps.Poll());
    EXPECT_EQ(colours(), (std::vector{kLampGreen, kLampGreen, kLampRed, kLampWhite})) << "byte 7 was not carried";
}

TEST_F(StatusLampsTest, LampsMustLieInsideTheBlock)
{
    // The block has bytes 0 to 7 and a byte has bits 0 to 7, so 8 is one too far for either; a
    // lamp entry without a widget is refused too.
    EXPECT_THROW(lamps.SetLamps({{.byte = kLampBlock, .bit = 0, .lamp = &a}}), std::invalid_argument);
    EXPECT_THROW(lamps.SetLamps({{.byte = 0, .bit = 8, .lamp = &a}}), std::invalid_argument);
    EXPECT_THROW(lamps.SetLamps({{.byte = 0, .bit = 0}}), std::invalid_argument);
}

TEST_F(StatusLampsTest, AWholeByteLampIsLitByAnyBitOfItsByte)
{
    // kAnyBit stands in place of a bit number and tests the whole byte for being other than zero.
    lamps.SetLamps({{.byte = 6, .bit = LampBit::kAnyBit, .lamp = &a}, {.byte = 7, .bit = LampBit::kAnyBit, .lamp = &b}},
                   {.on = bgr::Lime, .off = bgr::Red});
    Bytes reply = LampReply(0x02);
    reply.back() = 0x00;
    answer(reply);
    ASSERT_TRUE(lamps.Poll());
    EXPECT_EQ(a.brushColor(), kLampGreen) << "bit 1 alone lights it";
    EXPECT_EQ(b.brushColor(), kLampRed);
}
