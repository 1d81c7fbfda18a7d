#include "core/MultiDatagram.h"

#include "support/FakeDevice.h"

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

using Step = MultiDatagramJoin::Step;

const MultiDatagramLayout kFourOutput{};
const MultiDatagramLayout kTuner{.flagOffset = 7, .countOffset = 11, .payloadOffset = 12, .headKept = 9};

// Datagram number index (from 1) of count in the layout: head bytes 0xA0..
// with the flag, then 0x01, index, count and n payload bytes of value fill.
Bytes Datagram(const MultiDatagramLayout& layout, int index, int count, std::size_t n, std::uint8_t fill)
{
    Bytes d(layout.payloadOffset, 0);
    for (std::size_t i = 0; i < layout.payloadOffset; ++i)
        d[i] = static_cast<std::uint8_t>(0xA0 + i);
    d[layout.flagOffset] = 1;
    d[layout.countOffset - 2] = 0x01;
    d[layout.countOffset - 1] = static_cast<std::uint8_t>(index);
    d[layout.countOffset] = static_cast<std::uint8_t>(count);
    d.insert(d.end(), n, fill);
    return d;
}

}  // namespace

TEST(MultiDatagramJoin, JoinsTheHeadAndEachPayloadForEveryLayout)
{
    for (const MultiDatagramLayout& layout : {kFourOutput, kTuner}) {
        MultiDatagramJoin join(layout, 65536);
        EXPECT_EQ(join.Offer(Datagram(layout, 1, 3, 1000, 1)), Step::NeedMore);
        EXPECT_EQ(join.Offer(Datagram(layout, 2, 3, 1000, 2)), Step::NeedMore);
        EXPECT_EQ(join.Offer(Datagram(layout, 3, 3, 10, 3)), Step::Complete);
        const Bytes& j = join.Joined();
        ASSERT_EQ(j.size(), layout.headKept + 2010) << "the last datagram adds only what it carries";
        EXPECT_EQ(j[0], 0xA0);
        EXPECT_EQ(j[layout.headKept - 1], 0xA0 + layout.headKept - 1);
        EXPECT_EQ(j[layout.headKept], 1);
        EXPECT_EQ(j[layout.headKept + 1000], 2);
        EXPECT_EQ(j.back(), 3);
    }
}

// The wire repeats and reorders datagrams: each is placed by its number, a
// number that comes again is dropped, and only every number once completes.
TEST(MultiDatagramJoin, PlacesEachDatagramByItsNumberWhateverTheOrder)
{
    const auto d = [](const MultiDatagramLayout& layout, int index) {
        return Datagram(layout, index, 3, index == 3 ? 10 : 1000, static_cast<std::uint8_t>(index));
    };
    struct Case {
        const char* what;
        std::vector<int> delivered;  // datagram numbers as they come
        Step last;
    };
    const Case cases[] = {
        {"in order", {1, 2, 3}, Step::Complete},
        {"the first repeated", {1, 1, 2, 3}, Step::Complete},
        {"swapped", {2, 1, 3}, Step::Complete},
        {"the last first", {3, 1, 2}, Step::Complete},
        {"one missing", {1, 3}, Step::NeedMore},
        {"a repeat in place of the missing one", {1, 2, 2}, Step::NeedMore},
        {"a number beyond the count", {1, 4}, Step::Refused},
        {"a number 0", {0}, Step::Refused},
    };
    for (const MultiDatagramLayout& layout : {kFourOutput, kTuner}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", head " << layout.headKept);
            MultiDatagramJoin join(layout, 65536);
            Step last = Step::NeedMore;
            for (int index : c.delivered)
                last = join.Offer(index > 3 || index == 0 ? Datagram(layout, index, 3, 10, 9) : d(layout, index));
            ASSERT_EQ(last, c.last);
            if (last != Step::Complete) {
                EXPECT_TRUE(join.Joined().empty()) << "nothing of a reply that is not whole";
                continue;
            }
            const Bytes& j = join.Joined();
            ASSERT_EQ(j.size(), layout.headKept + 2010);
            EXPECT_EQ(j[layout.headKept], 1);
            EXPECT_EQ(j[layout.headKept + 999], 1);
            EXPECT_EQ(j[layout.headKept + 1000], 2);
            EXPECT_EQ(j[layout.headKept + 2000], 3);
        }
    }
    // A datagram before the last that does not fill its place.
    MultiDatagramJoin gap(kFourOutput, 65536);
    EXPECT_EQ(gap.Offer(Datagram(kFourOutput, 1, 2, 600, 1)), Step::Refused);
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
    Bytes tooLong = Datagram(kFourOutput, 2, 2, 1000, 2);
    tooLong.resize(1025, 0);
    const Case cases[] = {
        {"payloads beyond the capacity",
         {Datagram(kFourOutput, 1, 3, 1000, 1), Datagram(kFourOutput, 2, 3, 1000, 2)}, 1500},
        {"a count of 0", {Datagram(kFourOutput, 1, 0, 10, 1)}, 65536},
        {"a later datagram beyond 1024 bytes", {Datagram(kFourOutput, 1, 2, 1000, 1), tooLong}, 65536},
        {"a later datagram without payload", {Datagram(kFourOutput, 1, 2, 1000, 1), Bytes(11, 0)}, 65536},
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

// A datagram of a run without flag byte: a 6-byte head with the count in
// byte 5, then n data bytes of value fill.
Bytes CountedDatagram(int count, std::size_t n, std::uint8_t fill)
{
    Bytes d{0xB0, 0xB1, 0xB2, 0xB3, 0xB4, static_cast<std::uint8_t>(count)};
    d.insert(d.end(), n, fill);
    return d;
}

TEST(MultiDatagramJoin, WithoutFlagJoinsTheDataOfEveryDatagram)
{
    struct Case {
        const char* what;
        std::vector<Bytes> datagrams;
        std::size_t capacity;
        Step last;
        Bytes joined;  // checked when the run completes
    };
    Bytes tooLong = CountedDatagram(2, 1000, 2);
    tooLong.push_back(0);  // 1007 bytes
    const Case cases[] = {
        {"one datagram", {CountedDatagram(1, 3, 7)}, 3000, Step::Complete, Bytes(3, 7)},
        {"two, joined in arrival order, no head kept",
         {CountedDatagram(2, 2, 1), CountedDatagram(2, 1, 2)}, 3000, Step::Complete, B({1, 1, 2})},
        {"only the first one's count counts",
         {CountedDatagram(2, 1, 1), CountedDatagram(9, 1, 2)}, 3000, Step::Complete, B({1, 2})},
        {"a count of 0 is an empty list", {CountedDatagram(0, 5, 1)}, 3000, Step::Complete, {}},
        {"the last one still missing", {CountedDatagram(3, 1000, 1), CountedDatagram(3, 1000, 2)}, 3000,
         Step::NeedMore, {}},
        {"a whole 1006-byte datagram", {CountedDatagram(1, 1000, 4)}, 1000, Step::Complete, Bytes(1000, 4)},
        {"data beyond the capacity",
         {CountedDatagram(4, 1000, 1), CountedDatagram(4, 1000, 2), CountedDatagram(4, 1000, 3),
          CountedDatagram(4, 1000, 4)}, 3000, Step::Refused, {}},
        {"a first datagram too short for its count", {B({0xB0, 0xB1, 0xB2, 0xB3, 0xB4})}, 3000, Step::Refused, {}},
        {"a first datagram without data", {CountedDatagram(1, 0, 0)}, 3000, Step::Refused, {}},
        {"a first datagram beyond 1006 bytes", {tooLong}, 65536, Step::Refused, {}},
        {"a later datagram beyond 1006 bytes", {CountedDatagram(2, 10, 1), tooLong}, 65536, Step::Refused, {}},
        {"a later datagram without data", {CountedDatagram(2, 10, 1), CountedDatagram(2, 0, 0)}, 65536,
         Step::Refused, {}},
        // The wire repeats and reorders: these runs carry no numbers.
        {"the first repeated", {CountedDatagram(2, 1000, 1), CountedDatagram(2, 1000, 1), CountedDatagram(2, 46, 2)},
         3000, Step::Complete, [] {
             Bytes b(1000, 1);
             b.insert(b.end(), 46, 2);
             return b;
         }()},
        {"the first twice, the second lost", {CountedDatagram(2, 1000, 1), CountedDatagram(2, 1000, 1)}, 3000,
         Step::NeedMore, {}},
        {"the shorter last one first", {CountedDatagram(2, 46, 2), CountedDatagram(2, 1000, 1)}, 3000,
         Step::Refused, {}},
        {"a shorter one before the last",
         {CountedDatagram(3, 1000, 1), CountedDatagram(3, 46, 3), CountedDatagram(3, 1000, 2)}, 3000, Step::Refused,
         {}},
    };
    for (const Case& c : cases) {
        MultiDatagramJoin join(kCountInByte5Run, c.capacity);
        Step last = Step::NeedMore;
        for (const Bytes& d : c.datagrams)
            last = join.Offer(d);
        EXPECT_EQ(last, c.last) << c.what;
        EXPECT_LE(join.Joined().size(), c.capacity) << c.what;
        if (last == Step::Complete) {
            EXPECT_EQ(join.Joined(), c.joined) << c.what;
        }
    }
}

// A run without numbers of three datagrams or more (a list of 44 programs and
// up) whose first two, both full, come swapped looks like the run in order:
// the join takes either and says it cannot know their order, so that the read
// asks again. A run whose lengths tell the order (the last one shorter) it
// knows.
TEST(MultiDatagramJoin, WithoutFlagTwoDatagramsAlikeInLengthLeaveTheOrderUnknown)
{
    struct Case {
        const char* what;
        std::vector<Bytes> datagrams;
        std::uint8_t front;
        bool orderKnown;
    };
    const Case cases[] = {
        {"three in order", {CountedDatagram(3, 1000, 1), CountedDatagram(3, 1000, 2), CountedDatagram(3, 46, 3)}, 1,
         false},
        {"three, the first two swapped",
         {CountedDatagram(3, 1000, 2), CountedDatagram(3, 1000, 1), CountedDatagram(3, 46, 3)}, 2, false},
        {"two as long as each other", {CountedDatagram(2, 1000, 1), CountedDatagram(2, 1000, 2)}, 1, false},
        {"two, the last shorter", {CountedDatagram(2, 1000, 1), CountedDatagram(2, 46, 2)}, 1, true},
        {"one", {CountedDatagram(1, 46, 1)}, 1, true},
    };
    for (const Case& c : cases) {
        MultiDatagramJoin join(kCountInByte5Run, 3000);
        Step last = Step::NeedMore;
        for (const Bytes& d : c.datagrams)
            last = join.Offer(d);
        ASSERT_EQ(last, Step::Complete) << c.what;
        EXPECT_EQ(join.Joined().front(), c.front) << c.what << ": joined in arrival order";
        EXPECT_EQ(join.OrderKnown(), c.orderKnown) << c.what;
    }
    EXPECT_TRUE(MultiDatagramJoin(kFourOutput, 3000).OrderKnown()) << "numbered datagrams are placed by number";
}

TEST(ReadMultiDatagram, WithoutFlagAnEmptyListIsAReplyAndSilenceIsNone)
{
    FakeDevice dev;
    const Bytes request = {0x47, 0x70, 0x02};
    dev.onPrefix(request, FakeDevice::Sequence({{CountedDatagram(2, 1000, 1), {}, {}}, {CountedDatagram(2, 46, 2), {}, {}}}));
    auto reply = ReadMultiDatagram(dev.ip(), dev.port(), request, kCountInByte5Run, 256 * 46, 2000);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->complete);
    EXPECT_EQ(reply->bytes.size(), 1046u);

    dev.clearRules();
    dev.replyTo(request, CountedDatagram(0, 0, 0));
    reply = ReadMultiDatagram(dev.ip(), dev.port(), request, kCountInByte5Run, 256 * 46, 2000);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->complete);
    EXPECT_TRUE(reply->bytes.empty());

    dev.clearRules();
    dev.silentTo(request);
    EXPECT_FALSE(ReadMultiDatagram(dev.ip(), dev.port(), request, kCountInByte5Run, 256 * 46, 50));
}

TEST(ReadMultiDatagram, GathersTheDatagramsAndTellsAnIncompleteReply)
{
    FakeDevice dev;
    const Bytes request = {0x47, 0x47, 0x03, 0x01};
    dev.onPrefix(request, FakeDevice::Sequence({{Datagram(kFourOutput, 1, 2, 1000, 1), {}, {}},
                                                {Datagram(kFourOutput, 2, 2, 5, 2), {}, {}}}));
    auto reply = ReadMultiDatagram(dev.ip(), dev.port(), request, kFourOutput, 65536, 2000);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->complete);
    EXPECT_EQ(reply->bytes.size(), 8u + 1005u);

    // The second datagram never comes: a reply marked incomplete, carrying
    // nothing, for a part of a list is none of it.
    dev.clearRules();
    dev.onPrefix(request, FakeDevice::Sequence({{Datagram(kFourOutput, 1, 2, 1000, 1), {}, {}}}));
    reply = ReadMultiDatagram(dev.ip(), dev.port(), request, kFourOutput, 65536, 100);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->complete);
    EXPECT_TRUE(reply->bytes.empty());

    dev.clearRules();
    dev.silentTo(request);
    EXPECT_FALSE(ReadMultiDatagram(dev.ip(), dev.port(), request, kFourOutput, 65536, 50));
}

// A run of three or more datagrams without numbers tells its order by nothing
// it carries: the read asks once more and takes the run only when both reads
// bring the same bytes; a run whose lengths tell its order is read once.
TEST(ReadMultiDatagram, WithoutFlagARunOfLikeDatagramsIsTakenOnlyWhenASecondReadAgrees)
{
    const Bytes first = CountedDatagram(3, 1000, 1);
    const Bytes second = CountedDatagram(3, 1000, 2);
    const Bytes last = CountedDatagram(3, 46, 3);
    const auto run = [](std::vector<Bytes> datagrams) {
        std::vector<FakeDevice::Reply> replies;
        for (Bytes& d : datagrams)
            replies.push_back({std::move(d), {}, {}});
        return replies;
    };
    Bytes inOrder(1000, 1);
    inOrder.insert(inOrder.end(), 1000, 2);
    inOrder.insert(inOrder.end(), 46, 3);
    struct Case {
        const char* what;
        std::vector<FakeDevice::Reply> firstRead;
        std::vector<FakeDevice::Reply> secondRead;
        int timeoutMs;
        bool taken;
        Bytes bytes;  // when taken
        std::size_t requests;
    };
    const Case cases[] = {
        {"both reads in order", run({first, second, last}), run({first, second, last}), 2000, true, inOrder, 2},
        {"the first read swapped, the second in order", run({second, first, last}), run({first, second, last}), 2000,
         false, {}, 2},
        {"the first read in order, the second swapped", run({first, second, last}), run({second, first, last}), 2000,
         false, {}, 2},
        {"the second read repeats a datagram, in order", run({first, second, last}),
         run({first, first, second, last}), 2000, true, inOrder, 2},
        {"the second read stops short", run({first, second, last}), run({first, second}), 30, false, {}, 2},
        {"two datagrams, the last shorter: read once", run({CountedDatagram(2, 1000, 1), CountedDatagram(2, 46, 3)}),
         run({}), 2000, true, [] {
             Bytes b(1000, 1);
             b.insert(b.end(), 46, 3);
             return b;
         }(), 1},
    };
    const Bytes request = {0x47, 0x70, 0x02};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevice dev;
        dev.onPrefix(request, FakeDevice::Sequence(c.secondRead));
        dev.onPrefix(request, FakeDevice::Sequence(c.firstRead), 1);  // the latest rule answers first
        const auto reply = ReadMultiDatagram(dev.ip(), dev.port(), request, kCountInByte5Run, 256 * 46, c.timeoutMs);
        EXPECT_EQ(reply && reply->complete, c.taken);
        if (reply && reply->complete) {
            EXPECT_EQ(reply->bytes, c.bytes);
        }
        if (reply && !reply->complete) {
            EXPECT_TRUE(reply->bytes.empty()) << "a part of a list is none of it";
        }
        EXPECT_TRUE(dev.waitForRequestsWith(request, c.requests, std::chrono::milliseconds(2000)));
        EXPECT_EQ(dev.receivedCount(), c.requests);
    }
}

// A wire that swaps the first two datagrams of every reply alike (a steady
// reordering on its path) makes both reads of a run without numbers bring the
// same bytes: the list is taken with the second datagram's entries first and
// records spliced where they cross datagrams. Disabled: these runs carry
// nothing that tells their order, and a second read that agrees shows only
// that the wire is steady, not that it kept the order.
TEST(ReadMultiDatagram, DISABLED_WithoutFlagARunSwappedAlikeOnEveryReadIsNoList)
{
    const Bytes first = CountedDatagram(3, 1000, 1);
    const Bytes second = CountedDatagram(3, 1000, 2);
    const Bytes last = CountedDatagram(3, 46, 3);
    struct Case {
        const char* what;
        std::vector<Bytes> everyRead;
        bool taken;
    };
    const Case cases[] = {
        {"every read in order (control)", {first, second, last}, true},
        {"every read with the first two swapped", {second, first, last}, false},
    };
    const Bytes request = {0x47, 0x70, 0x02};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevice dev;
        std::vector<FakeDevice::Reply> replies;
        for (const Bytes& d : c.everyRead)
            replies.push_back({d, {}, {}});
        dev.onPrefix(request, FakeDevice::Sequence(replies));
        const auto reply = ReadMultiDatagram(dev.ip(), dev.port(), request, kCountInByte5Run, 256 * 46, 2000);
        EXPECT_EQ(reply && reply->complete, c.taken);
        if (reply && reply->complete) {
            EXPECT_EQ(reply->bytes.front(), 1) << "the list begins with another datagram's entries";
        }
    }
}
