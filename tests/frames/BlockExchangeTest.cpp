// How a bound block travels: reply lengths and short echoes, fragments, Sets
// that await nothing, several Set buttons, copy-only Sets, adopted blocks and
// quiet re-reads. Each way keeps Set to blocks read from the current unit.
#include "frames/BlockBinding.h"

#include "support/FakeDevice.h"
#include "support/TestWaits.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <numeric>

using namespace vek;
using namespace vek::test;

namespace {

// The two prefixes differ only in their third byte, so the device's prefix rules and SentAfter can
// tell a read from a Set.
const Bytes kExchangeGet{0x47, 0x9A, 0x03};
const Bytes kExchangeSet{0x47, 0x9A, 0x04};

// The common case the tests start from: they alter single members of the returned value, then hand
// it to a binding. Both waits are kAnsweredWaitMs, so a test that expects silence shortens the one
// concerned to stay quick.
BlockExchange PlainExchange(std::size_t size)
{
    return {.getRequest = kExchangeGet, .setHeader = kExchangeSet, .blockSize = size, .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::Frame, .getTimeoutMs = kAnsweredWaitMs, .setTimeoutMs = kAnsweredWaitMs};
}

// The bytes wrap past 255: Counting(520) runs 1 to 255, then 0, 1 and so on. Another start value
// gives a block that cannot be mistaken for the rest of an earlier one.
Bytes Counting(std::size_t n, int from = 1)
{
    Bytes out(n);
    std::iota(out.begin(), out.end(), static_cast<std::uint8_t>(from));
    return out;
}

Bytes Joined(const Bytes& a, const Bytes& b)
{
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// A copy, so a later read or Set cannot change what a test has already taken for comparison.
Bytes KeptBytes(BlockBinding& block) { return {block.LastRead().begin(), block.LastRead().end()}; }

// The data of every datagram that began with the header.
std::vector<Bytes> SentAfter(const FakeDevice& dev, const Bytes& header)
{
    // Data is listed in the order the device recorded it. StartsWith must come first: it ensures
    // the datagram is at least as long as the header, so the iterator never starts past the end. A
    // datagram that is the header alone gives an empty entry.
    std::vector<Bytes> out;
    for (const auto& r : dev.received())
        if (StartsWith(r.bytes, header))
            out.emplace_back(r.bytes.begin() + static_cast<std::ptrdiff_t>(header.size()), r.bytes.end());
    return out;
}

// A unit at a fixed address, a block with a 16-bit number at its start.
class ExchangeTest : public ::testing::Test {
protected:
    // Tests whose number sits elsewhere in the block build their binding themselves, because the
    // field is fixed at bytes 0 and 1 here, high byte first: 01 02 shows as 258.
    void bind(BlockExchange exchange)
    {
        block = std::make_unique<BlockBinding>(unit, std::move(exchange));
        block->SetFields({Integer(0, 2, &edtNumber).Big()});
    }

    FakeDevice dev;
    // Must stay below dev, as members are initialised in the order they are declared and the
    // address is taken from the device.
    FixedUnitAddress unit{dev.ip(), dev.port()};
    QLineEdit edtNumber;
    // Declared last and so destroyed first, while the unit and the edit it was given still exist.
    std::unique_ptr<BlockBinding> block;
};

}  // namespace

TEST_F(ExchangeTest, AFixedAddressIsTheUnitAndAnotherAddressNeedsItsOwnRead)
{
    bind(PlainExchange(4));
    // The reply is the first three request bytes followed by the block: 47 9A 03, then 01 02 AA
    // BB.
    dev.onPrefix(kExchangeGet, FakeDevice::EchoHead(3, B({0x01, 0x02, 0xAA, 0xBB})));
    dev.onPrefix(kExchangeSet, FakeDevice::EchoHead(3));
    ASSERT_TRUE(block->Get());
    EXPECT_EQ(edtNumber.text(), "258");
    // No field covers AA BB, so these bytes can reach the Set only from the block that was read;
    // the 3 goes out as 00 03.
    edtNumber.setText("3");
    ASSERT_EQ(block->Set(), BlockBinding::SetResult::Sent);
    EXPECT_EQ(SentAfter(dev, kExchangeSet), std::vector<Bytes>{B({0x00, 0x03, 0xAA, 0xBB})});

    // The port alone makes it another unit. Nothing is called on the block in between, so it has
    // to notice the changed address by itself when next asked.
    unit.Set(dev.ip(), dev.port() + 1);
    EXPECT_FALSE(block->HasLastRead());
    EXPECT_EQ(block->Set(), BlockBinding::SetResult::NotRead);
    EXPECT_EQ(SentAfter(dev, kExchangeSet).size(), 1u) << "the other unit gets nothing read from this one";
}

TEST_F(ExchangeTest, RepliesOfTheAcceptedLengthsBehindAShortEcho)
{
    // A 4-byte request answered by a 3-byte echo and a block of 520 bytes,
    // or of 280 from a unit of two channels; nothing in between.
    const Bytes request{0x47, 0x9A, 0x03, 0x00};
    BlockExchange exchange = PlainExchange(520);
    // The rule for the three-byte prefix still answers this longer request, since its first three
    // bytes are the same.
    exchange.getRequest = request;
    exchange.replyHeader = 3;
    // Lengths of the whole reply, header included: 3 + 520 and 3 + 280.
    exchange.replySizes = {523, 283};
    bind(exchange);
    dev.onPrefix(kExchangeSet, FakeDevice::EchoHead(3));

    struct Case {
        const char* what;
        Bytes reply;
        std::size_t kept;  // 0: refused
    };
    // With the 3-byte echo the refused lengths are 284, 522 and 524, and a full request echo also
    // makes 4 + 520 = 524. The reply to another command has the accepted length of 523 and is
    // refused for its third byte alone.
    const Case cases[] = {
        {"four channels", Joined(kExchangeGet, Counting(520)), 520},
        {"two channels", Joined(kExchangeGet, Counting(280, 7)), 280},
        {"two channels and a byte", Joined(kExchangeGet, Counting(281)), 0},
        {"one byte short of four channels", Joined(kExchangeGet, Counting(519)), 0},
        {"longer than four channels", Joined(kExchangeGet, Counting(521)), 0},
        {"echo of another command", Joined(B({0x47, 0x9A, 0x05}), Counting(520)), 0},
        {"the whole request echoed shifts the block", Joined(request, Counting(520)), 0},
    };
    for (const Case& c : cases) {
        // A failed Get keeps the earlier block, so without this drop a refused case could still
        // Set what the case before it had read.
        block->DropLastRead();
        dev.clearReceived();
        dev.onPrefix(kExchangeGet, FakeDevice::Fixed(c.reply));
        ASSERT_EQ(block->Get(), c.kept != 0) << c.what;
        if (c.kept == 0) {
            EXPECT_EQ(block->Set(), BlockBinding::SetResult::NotRead) << c.what;
            EXPECT_TRUE(SentAfter(dev, kExchangeSet).empty()) << c.what;
            continue;
        }
        const Bytes expected(c.reply.begin() + 3, c.reply.end());
        EXPECT_EQ(KeptBytes(*block), expected) << c.what;
        // The edit still shows the number just read, so writing the field back changes nothing and
        // the sent block must equal the read one. For the two-channel reply that is 280 bytes, not
        // the full blockSize of 520.
        ASSERT_EQ(block->Set(), BlockBinding::SetResult::Sent) << c.what;
        EXPECT_EQ(SentAfter(dev, kExchangeSet), std::vector<Bytes>{expected}) << c.what << ": as many bytes back as read";
    }
}

TEST_F(ExchangeTest, AReplyShorterThanTheBlockIsAFailedGetNotZeros)
{
    bind(PlainExchange(8));
    dev.onPrefix(kExchangeGet, FakeDevice::EchoHead(3, Counting(8)));
    ASSERT_TRUE(block->Get());
    // 3 + 3 = 6 bytes arrive where 3 + 8 = 11 are needed. The failure must leave both the kept
    // block and the edit as the good read left them.
    dev.onPrefix(kExchangeGet, FakeDevice::EchoHead(3, B({9, 9, 9})));
    EXPECT_FALSE(block->Get());
    EXPECT_EQ(KeptBytes(*block), Counting(8));
    EXPECT_EQ(edtNumber.text(), "258");
}

TEST_F(ExchangeTest, ASetThatAwaitsNoReplyIsDoneWhenSent)
{
    BlockExchange exchange = PlainExchange(4);
    exchange.setReply = BlockExchange::SetReply::None;
    // A wait would outlast the test's patience; an echo is never awaited.
    exchange.setTimeoutMs = 60000;
    bind(exchange);
    dev.onPrefix(kExchangeSet, FakeDevice::Silent());
    // Awaiting no reply does not lift the need for a read: the Set is refused before anything is
    // sent.
    EXPECT_EQ(block->Set(), BlockBinding::SetResult::NotRead);
    EXPECT_EQ(dev.receivedCount(), 0u);

    dev.onPrefix(kExchangeGet, FakeDevice::EchoHead(3, B({0, 5, 1, 2})));
    ASSERT_TRUE(block->Get());
    edtNumber.setText("6");
    EXPECT_EQ(block->Set(), BlockBinding::SetResult::Sent);
    // Set returns once the datagram is sent, perhaps before the device has recorded it, so the
    // test waits for it before looking at the data.
    ASSERT_TRUE(dev.waitForRequestsWith(kExchangeSet, 1, std::chrono::milliseconds(kAnsweredWaitMs)));
    EXPECT_EQ(SentAfter(dev, kExchangeSet), std::vector<Bytes>{B({0, 6, 1, 2})});
}

// A Set that awaits no answer and the block read back: done only when the
// unit holds what went out.
TEST_F(ExchangeTest, ASetReadBackIsDoneOnlyWhenTheUnitHoldsWhatWentOut)
{
    BlockExchange exchange = PlainExchange(4);
    exchange.setReply = BlockExchange::SetReply::None;
    // Bounds the case where the unit falls silent, as the read back then waits the full time.
    exchange.getTimeoutMs = 200;
    bind(exchange);
    struct Case {
        const char* what;
        bool takes;               // the unit keeps the block it is sent
        bool answersAfter;        // it answers the read back
        BlockBinding::HoldsSent holds;
        BlockBinding::SetResult result;
    };
    const auto sameHead = [](std::span<const std::uint8_t> sent, std::span<const std::uint8_t> back) {
        return sent[0] == back[0] && sent[1] == back[1];  // bytes 2 and 3 are the unit's to report
    };
    const Case cases[] = {
        {"takes it", true, true, {}, BlockBinding::SetResult::Sent},
        {"never gets it", false, true, {}, BlockBinding::SetResult::NoReply},
        {"falls silent", true, false, {}, BlockBinding::SetResult::NoReply},
        {"reports a byte of its own", true, true, sameHead, BlockBinding::SetResult::Sent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both rules work on this one block, so it is shared between them and guarded by the
        // mutex. The rules stay with the device after the loop body ends, hence the shared
        // ownership and the case captured by value.
        auto held = std::make_shared<Bytes>(B({0, 5, 1, 2}));
        auto mutex = std::make_shared<std::mutex>();
        dev.clearRules();
        dev.onPrefix(kExchangeGet, [held, mutex, c](const Bytes&) {
            std::lock_guard lock(*mutex);
            // Byte 1 is 5 until a Set has been taken and 6 afterwards. The first Get is therefore
            // answered in every case, and only the read back meets the silence.
            if (held->at(1) != 5 && !c.answersAfter)
                return std::vector<FakeDevice::Reply>{};
            Bytes reply = Joined(kExchangeGet, *held);
            if (c.holds)
                reply.back() = 0x77;
            return std::vector<FakeDevice::Reply>{{.bytes = reply}};
        });
        dev.onPrefix(kExchangeSet, [held, mutex, c](const Bytes& request) {
            std::lock_guard lock(*mutex);
            // Otherwise the request is dropped and the old block stays, as if the datagram had
            // been lost on the way.
            if (c.takes)
                held->assign(request.begin() + 3, request.end());
            return std::vector<FakeDevice::Reply>{};
        });
        ASSERT_TRUE(block->Get());
        edtNumber.setText("6");
        // When the unit never took the block, the read back does get an answer, but it holds 0 5 1
        // 2 against the 0 6 1 2 sent. That counts as NoReply, the same result as silence.
        EXPECT_EQ(block->SetAndReadBack(c.holds), c.result);
    }
}

// A unit that answers a one-byte request with its fields alone and takes
// the block with its own command byte in front.
TEST_F(ExchangeTest, APlacedReplyWithoutEchoAndAHeaderlessSet)
{
    BlockExchange exchange = PlainExchange(4);
    exchange.getRequest = {0x05};
    exchange.setHeader = {};
    exchange.setReply = BlockExchange::SetReply::None;
    // Shifts the reply by one byte, leaving byte 0 of the block free for the command: reply 00 09
    // 77 becomes block 00 00 09 77.
    exchange.placeReply = [](ReplyBytes reply, std::span<std::uint8_t> out) {
        if (reply.size() < 3)
            return false;  // short: a good read has all of it
        std::copy(reply.begin(), reply.begin() + 3, out.begin() + 1);
        return true;
    };
    block = std::make_unique<BlockBinding>(unit, exchange);
    // The constant puts 06 at the start of what is sent and so does the work of the missing
    // header. The number moves to offset 1 to match.
    block->SetFields({Constant(0, 1, 0x06), Integer(1, 2, &edtNumber).Big()});
    dev.replyTo({0x05}, B({0, 9, 0x77}));
    ASSERT_TRUE(block->Get());
    EXPECT_EQ(edtNumber.text(), "9");
    dev.replyTo({0x05}, B({0, 8}));
    EXPECT_FALSE(block->Get()) << "a reply the function refuses is a failed read";
    // Byte 0 is still zero, so the constant is written only into the outgoing block and not into
    // the kept one. The refused two-byte reply has changed nothing.
    EXPECT_EQ(KeptBytes(*block), B({0, 0, 9, 0x77}));
    edtNumber.setText("10");
    EXPECT_EQ(block->Set(), BlockBinding::SetResult::Sent);
    ASSERT_TRUE(dev.waitForRequestsWith({0x06}, 1, std::chrono::milliseconds(kAnsweredWaitMs)));
    // The 06 stripped here as a header is really the first byte of the block, so three data bytes
    // remain of the four.
    EXPECT_EQ(SentAfter(dev, {0x06}), std::vector<Bytes>{B({0, 10, 0x77})});

    exchange.placeReply = {};
    EXPECT_THROW(BlockBinding(unit, exchange), std::invalid_argument) << "no header and no placed block";
}

TEST_F(ExchangeTest, ASetWithAZeroTailSendsItBehindTheBlockAndKeepsTheRead)
{
    BlockExchange exchange = PlainExchange(4);
    exchange.setZeroTail = 2;
    bind(exchange);
    dev.onPrefix(kExchangeGet, FakeDevice::EchoHead(3, B({0, 5, 1, 2})));
    dev.onPrefix(kExchangeSet, FakeDevice::EchoHead(3));
    ASSERT_TRUE(block->Get());
    edtNumber.setText("7");
    EXPECT_EQ(block->Set(), BlockBinding::SetResult::Sent);
    // The second Set would show a tail that had been appended to the kept block: it must again
    // send 4 + 2 bytes, not 4 + 2 + 2.
    EXPECT_EQ(block->Set(), BlockBinding::SetResult::Sent);
    EXPECT_EQ(SentAfter(dev, kExchangeSet), (std::vector<Bytes>{B({0, 7, 1, 2, 0, 0}), B({0, 7, 1, 2, 0, 0})}));
    // After a successful Set the kept block holds the 7 that was sent, in its own length of 4.
    EXPECT_EQ(KeptBytes(*block), B({0, 7, 1, 2}));
}

TEST_F(ExchangeTest, FragmentedGetAndSet)
{
    // 3432 bytes: fragments of 1000, 1000, 1000 and 432 data bytes. The
    // unit's fragments repeat 47 9A; their third byte is not compared.
    constexpr std::size_t kSize = 3432;
    BlockExchange exchange = PlainExchange(kSize);
    exchange.transfer = BlockExchange::Transfer::Fragmented;
    exchange.replyHeader = 3;
    exchange.echoSize = 2;
    bind(exchange);
    Bytes unitBlock(kSize);
    for (std::size_t i = 0; i < kSize; ++i)
        unitBlock[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    const auto fragments = [&](std::vector<int> indexes) {
        std::vector<FakeDevice::Reply> out;
        for (int i : indexes) {
            Bytes d{0x47, 0x9A, 0x13, 0x01, static_cast<std::uint8_t>(i), 4};
            // Indexes count from 1, so fragment 4 starts at byte 3000 and the minimum cuts it at
            // 3432, which leaves 432 bytes.
            const std::size_t from = static_cast<std::size_t>(i - 1) * 1000;
            d.insert(d.end(), unitBlock.begin() + static_cast<std::ptrdiff_t>(from),
                     unitBlock.begin() + static_cast<std::ptrdiff_t>(std::min(kSize, from + 1000)));
            out.push_back({d, {}, {}});
        }
        return out;
    };

    dev.onPrefix(kExchangeGet, FakeDevice::Sequence(fragments({1, 2, 4})));
    // Fragment 3 never comes, so this Get can end only by running out its wait; the full wait is
    // restored before the next read.
    block->Exchange().getTimeoutMs = 50;
    EXPECT_FALSE(block->Get()) << "a fragment missing";
    EXPECT_EQ(block->Set(), BlockBinding::SetResult::NotRead);
    EXPECT_TRUE(SentAfter(dev, kExchangeSet).empty());

    block->Exchange().getTimeoutMs = kAnsweredWaitMs;
    // Out of order on purpose: the data has to be placed by the index in each fragment, not by
    // arrival.
    dev.onPrefix(kExchangeGet, FakeDevice::Sequence(fragments({2, 1, 4, 3})));
    ASSERT_TRUE(block->Get());
    EXPECT_EQ(KeptBytes(*block), unitBlock);

    edtNumber.setText("1");
    ASSERT_EQ(block->Set(), BlockBinding::SetResult::Sent) << "no reply is awaited";
    ASSERT_TRUE(dev.waitForRequestsWith(kExchangeSet, 4, std::chrono::milliseconds(kAnsweredWaitMs)));
    Bytes expected = unitBlock;
    expected[0] = 0;
    expected[1] = 1;
    const std::vector<Bytes> sent = SentAfter(dev, kExchangeSet);
    ASSERT_EQ(sent.size(), 4u);
    Bytes joined;
    // Three bytes precede the data in each fragment, with the index counting up from 1 in sending
    // order. Once they are removed, the joined data must be the whole block with only the number
    // changed.
    for (std::size_t k = 0; k < sent.size(); ++k) {
        ASSERT_GE(sent[k].size(), 3u);
        EXPECT_EQ(Bytes(sent[k].begin(), sent[k].begin() + 3), B({0x01, static_cast<int>(k + 1), 4}));
        joined.insert(joined.end(), sent[k].begin() + 3, sent[k].end());
    }
    EXPECT_EQ(sent[3].size(), 3u + 432u);
    EXPECT_EQ(joined, expected);
}

TEST_F(ExchangeTest, EverySetButtonWaitsForAGoodReadHere)
{
    bind(PlainExchange(4));
    QPushButton setRate, setId, setSdt, setNit;
    block->SetSetButton(&setRate);
    // Adding must not replace the button set before: all four are disabled as long as there is no
    // read, and one good Get enables them together.
    for (QPushButton* b : {&setId, &setSdt, &setNit})
        block->AddSetButton(b);
    const auto enabled = [&] {
        return std::vector<bool>{setRate.isEnabled(), setId.isEnabled(), setSdt.isEnabled(), setNit.isEnabled()};
    };
    EXPECT_EQ(enabled(), std::vector<bool>(4, false));
    dev.onPrefix(kExchangeGet, FakeDevice::EchoHead(3, Counting(4)));
    ASSERT_TRUE(block->Get());
    EXPECT_EQ(enabled(), std::vector<bool>(4, true));
    unit.Set(dev.ip(), dev.port() + 1);
    block->DropLastRead();
    EXPECT_EQ(enabled(), std::vector<bool>(4, false));
}

TEST_F(ExchangeTest, ACopyOnlyChangeGoesOutOnceAndIsNeverKept)
{
    bind(PlainExchange(4));
    // Works on an unsigned byte, so 255 counts up to 0 without touching its neighbour.
    const auto countUp = [](std::span<std::uint8_t> copy) { ++copy[3]; };
    EXPECT_EQ(block->SetCopy(countUp), BlockBinding::SetResult::NotRead);
    EXPECT_EQ(dev.receivedCount(), 0u);

    struct Case {
        const char* what;
        std::uint8_t counter;
        std::uint8_t sent;
    };
    for (const Case c : {Case{"counted up", 7, 8}, Case{"255 wraps to 0", 255, 0}}) {
        dev.clearReceived();
        dev.onPrefix(kExchangeGet, FakeDevice::EchoHead(3, B({0, 1, 0xEE, c.counter})));
        // Each case needs its own Get, because SetCopy starts from the kept block and that still
        // holds the previous counter.
        ASSERT_TRUE(block->Get()) << c.what;
        // The unit misses the first press; the second must not count twice.
        block->Exchange().setTimeoutMs = 50;
        dev.onPrefix(kExchangeSet, FakeDevice::Silent());
        EXPECT_EQ(block->SetCopy(countUp), BlockBinding::SetResult::NoReply) << c.what;
        block->Exchange().setTimeoutMs = kAnsweredWaitMs;
        dev.onPrefix(kExchangeSet, FakeDevice::EchoHead(3));
        EXPECT_EQ(block->SetCopy(countUp), BlockBinding::SetResult::Sent) << c.what;
        // Both presses start from the kept counter: with 7 read, 8 goes out twice and never 9.
        EXPECT_EQ(SentAfter(dev, kExchangeSet), (std::vector<Bytes>{B({0, 1, 0xEE, c.sent}), B({0, 1, 0xEE, c.sent})}))
            << c.what;
        // Unlike Set, SetCopy leaves the kept block alone even when the unit has answered.
        // Counting further therefore takes a new read.
        EXPECT_EQ(KeptBytes(*block), B({0, 1, 0xEE, c.counter})) << c.what << ": kept as read";
    }
}

TEST_F(ExchangeTest, AnAdoptedBlockIsTheLastReadOfTheCurrentUnit)
{
    bind(PlainExchange(4));
    QPushButton btnSet;
    block->SetSetButton(&btnSet);
    dev.onPrefix(kExchangeSet, FakeDevice::EchoHead(3));

    // Three and five bytes against a blockSize of 4: the length must match exactly, and a refusal
    // leaves the binding as unread as before.
    EXPECT_FALSE(block->Adopt(B({0, 9, 1})));
    EXPECT_FALSE(block->Adopt(B({0, 9, 1, 2, 3})));
    EXPECT_FALSE(btnSet.isEnabled()) << "a block of another length is nothing a unit sent";
    EXPECT_EQ(block->Set(), BlockBinding::SetResult::NotRead);

    // Adopting does what a good Get does, without a datagram: it fills the edit, enables the
    // button and allows a Set.
    ASSERT_TRUE(block->Adopt(B({0, 9, 1, 2})));
    EXPECT_EQ(edtNumber.text(), "9");
    EXPECT_TRUE(btnSet.isEnabled());
    ASSERT_EQ(block->Set(), BlockBinding::SetResult::Sent);
    EXPECT_EQ(SentAfter(dev, kExchangeSet), std::vector<Bytes>{B({0, 9, 1, 2})});

    // An adopted block is tied to the address that was current at the time, just like one that was
    // read.
    unit.Set(dev.ip(), dev.port() + 1);
    EXPECT_EQ(block->Set(), BlockBinding::SetResult::NotRead) << "adopted for the unit that was current";
    EXPECT_EQ(SentAfter(dev, kExchangeSet).size(), 1u);
}

TEST_F(ExchangeTest, AQuietRereadRenewsTheKeptBlockAndLeavesTheControls)
{
    bind(PlainExchange(4));
    dev.onPrefix(kExchangeSet, FakeDevice::EchoHead(3));
    EXPECT_FALSE(block->HasLastRead());
    dev.onPrefix(kExchangeGet, FakeDevice::EchoHead(3, B({0, 1, 0x00, 0x00})));
    ASSERT_TRUE(block->Get());
    edtNumber.setText("42");  // the operator's edit survives the poll

    dev.onPrefix(kExchangeGet, FakeDevice::EchoHead(3, B({0, 2, 0x0F, 0x01})));
    // Only the kept block moves on to 00 02 0F 01. The edit keeps 42, where a Get would have put
    // 2.
    ASSERT_TRUE(block->Reread());
    EXPECT_EQ(edtNumber.text(), "42");
    EXPECT_EQ(KeptBytes(*block), B({0, 2, 0x0F, 0x01}));

    block->Exchange().getTimeoutMs = 50;
    dev.onPrefix(kExchangeGet, FakeDevice::Silent());
    EXPECT_FALSE(block->Reread());
    EXPECT_EQ(KeptBytes(*block), B({0, 2, 0x0F, 0x01})) << "a missed poll keeps the last";

    ASSERT_EQ(block->Set(), BlockBinding::SetResult::Sent);
    // The two sources meet here: 42 comes from the edit, while 0F 01 comes from the reread and not
    // from the first Get, which had 00 00 there.
    EXPECT_EQ(SentAfter(dev, kExchangeSet), std::vector<Bytes>{B({0, 42, 0x0F, 0x01})});

    unit.Set(dev.ip(), dev.port() + 1);
    EXPECT_FALSE(block->Reread()) << "nothing answers at the new address";
    EXPECT_EQ(block->Set(), BlockBinding::SetResult::NotRead);
}

TEST(BlockExchangeShape, ReplyLengthsThatCarryNoBlockAreRefused)
{
    FixedUnitAddress unit{"127.0.0.1", 9};
    struct Case {
        const char* what;
        std::vector<std::size_t> sizes;
        std::size_t header;
        std::size_t echo;
        bool accepted;
    };
    // With a 3-byte header and a block of 8 the longest reply is 11, and 7 carries half a block.
    // The last case uses a header of 4 so that its echo of 4 passes that limit and is refused only
    // against the 3-byte request.
    const Case cases[] = {
        {"whole and half", {11, 7}, 3, 0, true},
        {"the header alone", {3}, 3, 0, false},
        {"longer than header and block", {12}, 3, 0, false},
        {"an echo longer than the header", {}, 2, 3, false},
        {"an echo longer than the request", {}, 4, 4, false},
    };
    // The shape is checked in the constructor, so a wrong one throws before any request could be
    // sent and no device is needed.
    for (const Case& c : cases) {
        BlockExchange exchange = PlainExchange(8);
        exchange.replySizes = c.sizes;
        exchange.replyHeader = c.header;
        exchange.echoSize = c.echo;
        if (c.accepted)
            EXPECT_NO_THROW((void)BlockBinding(unit, exchange)) << c.what;
        else
            EXPECT_THROW((void)BlockBinding(unit, exchange), std::invalid_argument) << c.what;
    }
}
