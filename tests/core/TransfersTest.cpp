/*
 * Exercises the larger transfers with a unit: fragmented sends, reassembly of multi-datagram
 * replies, 194-byte blocks, stream status, PID pass tables and table slices. A fake device plays
 * scripted replies over UDP and keeps the requests it got, so both directions are compared byte
 * for byte. Helpers that take an address but no port work through the selected unit, which the
 * fixture therefore selects first. One list of datagram sequences feeds both the socket reader and
 * the bare assembler. Output buffers are often prefilled with 0xEE, so that a failed read which
 * touched them shows.
 */
#include "core/Transfers.h"

#include "support/FakeDevice.h"
#include "support/SelectionDouble.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;

namespace {

// Each reply is awaited this long: enough for the unit's thread on a loaded
// machine, short enough for the cases that end in silence.
constexpr int kShortMs = 1000;

Bytes Join(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Data of fragment `index`, recognisable by its index.
Bytes FragmentData(int index, std::size_t n)
{
    // Fragment 1 starts at 31 and fragment 2 at 62. At equal k the fragments of one reply differ
    // in each byte, and 251 does not divide the 1000-byte chunk, so data put in the wrong place
    // cannot match.
    Bytes b(n);
    for (std::size_t k = 0; k < n; ++k)
        b[k] = static_cast<u8>((static_cast<std::size_t>(index) * 31 + k) % 251);
    return b;
}

// One datagram of a table reply to 47 4A 07 01 00: 4 bytes echo, 4 bytes
// table header (byte 7 tells which fragment carried it), then the fragment fields.
Bytes TableFragment(int index, int count, std::size_t dataLen, Bytes echo = B({0x47, 0x4A, 0x07, 0x01}))
{
    // Eleven bytes precede the data. The table header's last byte repeats the index, so a test can
    // tell whose header was kept. Index and count are free parameters so that impossible pairs
    // such as 3 of 2 can be built.
    return Join(Join(echo, B({0, 0, 0x10, index, 0x01, index, count})), FragmentData(index, dataLen));
}

std::size_t DataLen(int index, int count) { return index < count ? 1000 : 300; }

// What a correct reassembly gives for the given fragment count: the first
// fragment's header, then every fragment's data in its place.
Bytes Assembled(int count)
{
    // These eight bytes appear once, ending in 1 for fragment 1; the fragment fields are dropped.
    // Three fragments give 8 + 1000 + 1000 + 300 = 2308 bytes.
    Bytes out = B({0x47, 0x4A, 0x07, 0x01, 0, 0, 0x10, 1});
    for (int i = 1; i <= count; ++i)
        out = Join(out, FragmentData(i, DataLen(i, count)));
    return out;
}

std::vector<FakeDevice::Reply> Replies(const std::vector<Bytes>& datagrams)
{
    std::vector<FakeDevice::Reply> out;
    for (const auto& d : datagrams)
        out.push_back({d, {}, {}});
    return out;
}

class TransfersTest : public ::testing::Test {
protected:
    // The selection carries the fake device's port. It names unit 0x4A, yet tests below also reach
    // 0x85 and 0x58 through it, so the address passed to a helper need not be the selected one.
    TransfersTest() { selection.selectUnit(0x4A, dev.ip(), dev.port()); }

    FakeDevice dev;
    SelectionDouble selection;
    const std::string& ip() { return dev.ip(); }
};

}  // namespace

TEST(SendFragmented, SplitsIntoChunksWithIndexAndCount)
{
    FakeDevice dev;
    CUdpSocket sock;
    ASSERT_TRUE(sock.Open(dev.ip(), dev.port()));
    const Bytes header = B({0x47, 0x70, 0x04});
    const Bytes data = FragmentData(7, 2500);
    // The return value is the size of the last datagram, not the total: 3 header bytes, 3 fragment
    // fields and the 500 bytes left of 2500, so 506.
    EXPECT_EQ(sock.SendFragmented(header.data(), 3, data.data(), 2500, 1000), 3 + 3 + 500);
    ASSERT_TRUE(dev.waitForRequests(3, 1000ms));
    const auto got = dev.received();
    ASSERT_EQ(got.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto from = data.begin() + i * 1000;
        const Bytes expect = Join(B({0x47, 0x70, 0x04, 0x01, i + 1, 3}), Bytes(from, from + (i < 2 ? 1000 : 500)));
        EXPECT_EQ(got[std::size_t(i)].bytes, expect) << "fragment " << i + 1;
    }
}

TEST(SendFragmented, RefusesWhatNoReceiverTakes)
{
    FakeDevice dev;
    CUdpSocket sock;
    ASSERT_TRUE(sock.Open(dev.ip(), dev.port()));
    const Bytes header = B({0x47, 0x70, 0x04});
    // Long enough for the longest case, 127001 bytes, which needs 128 fragments of 1000 and so
    // passes the limit by one.
    const Bytes big(128 * 1000 + 1, 0x55);
    // Two fragments would do for 70000 bytes, but a chunk of 65534 plus 6 bytes in front exceeds
    // the 65507 bytes an IPv4 UDP datagram can carry. Empty data is no error: it gives 0, not -1.
    struct Case { const char* what; int length; int chunk; int result; };
    const Case cases[] = {
        {"empty data", 0, 1000, 0},
        {"more than 127 fragments", 127 * 1000 + 1, 1000, -1},
        {"chunk does not fit a datagram", 70000, 65534, -1},
        {"no chunk", 10, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sock.SendFragmented(header.data(), 3, big.data(), c.length, c.chunk), c.result) << c.what;
    EXPECT_FALSE(dev.waitForRequests(1, 50ms)) << "nothing is sent";

    EXPECT_EQ(sock.SendFragmented(header.data(), 3, big.data(), 127 * 1000, 1000), 1006) << "127 fragments go";
}

TEST(TRecvPkts, GathersWhatSendFragmentedSent)
{
    // The unit echoes every datagram: the fragments come back with H = 3.
    FakeDevice dev;
    dev.onAny(FakeDevice::Echo());
    CUdpSocket sock;
    ASSERT_TRUE(sock.Open(dev.ip(), dev.port()));
    sock.SetTimeout(kShortMs);
    const Bytes header = B({0x47, 0x70, 0x04});
    const Bytes data = FragmentData(3, 2345);
    ASSERT_GT(sock.SendFragmented(header.data(), 3, data.data(), 2345, 1000), 0);
    TRecvPkts pkts;
    pkts.Attach(sock, 1000);
    // The 3 header bytes are kept once in front, and the fragments add 1000, 1000 and 345 bytes.
    ASSERT_EQ(pkts.Receive(header.data(), 2, 3), 3 + 2345);
    EXPECT_EQ(Bytes(pkts.Data(), pkts.Data() + pkts.Length()), Join(header, data));
}

namespace {

struct ReassemblyCase {
    const char* what;
    std::vector<Bytes> datagrams;
    std::optional<Bytes> result;  // nullopt: the read fails
};

// Shared by the socket test and the assembler test. Fragments are placed by index, which works
// only when each one before the last holds a full chunk; hence 600 or 999 bytes there fail the
// read, even when the short one arrives last.
std::vector<ReassemblyCase> ReassemblyCases()
{
    auto F = [](int index, int count) { return TableFragment(index, count, DataLen(index, count)); };
    // Three datagrams for a count of 3 are not enough when one is a duplicate: distinct indexes
    // matter, not arrivals. A count of 128 is one above the limit of 127, and the last case has 10
    // bytes where the header and fragment fields alone take 11.
    return {
        {"in order", {F(1, 3), F(2, 3), F(3, 3)}, Assembled(3)},
        // The table header in front is the first fragment's, whichever came first:
        // another's may tell another program count.
        {"out of order", {F(2, 3), F(1, 3), F(3, 3)}, Assembled(3)},
        {"last fragment arrives first", {F(3, 3), F(1, 3), F(2, 3)}, Assembled(3)},
        {"a fragment comes twice", {F(1, 3), F(1, 3), F(2, 3), F(3, 3)}, Assembled(3)},
        {"single fragment", {F(1, 1)}, Assembled(1)},
        {"a duplicate in place of a missing fragment", {F(1, 3), F(2, 3), F(2, 3)}, std::nullopt},
        {"a fragment missing", {F(1, 3), F(3, 3)}, std::nullopt},
        {"index 0", {F(1, 2), TableFragment(0, 2, 300)}, std::nullopt},
        {"index above the count", {F(1, 2), TableFragment(3, 2, 300)}, std::nullopt},
        {"count 0", {TableFragment(1, 0, 300)}, std::nullopt},
        {"count above the limit", {TableFragment(1, 128, 1000)}, std::nullopt},
        {"more data than a chunk", {TableFragment(1, 2, 1001), F(2, 2)}, std::nullopt},
        {"a fragment before the last short of a chunk", {TableFragment(1, 2, 600), F(2, 2)}, std::nullopt},
        {"a short middle fragment arriving last", {F(1, 3), F(3, 3), TableFragment(2, 3, 999)}, std::nullopt},
        {"count changes midway", {F(1, 3), TableFragment(2, 2, 300)}, std::nullopt},
        {"foreign echo in a later fragment",
         {F(1, 3), TableFragment(2, 3, 1000, B({0x47, 0x4A, 0x07, 0x02})), F(3, 3)}, std::nullopt},
        {"too short for the fragment fields", {B({0x47, 0x4A, 0x07, 0x01, 0, 0, 0, 0, 1, 1})}, std::nullopt},
    };
}

}  // namespace

TEST_F(TransfersTest, FragmentReassemblyAcceptsOnlyACompleteWellFormedReply)
{
    const std::vector<ReassemblyCase> cases = ReassemblyCases();
    for (const auto& c : cases) {
        dev.onPrefix(B({0x47, 0x4A, 0x07}), FakeDevice::Sequence(Replies(c.datagrams)));
        Bytes out(8192, 0xEE);
        const int n = ReadMultiPacket3(ip(), 0x4A, 0x07, 0x01, out.data(), static_cast<int>(out.size()), kShortMs);
        if (!c.result) {
            EXPECT_EQ(n, 0) << c.what;
            EXPECT_EQ(out, Bytes(8192, 0xEE)) << "caller's buffer untouched: " << c.what;
            continue;
        }
        ASSERT_EQ(n, static_cast<int>(c.result->size())) << c.what;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + n), *c.result) << c.what;
    }
}

// The same datagrams offered to the assembler alone, as a receiver would.
TEST(FragmentAssembler, AssemblesOrRefusesWithoutASocket)
{
    const Bytes expected = B({0x47, 0x4A, 0x07, 0x01});
    for (const auto& c : ReassemblyCases()) {
        FragmentAssembler assembler(expected, kTableReplyHeader);
        FragmentAssembler::Step step = FragmentAssembler::Step::NeedMore;
        for (const Bytes& d : c.datagrams) {
            step = assembler.Offer(d);
            if (step != FragmentAssembler::Step::NeedMore)
                break;
        }
        // Sequences that merely lack a fragment leave the assembler still asking for more, so the
        // check requires only that the reply is not Complete. On a socket the silence that follows
        // turns this into a failed read.
        if (!c.result) {
            EXPECT_NE(step, FragmentAssembler::Step::Complete) << c.what;
            continue;
        }
        ASSERT_EQ(step, FragmentAssembler::Step::Complete) << c.what;
        EXPECT_EQ(assembler.Assembled(), *c.result) << c.what;
    }

    // A refusal is final: a good fragment afterwards does not revive the reply.
    FragmentAssembler refused(expected, kTableReplyHeader);
    EXPECT_EQ(refused.Offer(TableFragment(1, 0, 300)), FragmentAssembler::Step::Refused);
    // On its own this one-fragment reply would complete, as the single fragment case shows; only
    // the earlier count of 0 makes it refused.
    EXPECT_EQ(refused.Offer(TableFragment(1, 1, 300)), FragmentAssembler::Step::Refused);
}

TEST_F(TransfersTest, EndlessDuplicatesDoNotHoldTheReader)
{
    // Twenty copies of fragment 1 of 2 cannot complete the reply. Waiting for silence would cost
    // the 1000 ms timeout, so an end within 500 ms means that the reader stops on the duplicates
    // themselves.
    std::vector<Bytes> datagrams(20, TableFragment(1, 2, 1000));
    dev.onAny(FakeDevice::Sequence(Replies(datagrams)));
    Bytes out(4096);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadMultiPacket3(ip(), 0x4A, 0x07, 0x01, out.data(), 4096, 1000), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms) << "gives up without waiting for a timeout";
}

TEST_F(TransfersTest, MultiDatagramReadsSendTheirRequestAndFitTheBuffer)
{
    // A one-fragment datagram of 13 bytes: 4 echo, 4 header, 3 fragment fields and 2 data bytes.
    // Without the fields 10 bytes remain, the result expected below.
    auto reply = [](Bytes echo) {
        return FakeDevice::Sequence(Replies({Join(Join(echo, B({0, 0, 0, 2, 0x01, 1, 1})), B({9, 8}))}));
    };
    u8 out[16];

    dev.onAny(reply(B({0x47, 0x4A, 0x09, 0x02})));
    // The arguments 0x05, 0x02 go out as 02 05, and the reply echoes the request only up to the
    // 02.
    EXPECT_EQ(ReadMultiPacket4(ip(), 0x4A, 0x09, 0x05, 0x02, out, sizeof out, kShortMs), 10);
    EXPECT_EQ(dev.received().back().bytes, B({0x47, 0x4A, 0x09, 0x02, 0x05})) << "b3 goes to byte 3, b4 to byte 4";
    EXPECT_EQ(Bytes(out, out + 10), B({0x47, 0x4A, 0x09, 0x02, 0, 0, 0, 2, 9, 8}));

    dev.onAny(reply(B({0x47, 0x4A, 0x07, 0x03})));
    EXPECT_EQ(ReadMultiPacket3(ip(), 0x4A, 0x07, 0x03, out, sizeof out, kShortMs), 10);
    EXPECT_EQ(dev.received().back().bytes, B({0x47, 0x4A, 0x07, 0x03, 0x00}));
    // One byte too small: no partial copy.
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(ReadMultiPacket3(ip(), 0x4A, 0x07, 0x03, out, 9, kShortMs), 0);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(ReadMultiPacket3(ip(), 0x4A, 0x07, 0x03, out, 10, kShortMs), 10);

    // QueryMultiPacket: the caller's port, every request byte but the last compared.
    selection.clear();
    const Bytes req = B({0x47, 0x4A, 0x07, 0x03, 0x07});
    dev.onAny(reply(B({0x47, 0x4A, 0x07, 0x03})));
    EXPECT_EQ(QueryMultiPacket(ip(), dev.port(), req.data(), 5, out, sizeof out, kShortMs), 10);
    // Byte 3 differs from the request's 03. With all 5 request bytes given, 4 are compared and the
    // reply is refused; with length 4 the comparison stops before that byte.
    dev.onAny(reply(B({0x47, 0x4A, 0x07, 0x04})));
    EXPECT_EQ(QueryMultiPacket(ip(), dev.port(), req.data(), 5, out, sizeof out, kShortMs), 0);
    EXPECT_EQ(QueryMultiPacket(ip(), dev.port(), req.data(), 4, out, sizeof out, kShortMs), 10)
        << "a 4-byte request compares 3";
}

TEST_F(TransfersTest, Block194IsTakenWholeOrNotAtAll)
{
    const Bytes block = FragmentData(5, 194);
    const Bytes echo = B({0x47, 0x85, 0x0A, 0x02});
    struct Case { const char* what; FakeDevice::Responder answer; bool ok; };
    // A whole reply is 4 + 194 = 198 bytes. Bytes beyond the block are ignored, so 200 pass, while
    // 197 leave the buffer as it was.
    const std::vector<Case> cases = {
        {"whole block", FakeDevice::Fixed(Join(echo, block)), true},
        {"block and more", FakeDevice::Fixed(Join(Join(echo, block), B({1, 2}))), true},
        {"one byte short", FakeDevice::Fixed(Join(echo, Bytes(block.begin(), block.end() - 1))), false},
        {"other echo", FakeDevice::Fixed(Join(B({0x47, 0x85, 0x0A, 0x01}), block)), false},
        {"no reply", FakeDevice::Silent(), false},
    };
    for (const auto& c : cases) {
        dev.onAny(c.answer);
        for (auto read : {ReadBlock0A, ReadBlock0AIgnore}) {
            Bytes out(194, 0xEE);
            EXPECT_EQ(read(ip(), 0x85, out.data(), kShortMs), c.ok) << c.what;
            EXPECT_EQ(out, c.ok ? block : Bytes(194, 0xEE)) << "no stale or partial block: " << c.what;
        }
    }
    EXPECT_EQ(dev.received().back().bytes, echo);
}

TEST_F(TransfersTest, WriteBlock0AMarksTheBlockAndReportsTheEcho)
{
    Bytes block = FragmentData(6, 194);
    // Differs from the 01 that the sent copy must carry in the block's first byte, right after the
    // command, so a change to the caller's block would show.
    block[0] = 0x02;
    dev.onAny(FakeDevice::EchoHead(3));
    EXPECT_TRUE(WriteBlock0A(ip(), 0x85, block.data()));
    Bytes sent = block;
    sent[0] = 0x01;
    EXPECT_EQ(dev.received().back().bytes, Join(B({0x47, 0x85, 0x0A}), sent));
    EXPECT_EQ(block[0], 0x02) << "the caller's block is not changed";

    // An answer alone is not enough: its third byte is 0B instead of the 0A sent, so the write
    // counts as failed.
    dev.onAny(FakeDevice::Fixed(B({0x47, 0x85, 0x0B})));
    EXPECT_FALSE(WriteBlock0A(ip(), 0x85, block.data()));
}

TEST_F(TransfersTest, StreamStatusAndPidPassTables)
{
    int status = 9, bitrate = 9;
    dev.onAny(FakeDevice::Echo(B({0x01, 0x00, 0x80})));
    EXPECT_TRUE(ReadStreamStatus(ip(), 0x85, status, bitrate));
    EXPECT_EQ(status, 1);
    // The two bytes after the status are a packet count, high byte first: 0x0080 is 128, and (128
    // * 188) >> 7 = 188.
    EXPECT_EQ(bitrate, 188);
    EXPECT_EQ(dev.received().back().bytes, B({0x47, 0x85, 0x10}));
    dev.onAny(FakeDevice::Echo(B({0x03, 0xFF, 0xFF})));
    EXPECT_TRUE(ReadStreamStatus(ip(), 0x85, status, bitrate));
    EXPECT_EQ(bitrate, (0xFFFF * 188) >> 7);
    dev.onAny(FakeDevice::Silent());
    EXPECT_FALSE(ReadStreamStatus(ip(), 0x85, status, bitrate));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(bitrate, 0);

    dev.onAny(FakeDevice::Echo());
    const Bytes table = FragmentData(2, 20);
    EXPECT_TRUE(WritePidPassTable(ip(), 0x58, 2, table.data(), 20));
    // The last byte before the table counts 4-byte items: 20 / 4 = 5. One byte ends at 255, so the
    // 256 items below are refused before anything is sent.
    EXPECT_EQ(dev.received().back().bytes, Join(B({0x47, 0x58, 0x12, 2, 5}), table));
    dev.clearReceived();
    const Bytes big(256 * 4, 0);
    EXPECT_FALSE(WritePidPassTable(ip(), 0x58, 2, big.data(), 256 * 4)) << "256 items do not fit the count byte";
    EXPECT_EQ(dev.receivedCount(), 0u);

    dev.onAny(FakeDevice::Echo(B({2, 0x01, 0x00, 0x02, 0x00})));
    u8 out[8];
    // The device returns 5 bytes for a buffer of 8; the 0xEE fill shows that the other 3 are set
    // to zero.
    std::memset(out, 0xEE, sizeof out);
    EXPECT_TRUE(ReadPidPassTable(ip(), 0x58, 1, out, 8));
    EXPECT_EQ(Bytes(out, out + 8), B({2, 0x01, 0x00, 0x02, 0x00, 0, 0, 0}));
    EXPECT_EQ(dev.received().back().bytes, B({0x47, 0x58, 0x13, 1}));
}

TEST_F(TransfersTest, TableSlicesCarryLittleEndianFields)
{
    const Bytes table = FragmentData(4, 512);
    struct Case { std::size_t replyLen; bool ok; };
    // Nine header bytes and 512 data bytes make 521. Unlike with the 194-byte block, a longer
    // reply is refused too.
    for (const auto& c : {Case{521, true}, Case{520, false}, Case{522, false}}) {
        Bytes reply = Join(B({0x47, 0x58, 0x01, 0x02, 0x00, 0, 0, 0, 0}), table);
        reply.resize(c.replyLen, 0);
        dev.onAny(FakeDevice::Fixed(reply));
        Bytes out(512, 0xEE);
        EXPECT_EQ(ReadTableSlice(ip(), 0x58, 0x01, 2, out.data(), 512), c.ok) << c.replyLen;
        EXPECT_EQ(out, c.ok ? table : Bytes(512, 0xEE)) << c.replyLen;
    }
    EXPECT_EQ(dev.received().back().bytes, B({0x47, 0x58, 0x01, 0x02, 0x00}));

    dev.onAny(FakeDevice::Fixed(B({0x00})));
    EXPECT_TRUE(WriteTableSlice(ip(), 0x58, 0x02, 2, 2, table.data(), 512));
    EXPECT_EQ(dev.received().back().bytes, Join(B({0x47, 0x58, 0x02, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02}), table));

    const Bytes tlv = B({1, 2, 3});
    EXPECT_TRUE(WriteBlockWithHeader8(ip(), 0x58, 1, 4, 0x08, tlv.data(), 3));
    // An 8-byte header: command 08, then 1 as 01 00, the length 3 as 03 00, and the passed 4,
    // which goes out as 05.
    EXPECT_EQ(dev.received().back().bytes, B({0x47, 0x58, 0x08, 0x01, 0x00, 0x03, 0x00, 0x05, 1, 2, 3}));

    // Writes judge only whether a reply of at least one byte came (an empty
    // datagram stands in for a timeout, which these helpers wait 1000 ms for).
    dev.onAny(FakeDevice::Fixed({}));
    EXPECT_FALSE(WriteTableSlice(ip(), 0x58, 0x02, 2, 2, table.data(), 512));
    EXPECT_FALSE(WriteBlockWithHeader8(ip(), 0x58, 1, 4, 0x08, tlv.data(), 3));
}

TEST_F(TransfersTest, SelectedUnitHelpersSendNothingWithoutASelection)
{
    // The device would answer any request, so a false result comes from the selection rather than
    // from silence.
    dev.onAny(FakeDevice::Echo());
    u8 buf[1024] = {};
    int a = 0, b = 0;
    const std::vector<std::pair<const char*, std::function<bool()>>> helpers = {
        {"ReadMultiPacket3", [&] { return ReadMultiPacket3(ip(), 0x4A, 7, 1, buf, 1024, kShortMs) != 0; }},
        {"ReadMultiPacket4", [&] { return ReadMultiPacket4(ip(), 0x4A, 9, 1, 1, buf, 1024, kShortMs) != 0; }},
        {"ReadBlock0A", [&] { return ReadBlock0A(ip(), 0x85, buf, kShortMs); }},
        {"WriteBlock0A", [&] { return WriteBlock0A(ip(), 0x85, buf); }},
        {"ReadStreamStatus", [&] { return ReadStreamStatus(ip(), 0x85, a, b); }},
        {"ReadPidPassTable", [&] { return ReadPidPassTable(ip(), 0x58, 1, buf, 8); }},
        {"WritePidPassTable", [&] { return WritePidPassTable(ip(), 0x58, 1, buf, 8); }},
        {"ReadTableSlice", [&] { return ReadTableSlice(ip(), 0x58, 1, 2, buf, 512); }},
        {"WriteTableSlice", [&] { return WriteTableSlice(ip(), 0x58, 2, 2, 2, buf, 512); }},
        {"WriteBlockWithHeader8", [&] { return WriteBlockWithHeader8(ip(), 0x58, 1, 0, 8, buf, 3); }},
    };
    for (auto select : std::vector<std::function<void()>>{[&] { selection.clear(); },
                                                          [&] { selection.selectFreqPoint(); }}) {
        select();
        for (const auto& [name, call] : helpers)
            EXPECT_FALSE(call()) << name;
    }
    EXPECT_FALSE(dev.waitForRequests(1, 50ms));
}

TEST(TransferReplyDecoders, TakeWholeBlocksAndSlicesOnly)
{
    const StreamStatus s = DecodeStreamStatus(B({0x01, 0x00, 0x80}));
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.bitrate, 188);
    // Two bytes hold the status but only half of the count, so the status is kept and the bitrate
    // is 0.
    const StreamStatus cut = DecodeStreamStatus(B({0x02, 0x00}));
    EXPECT_EQ(cut.status, 2);
    EXPECT_EQ(cut.bitrate, 0) << "no half a packet count";

    for (std::size_t len : {519u, 520u, 521u, 522u}) {
        const Bytes reply(len, 0x33);
        EXPECT_EQ(DecodeTableSliceReply(reply, 512).has_value(), len == 521) << len;
    }
    EXPECT_FALSE(DecodeTableSliceReply({}, 0)) << "no reply is not an empty slice";

    const Bytes request = B({0x47, 0x44, 0x0A, 0x02});
    Bytes reply = Join(request, Bytes(kBlock194Size, 0x5A));
    const auto block = DecodeBlock194Reply(reply, request);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->size(), std::size_t{kBlock194Size});
    reply.pop_back();
    EXPECT_FALSE(DecodeBlock194Reply(reply, request)) << "one byte short";
    reply = Join(B({0x47, 0x44, 0x0A, 0x01}), Bytes(kBlock194Size, 0x5A));
    EXPECT_FALSE(DecodeBlock194Reply(reply, request)) << "foreign echo";
}
