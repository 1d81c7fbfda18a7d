/*
 * Checks the identity query, a two-byte command 47 0F answered by the same two bytes and a 28-byte
 * block. FakeDevice plays the unit, and the getters each send a request of their own and pick the
 * type, version or status out of the reply. The cases cover whole, cut, foreign and absent
 * replies, because the functions differ in how they report missing data. DecodeIdentityReply is
 * also checked alone, without a socket.
 */
#include "core/DeviceIdentity.h"

#include "support/DeviceTest.h"
#include "support/TestWaits.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;

namespace {

// 47 0F followed by the encoded identity block.
Bytes IdentityReply(const DeviceIdentity& id)
{
    Bytes out = B({0x47, 0x0F});
    u8 block[DeviceIdentity::kSize];
    id.Encode(block);
    out.insert(out.end(), block, block + DeviceIdentity::kSize);
    return out;
}

DeviceIdentity Identity(std::uint32_t status, std::uint16_t type, std::uint16_t version, u8 a, u8 b)
{
    DeviceIdentity id;
    id.statusWord = status;
    id.typeCode = type;
    id.version = version;
    id.stateA = a;
    id.stateB = b;
    return id;
}

// The silent unit's test sets the real wait, which it measures.
class DeviceIdentityTest : public DeviceTest {
    // Held as a member, so the wait applies from the fixture's construction until the end of each
    // test.
    IdentityWaitScope wait_{kAnsweredWaitMs};
};

}  // namespace

TEST_F(DeviceIdentityTest, TypeAndVersionAreReadLeastSignificantByteFirst)
{
    // Block offset 4: type 4A 00; offset 6: version 00 01.
    Bytes reply = B({0x47, 0x0F, 0, 0, 0, 0, 0x4A, 0x00, 0x00, 0x01});
    // Pads the reply to its whole length, so that only the type and version bytes carry data.
    reply.resize(2 + DeviceIdentity::kSize, 0);
    dev.onPrefix(B({0x47, 0x0F}), FakeDevice::Fixed(reply));
    EXPECT_EQ(GetDeviceType(ip(), port()), 0x4A);
    // The bytes 00 01 read as 0 + 1 * 256 = 0x0100.
    EXPECT_EQ(GetDeviceVersion(ip(), port()), 0x0100);
    const auto got = dev.received();
    // Nothing is cached between the two getters: each one sends its own request.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].bytes, B({0x47, 0x0F})) << "the two-byte common frame, no type byte";
}

TEST_F(DeviceIdentityTest, StatusBitsFollowStatusWordAndStateBytes)
{
    struct Case { std::uint32_t status; u8 a; u8 b; int bits; };
    // Bit 0 is set by a nonzero status word, whichever of its bytes is nonzero, bit 1 by a state A
    // above 1 and bit 2 by a state B above 1. So status 7 with states 2 and 0 gives 1 + 2 = 3.
    const Case cases[] = {
        {0, 1, 1, 0}, {0, 0, 0, 0}, {7, 2, 0, 3}, {1, 0, 0, 1},
        {0, 0, 5, 4}, {0, 0xFF, 1, 2}, {0x01000000, 3, 3, 7},
    };
    for (const auto& c : cases) {
        dev.onAny(FakeDevice::Fixed(IdentityReply(Identity(c.status, 0x90, 1, c.a, c.b))));
        EXPECT_EQ(GetDeviceStatusBits(ip(), port()), c.bits)
            << "status " << c.status << " states " << int(c.a) << "," << int(c.b);
    }
}

TEST_F(DeviceIdentityTest, StatusBitsComeOnlyFromAReplyCarryingBothStates)
{
    const Bytes full = IdentityReply(Identity(1, 0x90, 1, 0, 0));
    struct Case { const char* what; Bytes reply; std::optional<int> bits; };
    // State B is byte 27 of the reply, counted from 0. A reply of 28 bytes is therefore enough,
    // and one of 27 gives no status at all, although its status word arrived.
    const std::vector<Case> cases = {
        {"full reply", full, 1},
        {"through state B", Bytes(full.begin(), full.begin() + 28), 1},
        {"without state B", Bytes(full.begin(), full.begin() + 27), std::nullopt},
        {"echo only", B({0x47, 0x0F}), std::nullopt},
        {"other header", B({0x47, 0x0E, 1, 0, 0, 0, 0x90, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0}),
         std::nullopt},
    };
    for (const auto& c : cases) {
        dev.onAny(FakeDevice::Fixed(c.reply));
        EXPECT_EQ(std::optional<int>(GetDeviceStatusBits(ip(), port())), c.bits) << c.what;
    }
}

TEST_F(DeviceIdentityTest, GetDeviceInfoJudgesTheHeaderAndZeroFillsTheBlock)
{
    Bytes full = IdentityReply(Identity(1, 0x4A, 0x0100, 2, 3));
    // The block starts behind the two echoed bytes, so this is block offset 8.
    full[2 + 8] = 0x11;  // an uninterpreted byte arrives as it was sent
    struct Case { const char* what; Bytes reply; int result; Bytes block; };
    Bytes fullBlock(full.begin() + 2, full.end());
    // The result is the number of bytes received, even when the header is wrong, so it does not
    // tell whether the block is valid. The block is filled only behind a matching header: the
    // 8-byte reply supplies 6 bytes, and the other 22 become 0.
    const std::vector<Case> cases = {
        {"full reply", full, 30, fullBlock},
        {"other header", B({0x47, 0x0E, 1, 2, 3, 4, 0x4A}), 7, Bytes(28, 0)},
        {"short reply", B({0x47, 0x0F, 9, 0, 0, 0, 0x4A, 0x00}), 8,
         [] { Bytes b = B({9, 0, 0, 0, 0x4A, 0}); b.resize(28, 0); return b; }()},
        {"echo only", B({0x47, 0x0F}), 2, Bytes(28, 0)},
        {"one byte", B({0x47}), 1, Bytes(28, 0)},
    };
    for (const auto& c : cases) {
        dev.onAny(FakeDevice::Fixed(c.reply));
        u8 block[DeviceIdentity::kSize];
        // The filler shows that the zeros expected later are written by the call.
        std::memset(block, 0xEE, sizeof block);
        EXPECT_EQ(GetDeviceInfo(ip(), port(), block), c.result) << c.what;
        EXPECT_EQ(Bytes(block, block + sizeof block), c.block) << c.what;
    }
    // This reply ends right behind the type code, so the type is known while the version has to be
    // reported as missing, not as 0.
    dev.onAny(FakeDevice::Fixed(B({0x47, 0x0F, 9, 0, 0, 0, 0x4A, 0x00})));
    EXPECT_EQ(GetDeviceType(ip(), port()), 0x4A);
    EXPECT_EQ(GetDeviceVersion(ip(), port()), std::nullopt) << "the version was not carried";
}

TEST_F(DeviceIdentityTest, SilentUnitReadsZeroAndEveryCallAsksOnce)
{
    u8 block[DeviceIdentity::kSize];
    std::memset(block, 0xEE, sizeof block);
    // Replaces the fixture's wait until this test ends, because the time measured below depends on
    // it.
    IdentityWaitScope realWait(kIdentityTimeoutMs);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GetDeviceInfo(ip(), port(), block), 0);
    EXPECT_EQ(Bytes(block, block + sizeof block), Bytes(28, 0));
    // A silent unit gives type 0, whereas version and status come back empty.
    EXPECT_EQ(GetDeviceType(ip(), port()), 0);
    EXPECT_EQ(GetDeviceVersion(ip(), port()), std::nullopt) << "no answer is no version";
    EXPECT_FALSE(std::optional<int>(GetDeviceStatusBits(ip(), port()))) << "no answer is no status";
    const auto waited = std::chrono::steady_clock::now() - start;
    // Four calls in a row wait about 800 ms together; the lower limit allows each of them to end
    // 10 ms early.
    EXPECT_GE(waited, 4 * 190ms) << "each call waits its 200 ms";
    EXPECT_LT(waited, 4 * 200ms + 2s) << "no call waits far beyond its 200 ms";
    EXPECT_EQ(dev.receivedCount(), 4u);
}

TEST_F(DeviceIdentityTest, QueryDeviceTypeTakesOnlyAnIdentityReply)
{
    int type = 0;
    dev.onAny(FakeDevice::Fixed(IdentityReply(Identity(0, 0x4A, 0x0100, 0, 0))));
    EXPECT_TRUE(QueryDeviceTypeOfIp(ip(), port(), type, kAnsweredWaitMs));
    EXPECT_EQ(type, 0x4A);
    // The numeric form takes the address in network byte order, as inet_addr delivers it, and must
    // agree with the text form.
    EXPECT_TRUE(QueryDeviceType(inet_addr(ip().c_str()), port(), type, kAnsweredWaitMs));
    EXPECT_EQ(type, 0x4A);

    struct Case { const char* what; FakeDevice::Responder answer; };
    // The answer from the other host is a valid identity reply, so only its sender can be the
    // reason for refusing it.
    const std::vector<Case> cases = {
        {"other header", FakeDevice::Fixed(B({0x47, 0x0E, 0, 0, 0, 0, 0x4A, 0}))},
        {"empty datagram", FakeDevice::Fixed({})},
        {"no reply", FakeDevice::Silent()},
        {"another host answers", FakeDevice::FromOther("127.0.0.2", IdentityReply(Identity(0, 0x4A, 0, 0, 0)))},
    };
    for (const auto& c : cases) {
        dev.onAny(c.answer);
        // Starting from 0 proves that a failed query itself stores -1.
        type = 0;
        const auto start = std::chrono::steady_clock::now();
        // No wait is passed here, so the default one applies, and the time check below keeps it
        // under 900 ms.
        EXPECT_FALSE(QueryDeviceTypeOfIp(ip(), port(), type)) << c.what;
        EXPECT_EQ(type, -1) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms) << c.what;
    }
}

TEST(OpenRawUdpSocket, FillsThePeerAndGivesAUsableSocket)
{
    FakeDevice dev;
    sockaddr_in peer{};
    // The caller owns the returned descriptor and has to close it; the peer is filled in for use
    // with sendto.
    const int fd = OpenRawUdpSocket(inet_addr(dev.ip().c_str()), dev.port(), peer);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(peer.sin_family, AF_INET);
    EXPECT_EQ(ntohs(peer.sin_port), dev.port());
    EXPECT_EQ(peer.sin_addr.s_addr, inet_addr(dev.ip().c_str()));
    const u8 req[2] = {0x47, 0x0F};
    EXPECT_EQ(sendto(fd, req, 2, 0, reinterpret_cast<sockaddr*>(&peer), sizeof peer), 2);
    EXPECT_TRUE(dev.waitForRequests(1, 1000ms));
    close(fd);

    // Ports outside the 16-bit range are refused; stored in the 16-bit port field, 65536 would
    // turn into 0.
    EXPECT_EQ(OpenRawUdpSocket(inet_addr("127.0.0.1"), 65536, peer), -1);
    EXPECT_EQ(OpenRawUdpSocket(inet_addr("127.0.0.1"), -1, peer), -1);
}

TEST(DecodeIdentityReply, TakesOnlyAnEchoAndZeroFillsAShortBlock)
{
    EXPECT_FALSE(DecodeIdentityReply({})) << "no reply";
    EXPECT_FALSE(DecodeIdentityReply(B({0x47}))) << "half an echo";
    EXPECT_FALSE(DecodeIdentityReply(B({0x47, 0x0E, 1, 0, 0, 0, 0x4A})))
        << "another command's echo";

    const Bytes full = IdentityReply(Identity(1, 0x4A, 0x100, 2, 0));
    const auto id = DecodeIdentityReply(full);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->typeCode, 0x4A);
    EXPECT_EQ(id->version, 0x100);
    // The nonzero status word gives 1 and state A of 2 gives 2, while state B of 0 adds nothing.
    EXPECT_EQ(id->StatusBits(), 3u);

    // Cut inside the type code: its high byte and everything behind read 0.
    const auto cut = DecodeIdentityReply(Bytes(full.begin(), full.begin() + 7));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->typeCode, 0x4A);
    EXPECT_EQ(cut->version, 0);
    EXPECT_EQ(cut->stateA, 0);
}
