/*
 * Checks the UDP layer that carries commands to a device, from the socket and its timeout up to
 * helpers that read or write single values. A request goes out as one datagram, and a reply counts
 * only if it comes from the device's own address and port; the echo helpers further demand that it
 * begins with the request header. FakeDevice answers with scripted replies, and its log shows what
 * was really sent. The helpers differ in what they return and in what they do to the output on a
 * short reply, so most tests pin down just that. The last two tests run the pure helpers without a
 * network.
 */
#include "core/DeviceLink.h"

#include "support/DeviceTest.h"
#include "support/SelectionDouble.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;

namespace {

class DeviceLinkTest : public DeviceTest {};

int ReadSocketTimeoutMs(int fd)
{
    timeval tv{};
    socklen_t len = sizeof tv;
    getsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, &len);
    // The kernel splits the timeout into seconds and microseconds: 250 ms come back as 0 s and
    // 250000 us.
    return static_cast<int>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
}

}  // namespace

TEST(CUdpSocket, TimeoutClampingAsTheSocketSeesIt)
{
    struct Case { int asked; int applied; };
    // Values from 1 to 600000 ms are taken as asked. Zero, negative and larger ones become 60000,
    // so a socket timeout of 0, which would mean waiting forever, is not set.
    const Case cases[] = {{0, 60000}, {-1, 60000}, {600001, 60000}, {600000, 600000}, {250, 250}, {1, 1}};
    for (const auto& c : cases) {
        CUdpSocket s;
        ASSERT_TRUE(s.Open("127.0.0.1", 9));
        EXPECT_EQ(ReadSocketTimeoutMs(s.Handle()), 500) << "open default";
        s.SetTimeout(c.asked);
        // The kernel keeps the timeout in clock ticks: allow one tick of rounding.
        EXPECT_NEAR(ReadSocketTimeoutMs(s.Handle()), c.applied, 10) << "asked " << c.asked;
        // The stored value is exact, unlike the one read back from the kernel.
        EXPECT_EQ(s.TimeoutMs(), c.applied);
    }
}

TEST(CUdpSocket, CloseIsIdempotentAndBadPortsDoNotOpen)
{
    CUdpSocket s;
    // Close returns 0 only when there was an open socket, so closing twice does no harm and can be
    // told apart.
    EXPECT_EQ(s.Close(), -1);
    ASSERT_TRUE(s.Open("127.0.0.1", 1));
    EXPECT_EQ(s.Close(), 0);
    EXPECT_EQ(s.Close(), -1);
    EXPECT_FALSE(s.Open("127.0.0.1", 65536));
    EXPECT_FALSE(s.Open("127.0.0.1", -1));
}

TEST_F(DeviceLinkTest, ShortTimeoutIsWaitedOnceAndGivesMinusOne)
{
    // One buffer serves for the request and the reply: its size limits the reply, and the separate
    // length 3 says how much is sent.
    u8 buf[16] = {0x47, 0x40, 0x01};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(UdpRequest(ip(), port(), buf, sizeof buf, 3, 120), -1);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower limit allows the timer to end a little early. The upper one would catch a fallback
    // to the 60 s wait.
    EXPECT_GE(waited, 110ms);
    EXPECT_LT(waited, 1000ms);
    EXPECT_EQ(dev.receivedCount(), 1u) << "exactly one datagram, no retry";
}

TEST_F(DeviceLinkTest, UdpRequestReplacesTheRequestInPlace)
{
    dev.onAny(FakeDevice::Echo(B({0xAA, 0xBB})));
    u8 buf[8] = {0x47, 0x40, 0x01, 0, 0, 0, 0, 0};
    // The echo repeats the 3 request bytes and adds 2, so the length returned is 5 and the data
    // begins at index 3.
    EXPECT_EQ(UdpRequest(ip(), port(), buf, sizeof buf, 3, 300), 5);
    EXPECT_EQ(buf[3], 0xAA);
    EXPECT_EQ(buf[4], 0xBB);
    ASSERT_EQ(dev.received().size(), 1u);
    EXPECT_EQ(dev.received()[0].bytes, B({0x47, 0x40, 0x01}));
}

TEST_F(DeviceLinkTest, ReplyLongerThanTheBufferCountsAsNoReply)
{
    // Nine bytes do not fit the buffer of eight. The reply is dropped as a whole, because a
    // truncated one could pass for complete.
    dev.onAny(FakeDevice::Fixed(Bytes(9, 0x47)));
    u8 buf[8] = {0x47, 0x40, 0x01};
    EXPECT_EQ(UdpRequest(ip(), port(), buf, sizeof buf, 3, 300), -1);

    // SendWithEcho's buffer is the request plus 10 bytes.
    dev.onAny(FakeDevice::Echo(Bytes(11, 0)));
    const u8 head[3] = {0x47, 0x40, 0x02};
    EXPECT_FALSE(SendWithEcho(ip(), port(), head, 3, nullptr, 0));
    dev.onAny(FakeDevice::Echo(Bytes(10, 0)));
    EXPECT_TRUE(SendWithEcho(ip(), port(), head, 3, nullptr, 0));
}

TEST_F(DeviceLinkTest, ReplyFromAnotherHostIsNotTakenForTheDevice)
{
    const u8 head[3] = {0x47, 0x40, 0x01};
    u8 reply[64] = {};
    // Only a foreign answer: the helper waits out its timeout.
    dev.onAny(FakeDevice::FromOther("127.0.0.2", B({0x47, 0x40, 0x01, 9})));
    EXPECT_FALSE(UdpRequestEcho(ip(), port(), head, 3, reply, sizeof reply, 150));

    // A foreign answer first, the device's own a little later: the device's counts.
    dev.onAny(FakeDevice::Sequence({{B({0x47, 0x40, 0x01, 1}), 0ms, "127.0.0.2"},
                                    {B({0x47, 0x40, 0x01, 2}), 30ms, {}}}));
    // The foreign datagram must neither end the wait nor fail the call, so the device's answer 30
    // ms later is still received.
    EXPECT_TRUE(UdpRequestEcho(ip(), port(), head, 3, reply, sizeof reply, 1000));
    // The fourth byte tells the two answers apart: 1 is the foreign one, 2 the device's.
    EXPECT_EQ(reply[3], 2);
}

TEST_F(DeviceLinkTest, ReplyFromAnotherPortOfTheDevicesHostIsNotTaken)
{
    const u8 head[3] = {0x47, 0x40, 0x01};
    u8 reply[64] = {};
    // The address and the header both match here, so only the source port can give the sender
    // away.
    dev.onAny(FakeDevice::FromOtherPort(B({0x47, 0x40, 0x01, 9})));
    EXPECT_FALSE(UdpRequestEcho(ip(), port(), head, 3, reply, sizeof reply, 150));

    // Another port of the address answers first, the device a little later:
    // the device's answer counts.
    dev.onAny(FakeDevice::Sequence({{B({0x47, 0x40, 0x01, 1}), 0ms, {}, true},
                                    {B({0x47, 0x40, 0x01, 2}), 30ms, {}}}));
    EXPECT_TRUE(UdpRequestEcho(ip(), port(), head, 3, reply, sizeof reply, 1000));
    EXPECT_EQ(reply[3], 2);
}

TEST_F(DeviceLinkTest, EchoHelpersJudgeTheHeaderAlike)
{
    const u8 head[4] = {0x47, 0x4A, 0x10, 0x01};
    struct Case { const char* what; Bytes reply; bool ok; };
    // Data behind the header is allowed but not required; a missing or different header byte makes
    // the reply invalid for each helper called below.
    const std::vector<Case> cases = {
        {"exactly the header", B({0x47, 0x4A, 0x10, 0x01}), true},
        {"header and data", B({0x47, 0x4A, 0x10, 0x01, 5, 6}), true},
        {"one byte short", B({0x47, 0x4A, 0x10}), false},
        {"other header", B({0x47, 0x4A, 0x11, 0x01, 5}), false},
    };
    for (const auto& c : cases) {
        dev.onAny(FakeDevice::Fixed(c.reply));
        u8 reply[64];
        EXPECT_EQ(UdpRequestEcho(ip(), port(), head, 4, reply, sizeof reply, 300), c.ok) << c.what;
        EXPECT_EQ(SendWithEcho(ip(), port(), head, 4, nullptr, 0), c.ok) << c.what;
        EXPECT_EQ(SendWithEchoReply(ip(), port(), head, 4, nullptr, 0, reply, sizeof reply, 300), c.ok) << c.what;
        // The last argument is the four-byte value to send, and the header array simply serves
        // again. A reply with the bare header is accepted, so the value need not be echoed.
        EXPECT_EQ(UdpSetDwordCheck(ip(), port(), head, 4, head), c.ok) << c.what;
        // Filled anew for each case, so that a failed query can be seen to leave it alone.
        u8 out[2] = {0xEE, 0xEE};
        EXPECT_EQ(QueryDevice(ip(), port(), head, 4, out, 2, 300), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(out[0], 0xEE) << "failure leaves the output untouched: " << c.what;
        }
    }
}

TEST_F(DeviceLinkTest, QueryDeviceCopiesOnlyWhatTheReplyCarried)
{
    const u8 head[3] = {0x47, 0x4A, 0x10};
    u8 out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    dev.onAny(FakeDevice::Echo());
    ASSERT_TRUE(QueryDevice(ip(), port(), head, 3, out, 4, 300));
    // A bare echo is a success without data, so the whole output is set to 0. The caller cannot
    // tell this from zeros the device sent.
    EXPECT_EQ(Bytes(out, out + 4), B({0, 0, 0, 0}));
    dev.onAny(FakeDevice::Echo(B({1, 2})));
    ASSERT_TRUE(QueryDevice(ip(), port(), head, 3, out, 4, 300));
    EXPECT_EQ(Bytes(out, out + 4), B({1, 2, 0, 0}));
}

TEST_F(DeviceLinkTest, UdpRequestDataNeedsTheWholePayload)
{
    const u8 req[3] = {0x47, 0x4A, 0x20};
    u8 out[3] = {0xEE, 0xEE, 0xEE};
    dev.onAny(FakeDevice::Echo(B({1, 2})));
    // Two of three bytes are not enough: the result is 0 and nothing is copied, unlike
    // QueryDevice, which fills the rest with zeros.
    EXPECT_EQ(UdpRequestData(ip(), port(), req, 3, out, 3, 300), 0);
    EXPECT_EQ(out[0], 0xEE);
    dev.onAny(FakeDevice::Echo(B({1, 2, 3, 4})));
    // A longer payload is accepted; the result is the count asked for, and the fourth byte is
    // ignored.
    EXPECT_EQ(UdpRequestData(ip(), port(), req, 3, out, 3, 300), 3);
    EXPECT_EQ(Bytes(out, out + 3), B({1, 2, 3}));
}

TEST_F(DeviceLinkTest, CmdGetCopiesFromBehindTheRequestAndZeroFillsTheRest)
{
    u8 out[6];
    std::memset(out, 0xEE, sizeof out);
    // No reply has been set up yet, so the device stays silent. The result is -1, but the output
    // is cleared all the same.
    EXPECT_EQ(CmdGet3(ip(), port(), 0x47, 0x40, 0x05, out, 6), -1);
    EXPECT_EQ(Bytes(out, out + 6), Bytes(6, 0)) << "nothing came: zeros";

    dev.onAny(FakeDevice::Echo(B({7, 8})));
    std::memset(out, 0xEE, sizeof out);
    // The result is the length of the whole reply, 3 echoed bytes and 2 of data, not the number of
    // bytes copied.
    EXPECT_EQ(CmdGet3(ip(), port(), 0x47, 0x40, 0x05, out, 6), 5);
    EXPECT_EQ(Bytes(out, out + 6), B({7, 8, 0, 0, 0, 0}));

    std::memset(out, 0xEE, sizeof out);
    // With a four-byte command the data starts one place later, so the same payload gives 4 + 2 =
    // 6.
    EXPECT_EQ(CmdGet4(ip(), port(), 0x47, 0x40, 0x05, 0x02, out, 3), 6);
    EXPECT_EQ(Bytes(out, out + 3), B({7, 8, 0}));

    u8 byte = 0xEE;
    CmdGetByte3(ip(), port(), 0x47, 0x40, 0x05, &byte);
    EXPECT_EQ(byte, 7);
}

TEST_F(DeviceLinkTest, ValueReadersNeedTheWholeValue)
{
    const u8 req5[5] = {0x47, 0x4A, 0x30, 0x01, 0x02};
    const u8 req3[3] = {0x47, 0x4A, 0x30};
    // UdpGetInt: the value stands 4 bytes behind the echo, least significant first.
    dev.onAny(FakeDevice::Echo(B({0, 0, 0, 0, 0x78, 0x56, 0x34, 0x12})));
    EXPECT_EQ(UdpGetInt(ip(), port(), req5, 5), 0x12345678);
    // Only three of the four value bytes arrived. The result is 0 rather than a partial number, so
    // a 0 may also mean that no value came.
    dev.onAny(FakeDevice::Echo(B({0, 0, 0, 0, 0x78, 0x56, 0x34})));
    EXPECT_EQ(UdpGetInt(ip(), port(), req5, 5), 0) << "reply too short for the value";

    dev.onAny(FakeDevice::Echo(B({0x12, 0x34})));
    // Words travel with the most significant byte first, the opposite of the integers above.
    EXPECT_EQ(UdpGetWord(ip(), port(), req3, 3), 0x1234);
    dev.onAny(FakeDevice::Echo(B({0x12})));
    EXPECT_EQ(UdpGetWord(ip(), port(), req3, 3), 0x1200) << "a one-byte payload reads as UdpRequestCopyAt reads it";
    dev.onAny(FakeDevice::Echo());
    EXPECT_EQ(UdpGetWord(ip(), port(), req3, 3), 0) << "nothing behind the echo";

    u8 dword[4] = {9, 9, 9, 9};
    dev.onAny(FakeDevice::Echo(B({1, 2, 3, 4})));
    EXPECT_TRUE(UdpGetDword(ip(), port(), req3, 3, dword));
    EXPECT_EQ(Bytes(dword, dword + 4), B({1, 2, 3, 4})) << "copied as they are";
    dev.onAny(FakeDevice::Echo(B({1, 2, 3})));
    // One byte short, the output is cleared and not left at the values of the earlier success.
    EXPECT_FALSE(UdpGetDword(ip(), port(), req3, 3, dword));
    EXPECT_EQ(Bytes(dword, dword + 4), B({0, 0, 0, 0}));

    u8 out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    dev.onAny(FakeDevice::Echo(B({5})));
    // The arguments behind the request give its length, the offset to copy from and the room in
    // the output. One byte lies at offset 3, so the result is 1 and the other three places become
    // 0.
    EXPECT_EQ(UdpRequestCopyAt(ip(), port(), req3, 3, 3, 4, out), 1);
    EXPECT_EQ(Bytes(out, out + 4), B({5, 0, 0, 0}));
    dev.onAny(FakeDevice::Echo());
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(UdpRequestCopyAt(ip(), port(), req3, 3, 3, 4, out), 0);
    // With nothing at the offset the output is not even cleared, so the caller has to look at the
    // result before using it.
    EXPECT_EQ(out[0], 0xEE);
}

TEST_F(DeviceLinkTest, FlagTravelsInverted)
{
    const u8 req[3] = {0x47, 0x4A, 0x40};
    struct Case { Bytes payload; int flag; };
    // A payload byte of 0 means set. An empty payload reads as 0, not as an inverted zero, so a
    // missing flag does not appear as set.
    const std::vector<Case> cases = {{B({0}), 1}, {B({1}), 0}, {B({}), 0}};
    for (const auto& c : cases) {
        dev.onAny(FakeDevice::Echo(c.payload));
        EXPECT_EQ(UdpGetFlag(ip(), port(), req, 3), c.flag);
    }
    dev.onAny(FakeDevice::Echo());
    // Drops the requests of the read loop, so that the log holds just the three writes.
    dev.clearReceived();
    UdpSetFlag(ip(), port(), req, 3, 1);
    UdpSetFlag(ip(), port(), req, 3, 0);
    // Only the value 1 is sent as 0; a 7 goes out as 1, like a cleared flag.
    UdpSetFlag(ip(), port(), req, 3, 7);
    const auto got = dev.received();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].bytes.back(), 0);
    EXPECT_EQ(got[1].bytes.back(), 1);
    EXPECT_EQ(got[2].bytes.back(), 1);
}

TEST_F(DeviceLinkTest, WritersPutValuesOnTheWireInTheirByteOrder)
{
    const u8 head[3] = {0x47, 0x4A, 0x41};
    const u8 data[2] = {0xD1, 0xD2};
    dev.onAny(FakeDevice::Echo());
    // UdpSetInt sends the least significant byte first and UdpSetWord the most significant. Each
    // result is the length of the echoed reply, here 3 + 4 = 7.
    EXPECT_EQ(UdpSetInt(ip(), port(), head, 3, 0x01020304), 7);
    EXPECT_EQ(UdpSetWord(ip(), port(), head, 3, 0x0A0B), 5);
    EXPECT_EQ(UdpRequestJoin(ip(), port(), head, 3, data, 2, 300), 5);
    EXPECT_EQ(CmdSet3(ip(), port(), 0x47, 0x4A, 0x41, data, 2), 5);
    EXPECT_EQ(CmdSet4(ip(), port(), 0x47, 0x4A, 0x41, 0x03, data, 2), 6);
    const auto got = dev.received();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].bytes, B({0x47, 0x4A, 0x41, 0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(got[1].bytes, B({0x47, 0x4A, 0x41, 0x0A, 0x0B}));
    EXPECT_EQ(got[2].bytes, B({0x47, 0x4A, 0x41, 0xD1, 0xD2}));
    EXPECT_EQ(got[3].bytes, B({0x47, 0x4A, 0x41, 0xD1, 0xD2}));
    EXPECT_EQ(got[4].bytes, B({0x47, 0x4A, 0x41, 0x03, 0xD1, 0xD2}));
}

TEST_F(DeviceLinkTest, RequestsThatDoNotFitTheirBufferAreNotSent)
{
    const u8 head[3] = {0x47, 0x4A, 0x41};
    const Bytes big(4000, 0x55);
    // The joined request of 4003 bytes is refused before anything is sent, as the empty log at the
    // end confirms.
    EXPECT_EQ(UdpRequestJoin(ip(), port(), head, 3, big.data(), static_cast<int>(big.size()), 300), -1);
    u8 buf[4] = {0x47, 0x40, 0x01, 0x02};
    // The buffer is declared as 2 bytes but 4 are to be sent, so the call fails instead of reading
    // past the declared size.
    EXPECT_EQ(UdpRequest(ip(), port(), buf, 2, 4, 300), -1);
    EXPECT_EQ(dev.receivedCount(), 0u);
}

TEST_F(DeviceLinkTest, SelectedPortHelpersGoToTheSelectedUnitOnly)
{
    // Two devices are needed: the calls below name the address and port of dev, while the
    // selection points to the other one, so the log shows which of them decided.
    FakeDevice other;
    other.onAny(FakeDevice::Echo());
    dev.onAny(FakeDevice::Echo());
    SelectionDouble selection;
    const u8 head[3] = {0x47, 0x4A, 0x50};

    struct Case { const char* what; std::function<void()> select; bool sent; };
    // Only a unit with a nonzero port is a valid target. In the other cases the call must fail
    // without sending and must not fall back to the port it was given.
    const std::vector<Case> cases = {
        {"nothing selected", [&] { selection.clear(); }, false},
        {"frequency point", [&] { selection.selectFreqPoint(); }, false},
        {"unit on port 0", [&] { selection.selectUnit(0x4A, "127.0.0.1", 0); }, false},
        {"unit", [&] { selection.selectUnit(0x4A, other.ip(), other.port()); }, true},
    };
    for (const auto& c : cases) {
        c.select();
        other.clearReceived();
        dev.clearReceived();
        EXPECT_EQ(SendWithEchoDefPort(ip(), head, 3, nullptr, 0), c.sent) << c.what;
        // The port argument of CmdSetByte3 is not used.
        EXPECT_EQ(CmdSetByte3(ip(), port(), 0x47, 0x4A, 0x50, 9), c.sent ? 4 : -1) << c.what;
        // Both helpers send once, so a valid selection leaves two datagrams at the selected unit.
        EXPECT_EQ(other.receivedCount(), c.sent ? 2u : 0u) << c.what;
        EXPECT_EQ(dev.receivedCount(), 0u) << c.what;
    }
}

TEST_F(DeviceLinkTest, ConcurrentCallersGetTheirOwnReplies)
{
    dev.onAny(FakeDevice::Echo(B({0x01})));
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                // Thread and round number make each request unique, so a reply that reached the
                // wrong caller would show up in bytes 2 and 3.
                u8 buf[8] = {0x47, 0x40, static_cast<u8>(t), static_cast<u8>(i)};
                // Five bytes are the echoed request of four and the one added byte. Four threads
                // with 20 rounds each must give 80 matches.
                if (UdpRequest(ip(), port(), buf, sizeof buf, 4, 1000) == 5 && buf[2] == t && buf[3] == i)
                    ++good;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(good, 80);
}

TEST(DeviceLinkHelpers, ReplyEvaluationBuildersAndNumbers)
{
    const u8 req[3] = {1, 2, 3};
    const u8 reply[5] = {1, 2, 3, 4, 5};
    EXPECT_TRUE(EchoMatches(reply, 5, req, 3));
    EXPECT_TRUE(EchoMatches(reply, 3, req, 3));
    EXPECT_FALSE(EchoMatches(reply, 2, req, 3));
    // A negative length, such as a failed receive gives, counts as no match.
    EXPECT_FALSE(EchoMatches(reply, -1, req, 3));
    EXPECT_EQ(PayloadAfter(reply, 5, 3), reply + 3);
    // With nothing behind the header the result is null, not a pointer to the end of the reply.
    EXPECT_EQ(PayloadAfter(reply, 3, 3), nullptr);

    u8 dst[8] = {};
    EXPECT_EQ(JoinBytes(dst, req, 3, reply + 3, 2), 5);
    EXPECT_EQ(Bytes(dst, dst + 5), B({1, 2, 3, 4, 5}));
    EXPECT_EQ(BuildCmd5(dst, 0x47, 0x4A, 0x10, 1, 2), 5);
    EXPECT_EQ(BuildCmd6(dst, 0x47, 0x4A, 0x10, 1, 2, 3), 6);
    EXPECT_EQ(Bytes(dst, dst + 6), B({0x47, 0x4A, 0x10, 1, 2, 3}));

    EXPECT_EQ(SwapDwordU(0x11223344u), 0x44332211u);
    // The swapped value has its top bit set, so the expected number goes through unsigned to reach
    // the negative result.
    EXPECT_EQ(SwapDword(0x000000FF), static_cast<std::int32_t>(0xFF000000u));
    EXPECT_EQ(SwapWord(0x1234), 0x3412);
    struct Round { double x; int expect; };
    // Negative values show the difference from usual rounding: -1.6 + 0.5 = -1.1 is cut to -1, not
    // rounded to -2.
    for (const auto& r : {Round{1.4, 1}, Round{1.5, 2}, Round{-0.4, 0}, Round{-1.6, -1}, Round{2.0, 2}})
        EXPECT_EQ(RoundToInt(r.x), r.expect) << r.x;  // adds 0.5, truncates toward zero
}

// The value decoders on their own, over replies to a 3-byte request.
TEST(ValueReplyDecoders, ReadOnlyWhatTheReplyCarries)
{
    struct Case {
        const char* what;
        Bytes reply;
        int word;
        int flag;
        int value;        // DecodeIntReply
        bool dwordOk;
    };
    // One zero byte is enough for a set flag, and four bytes for a dword. The integer lies 4 bytes
    // behind the echo and needs 8, so with 7 it stays 0 while the dword, made of the first four,
    // is still good.
    const std::vector<Case> cases = {
        {"no reply", {}, 0, 0, 0, false},
        {"echo only", B({0x47, 0x4A, 0x30}), 0, 0, 0, false},
        {"one byte", B({0x47, 0x4A, 0x30, 0x00}), 0, 1, 0, false},
        {"two bytes", B({0x47, 0x4A, 0x30, 0x12, 0x34}), 0x1234, 0, 0, false},
        {"four bytes", B({0x47, 0x4A, 0x30, 0x01, 0x02, 0x03, 0x04}), 0x0102, 0, 0, true},
        {"int one short", B({0x47, 0x4A, 0x30, 0, 0, 0, 0, 0x78, 0x56, 0x34}), 0, 1, 0, true},
        {"int whole", B({0x47, 0x4A, 0x30, 0, 0, 0, 0, 0x78, 0x56, 0x34, 0x12}), 0, 1, 0x12345678, true},
    };
    for (const auto& c : cases) {
        const ReplyBytes reply(c.reply);
        EXPECT_EQ(DecodeWordReply(reply, 3), c.word) << c.what;
        EXPECT_EQ(DecodeFlagReply(reply, 3), c.flag) << c.what;
        EXPECT_EQ(DecodeIntReply(reply, 3), c.value) << c.what;
        // Starting from nines shows that a failed decode clears the output itself.
        u8 dword[4] = {9, 9, 9, 9};
        EXPECT_EQ(DecodeDwordReply(reply, 3, dword), c.dwordOk) << c.what;
        if (!c.dwordOk) {
            EXPECT_EQ(Bytes(dword, dword + 4), B({0, 0, 0, 0})) << c.what;
        }
    }

    const Bytes header = B({0x47, 0x4A, 0x30});
    u8 out[3] = {0xEE, 0xEE, 0xEE};
    EXPECT_FALSE(DecodeQueryReply(ReplyBytes(B({0x47, 0x4A})), header, out, 3));
    EXPECT_EQ(out[0], 0xEE) << "untouched on a short echo";
    // Once the echo is whole, missing data is no failure: one byte is copied and the other two
    // become 0.
    EXPECT_TRUE(DecodeQueryReply(ReplyBytes(B({0x47, 0x4A, 0x30, 7})), header, out, 3));
    EXPECT_EQ(Bytes(out, out + 3), B({7, 0, 0}));
    // In contrast to the query decoder, this one wants the full count and gives an empty result
    // otherwise.
    EXPECT_FALSE(DecodeDataReply(ReplyBytes(B({0x47, 0x4A, 0x30, 7})), header, 2)) << "one byte short";
    const Bytes full = B({0x47, 0x4A, 0x30, 7, 8});
    const auto data = DecodeDataReply(ReplyBytes(full), header, 2);
    ASSERT_TRUE(data);
    EXPECT_EQ(Bytes(data->begin(), data->end()), B({7, 8}));
    // The length is right, so only the changed second header byte can cause the refusal.
    EXPECT_FALSE(DecodeDataReply(ReplyBytes(B({0x47, 0x4B, 0x30, 7, 8})), header, 2)) << "foreign header";
}
