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

TEST(SerialPort, AWriteOnAClosedPortFails)
{
    SerialPort port;
    const std::uint8_t frame[] = {1, 2, 3};
    EXPECT_FALSE(port.Write(frame));
}
