/*
 * Checks by tables of text that IsDottedIpv4 accepts exactly four plain decimal parts from 0 to
 * 255, and that StartPing returns false for text that is more than such an address.
 */
#include "shell/monitor/PingLauncher.h"

#include <gtest/gtest.h>

using namespace vek;

TEST(PingLauncher, OnlyDottedIpv4AddressesReachThePingProgram)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"192.168.1.10", true},
        {"0.0.0.0", true},
        {"255.255.255.255", true},
        {"10.0.0.1", true},
        {"", false},
        {"192.168.1", false},
        {"192.168.1.10.5", false},
        {"192.168.1.256", false},
        {"192.168.01.10", false},   // ping would read 01 as octal
        {"192.168.1.", false},
        {".192.168.1", false},
        {"192..1.10", false},
        {"1000.1.1.1", false},
        {" 192.168.1.10", false},
        {"192.168.1.10 ", false},
        {"192.168.1.10;reboot", false},
        {"192.168.1.10 && rm -rf ~", false},
        {"$(reboot)", false},
        {"-f", false},
        {"localhost", false},
        {"0x7f.0.0.1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDottedIpv4(c.text), c.valid) << '"' << c.text << '"';
}

TEST(PingLauncher, RefusesToStartForAnythingElse)
{
    // The first text begins with a good address and the second ends with one, so a check that only
    // searched for an address somewhere in the text would let both through.
    EXPECT_FALSE(StartPing("192.168.1.10;touch /tmp/vek-ping-injected"));
    EXPECT_FALSE(StartPing("-c 1000 127.0.0.1"));
}
