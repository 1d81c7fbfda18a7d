// The encoder-multiplexers' shared writes count as done only when the unit
// echoes them: any other datagram (a late answer to a read) is a failure.
#include "devices/mux/EnMulCommands.h"

#include "frames/UnitAddress.h"
#include "support/FakeDevice.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vek;
using namespace vek::test;

// Each case sends one write to a device that gives one fixed reply, and compares the write's
// return value with whether that reply is its echo.
TEST(EnMulWrites, AWriteIsAnsweredOnlyByItsEcho)
{
    struct Case {
        const char* what;
        Bytes prefix;  // of the write
        Bytes reply;
        std::function<bool(const UnitAddress&)> write;
        bool answered;
    };
    const auto onOff = [](const UnitAddress& unit) { return WriteProgramOnOff(unit, kEnMulType, ProgramOnOff{}); };
    // The argument 2 comes back as the echo's fourth byte: 0x02 is accepted, while 0x03 belongs to
    // another list and fails although the first three bytes match.
    const auto pidPass = [](const UnitAddress& unit) { return WriteEnMulPidPassList(unit, 2, PidPassList{}); };
    const auto nit = [](const UnitAddress& unit) { return SendEnMulNit(unit, Bytes(188, 0x47)); };
    // The answers to reads differ from the echoes in the third byte, 0x01 against 0x02 and 0x13
    // against 0x12, so comparing two bytes would not be enough.
    const Case cases[] = {
        {"program selection, its echo", {0x47, 0x48, 0x02}, {0x47, 0x48, 0x02}, onOff, true},
        {"program selection, the answer to its read", {0x47, 0x48, 0x02}, {0x47, 0x48, 0x01, 0x02, 0x00}, onOff,
         false},
        {"PID pass list, its echo", {0x47, 0x48, 0x12}, {0x47, 0x48, 0x12, 0x02, 0x00}, pidPass, true},
        {"PID pass list, another channel's echo", {0x47, 0x48, 0x12}, {0x47, 0x48, 0x12, 0x03, 0x00}, pidPass,
         false},
        {"PID pass list, the answer to its read", {0x47, 0x48, 0x12}, {0x47, 0x48, 0x13, 0x02, 0x00}, pidPass,
         false},
        {"NIT, its echo", {0x47, 0x04}, {0x47, 0x04}, nit, true},
        {"NIT, one byte", {0x47, 0x04}, {0x47}, nit, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevice dev;
        dev.replyTo(c.prefix, c.reply);
        FixedUnitAddress unit{dev.ip(), dev.port()};
        EXPECT_EQ(c.write(unit), c.answered);
        // One datagram per write, also in the failing cases: a wrong answer does not lead to a
        // second send.
        EXPECT_EQ(dev.received().size(), 1u);
    }
}
