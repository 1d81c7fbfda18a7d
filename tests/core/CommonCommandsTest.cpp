/*
 * Runs the short commands that begin with 0x47 against a scripted fake device and checks both the
 * result and the bytes the device recorded. Each device test sets an answer rule, makes the call
 * and then looks at what arrived. The results keep silence and oversize replies, which fail, apart
 * from short replies, whose missing fields read 0. The alarm decoder is also fed byte arrays
 * directly, so its length rules are tested without a device.
 */
#include "core/CommonCommands.h"

#include "support/DeviceTest.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;

namespace {

// Adds nothing to DeviceTest; it only gives these tests a suite name of their own.
class CommonCommandsTest : public DeviceTest {};

}  // namespace

TEST_F(CommonCommandsTest, EachRequestIsTheTwoByteFrameAndGivesTheReplyLength)
{
    using Request = std::function<int(const std::string&, int, int, int)>;
    struct Case { const char* what; u8 code; Request send; };
    const std::vector<Case> cases = {
        {"remote save", 0x09, [](auto& i, int p, int t, int s) { return RequestRemoteSave(i, p, t, s); }},
        {"remote load", 0x0A, [](auto& i, int p, int t, int s) { return RequestRemoteLoad(i, p, t, s); }},
        {"factory setting", 0x0B, [](auto& i, int p, int t, int s) { return RequestFactorySetting(i, p, t, s); }},
        {"restart", 0x15, [](auto& i, int p, int t, int s) { return RequestRestart(i, p, t, s); }},
    };
    for (const auto& c : cases) {
        dev.clearRules();
        // The count of four requests checked at the end holds per command, so the record has to
        // start empty.
        dev.clearReceived();
        // Echo returns the two request bytes followed by these two, which makes the reply 4 bytes
        // long.
        dev.onAny(FakeDevice::Echo(B({0x00, 0x01})));
        EXPECT_EQ(c.send(ip(), port(), 300, kCommonReplySize), 4) << c.what;
        // The main window receives at most 2 bytes: a longer reply counts as none.
        EXPECT_EQ(c.send(ip(), port(), 300, kMainCommandReplySize), -1) << c.what;
        dev.onAny(FakeDevice::Echo());
        EXPECT_EQ(c.send(ip(), port(), 300, kMainCommandReplySize), 2) << c.what;
        dev.onAny(FakeDevice::Silent());
        EXPECT_EQ(c.send(ip(), port(), 100, kCommonReplySize), -1) << c.what;
        const auto got = dev.received();
        // One datagram for each of the four calls: neither the oversize reply nor the silence
        // makes the request go out again.
        ASSERT_EQ(got.size(), 4u) << c.what;
        for (const auto& r : got)
            EXPECT_EQ(r.bytes, B({0x47, c.code})) << c.what;
    }
}

TEST_F(CommonCommandsTest, PostedCommandDoesNotWait)
{
    // The answer is held back far longer than the 100 ms allowed below, so a call that waited for
    // it would be caught.
    dev.onAny(FakeDevice::Echo({}, 500ms));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(PostCommonCommand(ip(), port(), kCmdFactorySetting));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
    // The call returns before the device has necessarily taken the datagram, so the record is read
    // only after this wait.
    ASSERT_TRUE(dev.waitForRequests(1, 1000ms));
    EXPECT_EQ(dev.received()[0].bytes, B({0x47, 0x0B}));
    // Port numbers end at 65535, so 70000 can't be addressed and the post reports failure.
    EXPECT_FALSE(PostCommonCommand(ip(), 70000, kCmdRestart));
}

TEST_F(CommonCommandsTest, ReadDeviceVersionTakesOnlyBytesTheReplyCarried)
{
    // `result` is the hardware byte, 0 when the reply is too short to carry one, or -1 when no
    // reply came.
    struct Case { const char* what; FakeDevice::Responder answer; int result; int hw; int sw; };
    const std::vector<Case> cases = {
        {"full reply", FakeDevice::Fixed(B({0x47, 0x97, 0x12, 0x05, 0x01})), 0x12, 0x12, 0x05},
        {"no software byte", FakeDevice::Fixed(B({0x47, 0x97, 0x21})), 0x21, 0x21, 0},
        // The buffer still holds the request behind a 1-byte reply; it must not be read as a version.
        {"one byte", FakeDevice::Fixed(B({0x47})), 0, 0, 0},
        {"no reply", FakeDevice::Silent(), -1, 0, 0},
    };
    for (const auto& c : cases) {
        dev.onAny(c.answer);
        // The values 99 show that both outputs are written in each case, even to 0 when nothing
        // arrives.
        int hw = 99, sw = 99;
        EXPECT_EQ(ReadDeviceVersion(ip(), port(), hw, sw, 150), c.result) << c.what;
        EXPECT_EQ(hw, c.hw) << c.what;
        EXPECT_EQ(sw, c.sw) << c.what;
    }
    EXPECT_EQ(dev.received().back().bytes, B({0x47, 0x97}));
}

TEST_F(CommonCommandsTest, VersionInfoOfTheMainWindow)
{
    VersionInfo info;
    // Behind the two header bytes come hardware, software and revision, then the date with its low
    // byte first: 04 03 02 01 reads as 0x01020304.
    dev.onAny(FakeDevice::Fixed(B({0x47, 0x97, 0x12, 0x01, 0x05, 0x04, 0x03, 0x02, 0x01})));
    ASSERT_TRUE(QueryVersionInfo(ip(), port(), info, 300));
    EXPECT_EQ(info.hardware, 0x12);
    EXPECT_EQ(info.software, 0x01);
    EXPECT_EQ(info.softwareRevision, 0x05);
    EXPECT_EQ(info.date, 0x01020304u);

    // `info` still holds the previous answer, so the zeros below prove that a short reply clears
    // the fields it doesn't carry.
    dev.onAny(FakeDevice::Fixed(B({0x47, 0x97, 0x34})));
    ASSERT_TRUE(QueryVersionInfo(ip(), port(), info, 300));
    EXPECT_EQ(info.hardware, 0x34);
    EXPECT_EQ(info.software, 0) << "not carried";
    EXPECT_EQ(info.date, 0u);

    // Longer than the 9 bytes received, or nothing: info stays as it was.
    dev.onAny(FakeDevice::Fixed(Bytes(10, 0x47)));
    EXPECT_FALSE(QueryVersionInfo(ip(), port(), info, 300));
    dev.onAny(FakeDevice::Silent());
    EXPECT_FALSE(QueryVersionInfo(ip(), port(), info, 100));
    EXPECT_EQ(info.hardware, 0x34);
}

TEST(UnpackAlarmReply, CodesWithinTheCountAndTheReply)
{
    struct Case { const char* what; Bytes reply; bool ok; u8 family; u8 count; std::vector<std::uint16_t> codes; };
    // Four header bytes and 8 codes of two bytes make 20 bytes, while the count byte claims 10
    // codes. Code i is sent as i, 0x01 and reads as 0x100 + i.
    Bytes twenty = B({0x47, 0x95, 0x4A, 10});
    for (int i = 1; i <= 8; ++i) {
        twenty.push_back(static_cast<u8>(i));
        twenty.push_back(0x01);
    }
    // The codes start at the fifth byte, low byte first, so 0x34, 0x12 is 0x1234. The number
    // decoded is the smaller of the announced count and the whole codes present, but `count` keeps
    // the announced value.
    const std::vector<Case> cases = {
        {"two codes", B({0x47, 0x95, 0x41, 2, 0x34, 0x12, 0x07, 0x00}), true, 0x41, 2, {0x1234, 7}},
        {"count below the carried codes", B({0x47, 0x95, 0x41, 1, 0x34, 0x12, 0x07, 0x00}), true, 0x41, 1, {0x1234}},
        {"count above the reply", twenty, true, 0x4A, 10,
         {0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x108}},
        {"half a code", B({0x47, 0x95, 0x41, 2, 0x34, 0x12, 0x07}), true, 0x41, 2, {0x1234}},
        {"no codes", B({0x47, 0x95, 0x46, 0}), true, 0x46, 0, {}},
        {"too short", B({0x47, 0x95, 0x46}), false, 0, 0, {}},
        {"other header", B({0x47, 0x0F, 0x46, 1, 1, 0}), false, 0, 0, {}},
    };
    for (const auto& c : cases) {
        AlarmReply a;
        // A marker that appears as no family in the cases, so a refused reply that still wrote to
        // the result would show.
        a.family = 0xEE;
        ASSERT_EQ(UnpackAlarmReply(c.reply.data(), static_cast<int>(c.reply.size()), a), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(a.family, 0xEE) << "untouched: " << c.what;
            continue;
        }
        EXPECT_EQ(a.family, c.family) << c.what;
        EXPECT_EQ(a.count, c.count) << c.what;
        EXPECT_EQ(a.codes, c.codes) << c.what;
        // `raw` keeps the complete reply, including codes beyond the count and a trailing half
        // code.
        EXPECT_EQ(a.raw, c.reply) << c.what;
    }
}

TEST_F(CommonCommandsTest, AlarmQueryReceivesAtMostTwentyBytes)
{
    AlarmReply a;
    // With the echoed request in front the reply is 47 95 4A 01 05 00: family 0x4A, one code,
    // value 5.
    dev.onAny(FakeDevice::Echo(B({0x4A, 1, 0x05, 0x00})));
    ASSERT_TRUE(QueryAlarmCodes(ip(), port(), a, 300));
    EXPECT_EQ(a.codes, std::vector<std::uint16_t>{5});
    EXPECT_EQ(dev.received().back().bytes, B({0x47, 0x95}));

    dev.onAny(FakeDevice::Echo(Bytes(19, 0)));
    EXPECT_FALSE(QueryAlarmCodes(ip(), port(), a, 300)) << "21 bytes do not fit";
    dev.onAny(FakeDevice::Silent());
    EXPECT_FALSE(QueryAlarmCodes(ip(), port(), a, 100));
}
