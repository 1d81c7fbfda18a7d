#include "core/MultiDatagram.h"

#include "support/FakeDevice.h"

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

using Step = MultiDatagramJoin::Step;

const MultiDatagramLayout kFourOutput{};
const MultiDatagramLayout kTuner{.flagOffset = 7, .countOffset = 11, .payloadOffset = 12, .headKept = 9};

// A datagram of the layout: head bytes 0xA0.., flag, count, then n payload bytes of value fill.
Bytes Datagram(const MultiDatagramLayout& layout, int count, std::size_t n, std::uint8_t fill)
{
    Bytes d(layout.payloadOffset, 0);
    for (std::size_t i = 0; i < layout.payloadOffset; ++i)
        d[i] = static_cast<std::uint8_t>(0xA0 + i);
    d[layout.flagOffset] = 1;
    d[layout.countOffset] = static_cast<std::uint8_t>(count);
    d.insert(d.end(), n, fill);
    return d;
}

}  // namespace

TEST(MultiDatagramJoin, JoinsTheHeadAndEachPayloadForEveryLayout)
{
    for (const MultiDatagramLayout& layout : {kFourOutput, kTuner}) {
        MultiDatagramJoin join(layout, 65536);
        EXPECT_EQ(join.Offer(Datagram(layout, 3, 1000, 1)), Step::NeedMore);
        EXPECT_EQ(join.Offer(Datagram(layout, 3, 1000, 2)), Step::NeedMore);
        EXPECT_EQ(join.Offer(Datagram(layout, 3, 10, 3)), Step::Complete);
        const Bytes& j = join.Joined();
        ASSERT_EQ(j.size(), layout.headKept + 2010) << "the last datagram adds only what it carries";
        EXPECT_EQ(j[0], 0xA0);
        EXPECT_EQ(j[layout.headKept - 1], 0xA0 + layout.headKept - 1);
        EXPECT_EQ(j[layout.headKept], 1);
        EXPECT_EQ(j[layout.headKept + 1000], 2);
        EXPECT_EQ(j.back(), 3);
    }
}

TEST(MultiDatagramJoin, ADatagramWithoutTheFlagIsTheWholeReply)
{
    MultiDatagramJoin join(kFourOutput, 100);
    const Bytes whole = {0x47, 0x47, 0x03, 0x01, 0, 0, 0, 2, 9, 9};
    EXPECT_EQ(join.Offer(whole), Step::Complete);
    EXPECT_EQ(join.Joined(), whole);
}

TEST(MultiDatagramJoin, RefusesWhatWouldOverrunOrIsMalformed)
{
    struct Case {
        const char* what;
        std::vector<Bytes> datagrams;
        std::size_t capacity;
    };
    Bytes tooLong = Datagram(kFourOutput, 2, 1000, 2);
    tooLong.resize(1025, 0);
    const Case cases[] = {
        {"payloads beyond the capacity", {Datagram(kFourOutput, 3, 1000, 1), Datagram(kFourOutput, 3, 1000, 2)}, 1500},
        {"a count of 0", {Datagram(kFourOutput, 0, 10, 1)}, 65536},
        {"a later datagram beyond 1024 bytes", {Datagram(kFourOutput, 2, 1000, 1), tooLong}, 65536},
        {"a later datagram without payload", {Datagram(kFourOutput, 2, 1000, 1), Bytes(11, 0)}, 65536},
        {"a single datagram beyond the capacity", {Bytes(20, 0)}, 10},
    };
    for (const Case& c : cases) {
        MultiDatagramJoin join(kFourOutput, c.capacity);
        Step last = Step::NeedMore;
        for (const Bytes& d : c.datagrams)
            last = join.Offer(d);
        EXPECT_EQ(last, Step::Refused) << c.what;
        EXPECT_LE(join.Joined().size(), c.capacity) << c.what;
    }
}

TEST(ReadMultiDatagram, GathersTheDatagramsAndTellsAnIncompleteReply)
{
    FakeDevice dev;
    const Bytes request = {0x47, 0x47, 0x03, 0x01};
    dev.onPrefix(request, FakeDevice::Sequence({{Datagram(kFourOutput, 2, 1000, 1), {}, {}}, {Datagram(kFourOutput, 2, 5, 2), {}, {}}}));
    auto reply = ReadMultiDatagram(dev.ip(), dev.port(), request, kFourOutput, 65536, 2000);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->complete);
    EXPECT_EQ(reply->bytes.size(), 8u + 1005u);

    // The second datagram never comes: what came is kept, marked incomplete.
    dev.clearRules();
    dev.onPrefix(request, FakeDevice::Sequence({{Datagram(kFourOutput, 2, 1000, 1), {}, {}}}));
    reply = ReadMultiDatagram(dev.ip(), dev.port(), request, kFourOutput, 65536, 100);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->complete);
    EXPECT_EQ(reply->bytes.size(), 1008u);

    dev.clearRules();
    dev.silentTo(request);
    EXPECT_FALSE(ReadMultiDatagram(dev.ip(), dev.port(), request, kFourOutput, 65536, 50));
}
