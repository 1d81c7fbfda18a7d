// The two-output multiplexer's route table, program edit and program list
// codecs, and the tree texts built from its lists.
#include "core/ProgramListCodecs.h"
#include "devices/mux/Mux60Lists.h"
#include "devices/mux/Mux60Trees.h"
#include "widgets/ItemData.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace vek {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Different fills for the two parts show in a joined table which datagram a byte came from.
Bytes RouteDatagram(std::size_t tableBytes, std::uint8_t fill)
{
    Bytes d(9, 0x47);
    d.resize(9 + tableBytes, fill);
    return d;
}

// Case lengths include the nine head bytes: 1009 and 545 carry 1000 + 536 = 1536 table bytes. The
// bound is 2048 table bytes, so 1000 + 1048 joins and 1000 + 1049 is refused.
TEST(Mux60RouteTable, JoinTakesBothDatagramsFromByteNine)
{
    struct Case {
        const char* what;
        std::size_t first, second;  // datagram lengths
        bool joined;
    };
    const Case cases[] = {
        {"the unit's 1536 bytes", 9 + 1000, 9 + 536, true},
        {"a first datagram without table bytes", 9, 9 + 536, false},
        {"a second datagram without table bytes", 9 + 1000, 9, false},
        {"exactly the capacity", 9 + 1000, 9 + 1048, true},
        {"past the capacity", 9 + 1000, 9 + 1049, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes first = RouteDatagram(c.first - 9, 1);
        Bytes second = RouteDatagram(c.second - 9, 2);
        first.resize(c.first);
        second.resize(c.second);
        const auto table = JoinRouteTable(first, second);
        ASSERT_EQ(table.has_value(), c.joined);
        if (!c.joined)
            continue;
        // The 18 are the two nine-byte heads; a head left in front would also show as 0x47 instead
        // of 1.
        ASSERT_EQ(table->size(), c.first + c.second - 18);
        EXPECT_EQ(table->front(), 1);
        EXPECT_EQ(table->back(), 2);
    }
}

// The read carries no part number: the part with 1000 table bytes is the
// first (as in the write), the other the rest. A part that comes twice leaves
// the other missing, and a table is never joined from it.
TEST(Mux60RouteTable, JoinPlacesEachPartByItsLength)
{
    Bytes table(1536);
    // The factor 7 lets the bytes take 256 values before they repeat, so misplaced parts show:
    // place 0 holds 0, place 1000 holds 7000 mod 256 = 88.
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = std::uint8_t(i * 7);
    const Bytes head = {0x47, 0x60, 0x04, 0, 0, 0, 0, 0x06, 0x00};
    Bytes first = head;
    first.insert(first.end(), table.begin(), table.begin() + 1000);
    Bytes second = head;
    second.insert(second.end(), table.begin() + 1000, table.end());
    Bytes otherFirst = first;
    // Offset 20 is table byte 11. The result has a first part's length but other contents, so
    // looking for identical datagrams would not be enough to refuse the pair.
    otherFirst[20] ^= 0xFF;
    struct Case {
        const char* what;
        const Bytes& a;
        const Bytes& b;
        bool joined;
    };
    const Case cases[] = {
        {"in order", first, second, true},
        {"swapped", second, first, true},
        {"the first twice, the second missing", first, first, false},
        {"the second twice, the first missing", second, second, false},
        {"two different first parts", first, otherFirst, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto joined = JoinRouteTable(c.a, c.b);
        ASSERT_EQ(joined.has_value(), c.joined);
        if (c.joined) {
            EXPECT_EQ(*joined, table);
        }
    }
}

// A route byte lies at (input - 1) * 128 + index, with inputs from 1 and indexes from 0: input 3,
// index 5 gives 2 * 128 + 5 = 261, and input 12, index 127 gives 1535. Index 128 would reach the
// next input's row, or for input 12 the end of the table.
TEST(Mux60RouteTable, ARouteByteStaysInsideItsInputsRow)
{
    struct Case {
        int input, index;
        std::size_t tableBytes;
        int changedAt;  // -1: refused, the table untouched
    };
    const Case cases[] = {
        {1, 0, 1536, 0},     {12, 127, 1536, 1535}, {3, 5, 1536, 261},
        {12, 128, 1536, -1}, {1, -1, 1536, -1},     {0, 0, 1536, -1},
        {13, 0, 1536, -1},   {12, 127, 1535, -1},   // the unit reported a row too short
        {1, 0, 1000, -1},    // a table the first datagram would carry whole is not the unit's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "input " << c.input << " index " << c.index << " of " << c.tableBytes);
        Bytes table(c.tableBytes, 0);
        const bool set = SetRouteByte(table, c.input, c.index, ProgramRoute::B, 12);
        EXPECT_EQ(set, c.changedAt >= 0);
        // Comparing whole tables also catches a stray write beside the right byte, and a write
        // made by a refused call.
        Bytes expected(c.tableBytes, 0);
        if (c.changedAt >= 0)
            expected[std::size_t(c.changedAt)] = 2;
        EXPECT_EQ(table, expected);
    }
}

// Both datagrams carry the same head without a part number, so their order and length are what
// tell them apart. A table of 1000 bytes leaves nothing for a second datagram and gives an empty
// result, not half a pair.
TEST(Mux60RouteTable, WriteIsOneThousandBytesThenTheRest)
{
    Bytes table(1536);
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = std::uint8_t(i);
    const auto datagrams = RouteTableDatagrams(0x60, table);
    ASSERT_EQ(datagrams.size(), 2u);
    const Bytes head = {0x47, 0x60, 0x05, 0x06, 0x00, 0x00, 0x64, 0x01, 0x02};
    ASSERT_EQ(datagrams[0].size(), 1009u);
    ASSERT_EQ(datagrams[1].size(), 9u + 536u);
    EXPECT_EQ(Bytes(datagrams[0].begin(), datagrams[0].begin() + 9), head);
    EXPECT_EQ(Bytes(datagrams[1].begin(), datagrams[1].begin() + 9), head);
    // At the seam, table byte 999 is 231 and byte 1000 is 232; a byte dropped or doubled there
    // breaks one of these checks.
    EXPECT_EQ(datagrams[0][9 + 999], std::uint8_t(999));
    EXPECT_EQ(datagrams[1][9], std::uint8_t(1000));
    EXPECT_TRUE(RouteTableDatagrams(0x60, Bytes(1000)).empty());
}

// Route 0 is none, 1 is A and 2 is B. The index counts from 0, while the program numbers in tree
// texts count from 1.
ProgramRecord Mux60Fixture(int channel, int index, const char* name, std::uint8_t route)
{
    ProgramRecord r{};
    r.channel = std::uint32_t(channel);
    r.index = std::uint32_t(index);
    r.pmtPid = 0x0100;
    r.pcrPid = 0x0101;
    r.streamCount = 1;
    r.streamTypes[0] = 0x02;
    r.streamPids[0] = 0x0101;
    std::strncpy(r.name, name, kMaxNameChars);
    r.outputSelection = route;
    r.programNumber = 7;
    return r;
}

// Values above 255 show that one byte of each is sent: 0x10B becomes 0x0B, and 0x204 + 1 = 0x205
// becomes 0x05. The length field also counts the two bytes between itself and the TLV, hence
// length + 2 in a request of length + 8 bytes.
TEST(Mux60ProgramEdit, CarriesChannelLengthAndIndexBeforeTheTlv)
{
    ProgramRecord r = Mux60Fixture(0x10B, 0x204, "News", 1);
    r.ecmPidCount = 1;
    r.ecmPids[0] = 0x1FF0;
    const Bytes request = ProgramEditRequest(0x60, r);
    std::array<std::uint8_t, ProgramTlv::kMaxSize> tlv{};
    const int length = PackProgramTlvCa(r, tlv);
    ASSERT_GT(length, 0);
    ASSERT_EQ(request.size(), std::size_t(length) + 8);
    // Low bytes of channel and index; the index counts from 1 here.
    EXPECT_EQ(Bytes(request.begin(), request.begin() + 8),
              (Bytes{0x47, 0x60, 0x07, 0x0B, std::uint8_t((length + 2) >> 8), std::uint8_t(length + 2), 0x00, 0x05}));
    EXPECT_EQ(Bytes(request.begin() + 8, request.end()), Bytes(tlv.begin(), tlv.begin() + length));
}

// A list of three programs (with their service blocks, as units list them)
// in one datagram, and the same split over two.
// A list datagram of programs: flag 1 marks one of several, numbered from 1.
Bytes Mux60ListBytes(std::uint8_t programs, std::uint8_t flag, std::uint8_t number, std::uint8_t datagrams,
                     const Bytes& payload)
{
    // The payload starts at byte 8 in a single datagram, but at byte 11 with flag 1, because of
    // the three bytes added below.
    Bytes d = {0x47, 0x60, 0x08, 0x03, 0x00, 0x00, flag, programs};
    if (flag == 1)
        d.insert(d.end(), {0x01, number, datagrams});
    d.insert(d.end(), payload.begin(), payload.end());
    return d;
}

TEST(Mux60ProgramList, AListThatBreaksOffIsNotParsed)
{
    // Enough programs for a list of two datagrams.
    constexpr int kPrograms = 60;
    Bytes tlvs;
    const char* names[3] = {"One", "Two", "Three"};
    for (int i = 0; i < kPrograms; ++i) {
        std::array<std::uint8_t, ProgramTlv::kMaxSize> tlv{};
        const int n = PackProgramTlvCa2(Mux60Fixture(3, i, i < 3 ? names[i] : "More", std::uint8_t(i % 3)), tlv);
        tlvs.insert(tlvs.end(), tlv.begin(), tlv.begin() + n);
    }
    // Above 1000 bytes there is a second part, and up to 2000 that part is no longer than the
    // first.
    ASSERT_GT(tlvs.size(), 1000u);
    ASSERT_LE(tlvs.size(), 2000u);
    // The cut goes by byte count, so a program may begin in one part and end in the next; the
    // parts have to be joined before programs are read.
    const Bytes firstPart(tlvs.begin(), tlvs.begin() + 1000);
    const Bytes secondPart(tlvs.begin() + 1000, tlvs.end());
    const Bytes single = Mux60ListBytes(kPrograms, 0, 0, 0, tlvs);
    const Bytes part1 = Mux60ListBytes(kPrograms, 1, 1, 2, firstPart);
    const Bytes part2 = Mux60ListBytes(kPrograms, 1, 2, 2, secondPart);
    // 8 + 66 x 1000 bytes do not fit the 64 KB a list is assembled in.
    std::vector<Bytes> oversized;
    // Numbered 1 to 66 of 66, the set has no missing part that could explain the refusal.
    for (int k = 1; k <= 66; ++k)
        oversized.push_back(Mux60ListBytes(kPrograms, 1, std::uint8_t(k), 66, Bytes(1000, 0)));
    const std::vector<ReplyBytes> sixtySix(oversized.begin(), oversized.end());
    struct Case {
        const char* what;
        std::vector<ReplyBytes> datagrams;
        bool parsed;
    };
    const Case cases[] = {
        {"one datagram", {single}, true},
        {"two datagrams", {part1, part2}, true},
        {"the second datagram lost", {part1}, false},
        {"nothing came", {}, false},
        {"more datagrams than the list buffer holds", sixtySix, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto table = std::make_unique<ProgramTable>();
        // A stale count: a failed parse has to set it to 0, not leave the table as it was.
        table->programCount = 9;
        EXPECT_EQ(ParseTwoOutputProgramList(c.datagrams, *table), c.parsed);
        ASSERT_EQ(table->programCount, c.parsed ? std::uint32_t(kPrograms) : 0u);
        if (c.parsed) {
            EXPECT_STREQ(table->programs[2].name, "Three");
            EXPECT_EQ(table->programs[2].outputSelection, 2);
            EXPECT_EQ(table->programs[2].index, 2u);
            EXPECT_EQ(table->programs[2].channel, 3u);
        }
    }
}

// One program per route under a bare channel node, so a test sees which programs a fill keeps and
// how it words them.
class Mux60TreeTextTest : public ::testing::Test {
protected:
    Mux60TreeTextTest()
    {
        table->programCount = 3;
        // The blanks around the names tell the trees apart: input texts trim them, output texts
        // keep them.
        table->programs[0] = Mux60Fixture(3, 0, "  One ", 0);
        table->programs[1] = Mux60Fixture(3, 1, "Two ", 1);
        table->programs[2] = Mux60Fixture(3, 2, "Three", 2);
        channel = new QTreeWidgetItem(tree.invisibleRootItem(), {"CH3"});
    }
    std::vector<std::pair<QString, int>> Programs() const
    {
        std::vector<std::pair<QString, int>> out;
        for (int i = 0; i < channel->childCount(); ++i)
            out.emplace_back(channel->child(i)->text(0), NodeImage(channel->child(i)));
        return out;
    }

    std::unique_ptr<ProgramTable> table = std::make_unique<ProgramTable>();
    QTreeWidget tree;
    QTreeWidgetItem* channel;
};

// A routed program gets an arrow and image 4, an unrouted one image 6. The node value is the list
// index from 0, so Program 3 holds 2.
TEST_F(Mux60TreeTextTest, InputChannelShowsEveryProgramWithItsRoute)
{
    EXPECT_EQ(FillTwoOutputInputChannel(*table, channel, 3), 3);
    EXPECT_EQ(channel->text(0), "CH3 Program Count3");
    EXPECT_EQ(Programs(), (std::vector<std::pair<QString, int>>{
                              {"Program 1 One", 6}, {"Program 2 Two-->A", 4}, {"Program 3 Three-->B", 4}}));
    EXPECT_EQ(NodeValue(channel->child(2)), 2);
}

// Filtering does not renumber. With programs 0 and 2 on B, the second child still reads Program 3
// and holds value 2, its place in the full list, while the heading counts the two shown.
TEST_F(Mux60TreeTextTest, OutputChannelShowsItsRouteByListPlaceAndStoredName)
{
    table->programs[0].outputSelection = 2;
    EXPECT_EQ(FillTwoOutputOutputChannel(*table, channel, 3, ProgramRoute::B), 2);
    EXPECT_EQ(channel->text(0), "CH3 Program Count2");
    EXPECT_EQ(Programs(), (std::vector<std::pair<QString, int>>{{"Program 1   One ", 0}, {"Program 3 Three", 0}}));
    EXPECT_EQ(NodeValue(channel->child(1)), 2);
}

TEST_F(Mux60TreeTextTest, RouteChangeRewritesOneInputNode)
{
    FillTwoOutputInputChannel(*table, channel, 3);
    // The route comes from the argument and the name from the table, whose record 2 still says B
    // here.
    UpdateInputProgramNode(channel, *table, 2, ProgramRoute::None);
    EXPECT_EQ(channel->child(2)->text(0), "Program 3 Three");
    EXPECT_EQ(NodeImage(channel->child(2)), 6);
    UpdateInputProgramNode(channel, *table, 0, ProgramRoute::B);
    EXPECT_EQ(channel->child(0)->text(0), "Program 1 One-->B");
    EXPECT_EQ(NodeImage(channel->child(0)), 4);
    // No node for that index: nothing changes.
    UpdateInputProgramNode(channel, *table, 3, ProgramRoute::A);
    EXPECT_EQ(channel->childCount(), 3);
}

// An accented name (DVB default table) reads the same before and after its
// route changes.
TEST_F(Mux60TreeTextTest, RouteChangeKeepsAccentedName)
{
    // In the DVB default table 0xC2 is an acute accent that precedes its letter. The literals are
    // split because e is a hex digit and would be read as part of the escape.
    table->programs[2] = Mux60Fixture(3, 2, "T\xC2" "el\xC2" "e", 2);
    FillTwoOutputInputChannel(*table, channel, 3);
    EXPECT_EQ(channel->child(2)->text(0), QStringLiteral("Program 3 Télé-->B"));
    UpdateInputProgramNode(channel, *table, 2, ProgramRoute::A);
    EXPECT_EQ(channel->child(2)->text(0), QStringLiteral("Program 3 Télé-->A"));
}

}  // namespace
}  // namespace vek
