#include "platform/SerialPort.h"

#include "support/StalledSerialLine.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;

// A line nobody reads fills up; a write then fails within its time-out
// instead of holding the writing thread for ever.
TEST(SerialPort, AWriteToAStalledLineFailsWithinItsTimeout)
{
    StalledSerialLine line;
    SerialPort port;
    ASSERT_TRUE(port.Open(line.Path()));
    ASSERT_TRUE(port.SetLine9600_8N1());
    port.SetWriteTimeout(50);
    const std::vector<std::uint8_t> frame(12, 0x55);
    EXPECT_TRUE(port.Write(frame)) << "an empty line takes a frame";

    const std::vector<std::uint8_t> more(256 * 1024, 0x55);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(port.Write(more));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// What the port took of a write it gave up on never reaches the unit when
// the line moves again: only the bytes the line held already, then the next
// command whole.
TEST(SerialPort, AWriteThatGivesUpLeavesNoHalfFrameAheadOfTheNext)
{
    StalledSerialLine line;
    const std::size_t lineHolds = line.Fill();
    ASSERT_EQ(line.Drain().size(), lineHolds);
    SerialPort port;
    ASSERT_TRUE(port.Open(line.Path()));
    ASSERT_TRUE(port.SetLine9600_8N1());
    port.SetWriteTimeout(50);

    const std::vector<std::uint8_t> tooLong(256 * 1024, 0x55);
    ASSERT_FALSE(port.Write(tooLong));
    // The far end may hold a few bytes already (as a UART holds what is on
    // the wire), never what the port still had to send.
    EXPECT_LT(line.Drain().size(), lineHolds / 2) << "the port's output buffer kept the half frame";

    const std::vector<std::uint8_t> next(12, 0xAA);
    ASSERT_TRUE(port.Write(next));
    EXPECT_EQ(line.Drain(), next);
}

TEST(SerialPort, AWriteOnAClosedPortFails)
{
    SerialPort port;
    const std::uint8_t frame[] = {1, 2, 3};
    EXPECT_FALSE(port.Write(frame));
}
