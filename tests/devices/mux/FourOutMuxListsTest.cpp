// The four-output multiplexer's wire forms: the list format, both program
// list formats, the route matrix, the program edit and the rate texts.
#include "core/ProgramListCodecs.h"
#include "devices/mux/FourOutMuxLists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace vek {
namespace {

using Bytes = std::vector<std::uint8_t>;

// High byte first: 0x0100 goes out as 01 00. The byte casts drop anything above the low sixteen
// bits.
void PushBe16(Bytes& out, unsigned v)
{
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

// One older-list program: A0 (route, scrambled, PMT, number, PCR), A1 (streams), A2 (name).
void PushOlderProgram(Bytes& out, std::uint8_t route, std::uint8_t scrambled, unsigned pmt, unsigned number,
                      const char* name)
{
    // A0 gives its length in two bytes, 00 08: route, scrambled and three 16-bit words. A1 and A2
    // below use a single length byte; A1's 6 covers two streams of a type byte and a PID.
    out.insert(out.end(), {0xA0, 0x00, 0x08, route, scrambled});
    PushBe16(out, pmt);
    PushBe16(out, number);
    PushBe16(out, pmt + 1);
    out.insert(out.end(), {0xA1, 0x06, 0x02});
    PushBe16(out, pmt + 1);
    out.push_back(0x04);
    PushBe16(out, pmt + 2);
    // The length leaves out the terminating zero and has one byte, so a name must stay under 256
    // characters.
    out.insert(out.end(), {0xA2, std::uint8_t(std::strlen(name))});
    out.insert(out.end(), name, name + std::strlen(name));
}

TEST(FourOutMuxLists, TheListFormatIsTheWordAtOffsetEight)
{
    Bytes identity(28, 0);
    identity[8] = 2;
    EXPECT_EQ(FourOutListFormat(identity), 2);
    identity[9] = 1;
    EXPECT_EQ(FourOutListFormat(identity), 0x102);
    // Eleven bytes still hold offsets 8 and 9, yet the answer is 0: the word has to be there
    // whole. With the 0xFF fill a partial read would show as a non-zero format.
    EXPECT_EQ(FourOutListFormat(Bytes(11, 0xFF)), 0) << "a block without the word";
}

TEST(FourOutMuxLists, OlderListsStepOverChannelOnesEcmPidsAndCaList)
{
    // Input 1: a scrambled program with its A3 block, a clear one, then the CA list.
    Bytes reply = {0x47, 0x47, 0x03, 0x01, 0, 0, 0, 2};
    PushOlderProgram(reply, 1, 1, 0x100, 7, "News");
    // This block lies between the two programs, so the parser must step over its four bytes to
    // land on the A0 of the second one.
    reply.insert(reply.end(), {0xA3, 0x04, 0x05, 0x01, 0x05, 0x02});
    PushOlderProgram(reply, 2, 0, 0x200, 8, "Sport");
    reply.insert(reply.end(), {0xA4, 0x04, 0x0B, 0x00, 0x01, 0x00});

    auto table = std::make_unique<ProgramTable>();
    ASSERT_TRUE(ParseFourOutList(kFourOutOlderLists, reply, *table));
    ASSERT_EQ(table->programCount, 2u);
    // The second program is the proof of the skip: a wrong step over the A3 block would garble
    // these fields. Its index is 1 because indexes count from zero.
    const ProgramRecord& second = table->programs[1];
    EXPECT_STREQ(second.name, "Sport");
    EXPECT_EQ(second.outputSelection, 2);
    EXPECT_EQ(second.programNumber, 8u);
    EXPECT_EQ(second.pmtPid, 0x200);
    EXPECT_EQ(second.channel, 1u);
    EXPECT_EQ(second.index, 1u);
    EXPECT_EQ(table->programs[0].scrambled, 1);
}

TEST(FourOutMuxLists, TheFormatChoosesTheParser)
{
    ProgramRecord record{};
    record.channel = 3;
    record.pmtPid = 0x300;
    record.programNumber = 9;
    record.outputSelection = 1;
    std::strcpy(record.name, "Movie");
    record.serviceType = 1;
    Bytes withService = {0x47, 0x47, 0x03, 0x03, 0, 0, 0, 1};
    std::array<std::uint8_t, ProgramTlv::kMaxSize> tlv{};
    const int n = PackProgramTlvCa2(record, tlv);
    withService.insert(withService.end(), tlv.begin(), tlv.begin() + n);

    struct Case {
        int format;
        bool parsed;
        std::uint32_t programs;
    };
    // The same bytes go through three formats, so the format number alone makes the difference. A
    // refused format must leave the table without programs.
    for (const Case c : {Case{kFourOutServiceLists, true, 1}, Case{1, false, 0}, Case{7, false, 0}}) {
        SCOPED_TRACE(c.format);
        auto table = std::make_unique<ProgramTable>();
        EXPECT_EQ(ParseFourOutList(c.format, withService, *table), c.parsed);
        ASSERT_EQ(table->programCount, c.programs);
        if (c.programs) {
            EXPECT_STREQ(table->programs[0].name, "Movie");
        }
    }
}

TEST(FourOutMuxLists, ARouteChangesOneByteOfTheUnitsMatrix)
{
    struct Case {
        std::uint8_t code;
        std::size_t size;
    };
    for (const Case c : {Case{1, 256}, Case{2, 512}, Case{3, 1024}}) {
        SCOPED_TRACE(c.size);
        // The last two header bytes are zero for the three sizes alike, so the size has to come
        // from the code byte.
        Bytes reply = {0x47, 0x47, 0x02, 0x06, 0x00, c.code, 0x00, 0x00, 0x00};
        for (std::size_t i = 0; i < c.size; ++i)
            reply.push_back(std::uint8_t(i % 3));
        std::optional<Bytes> matrix = RouteMatrixOfReply(reply);
        ASSERT_TRUE(matrix);
        ASSERT_EQ(matrix->size(), c.size);
        const Bytes before = *matrix;
        // The eight inputs share the matrix in equal rows. In 256 bytes a row is 32 wide, so index
        // 3 of input 2 is byte 32 + 3 = 35.
        const std::size_t row = c.size / 8;
        // Program index 3 of input 2 to output B.
        ASSERT_TRUE(SetRouteMatrixByte(*matrix, 2, 3, ProgramRoute::B));
        for (std::size_t i = 0; i < c.size; ++i)
            EXPECT_EQ((*matrix)[i], i == row + 3 ? 2 : before[i]) << i;
        const Bytes write = RouteMatrixWriteRequest(*matrix);
        // Unlike the reply above, the write carries the size, low byte first: 512 is 00 02.
        const Bytes head = {0x47, 0x47, 0x02, 0x06, 0x00, c.code, 0x00, std::uint8_t(c.size), std::uint8_t(c.size >> 8)};
        ASSERT_EQ(write.size(), 9 + c.size);
        EXPECT_EQ(Bytes(write.begin(), write.begin() + 9), head);
        EXPECT_EQ(Bytes(write.begin() + 9, write.end()), *matrix);
    }
}

TEST(FourOutMuxLists, AMatrixWithoutRoomForTheProgramIsNeverWritten)
{
    const auto reply = [](std::uint8_t code, std::size_t bytes) {
        Bytes r = {0x47, 0x47, 0x02, 0x06, 0x00, code, 0x00, 0x00, 0x02};
        r.resize(9 + bytes, 0);
        return r;
    };
    struct Case {
        const char* what;
        Bytes reply;
        std::size_t capacity = kRouteMatrixCapacity;
    };
    const Case unread[] = {
        {"400 bytes behind a code of 512", reply(2, 400)},
        {"an unknown size code", reply(4, 1024)},
        {"no size code", reply(0, 256)},
        {"the header alone", reply(1, 0)},
        {"past the capacity", reply(3, 1024), 512},
    };
    for (const Case& c : unread) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(RouteMatrixOfReply(c.reply, c.capacity));
    }

    struct Place {
        int input, index;
        bool set;
    };
    // A 256-byte matrix has 32 columns an input. Input 8, index 31 is its last byte, 7 * 32 + 31 =
    // 255; input 1, index 32 is still inside the matrix but belongs to input 2, so a check against
    // the total size would miss it.
    for (const Place p : {Place{1, 31, true}, Place{1, 32, false}, Place{8, 31, true}, Place{0, 0, false},
                          Place{9, 0, false}, Place{2, -1, false}}) {
        SCOPED_TRACE(std::to_string(p.input) + "/" + std::to_string(p.index));
        Bytes matrix(256, 0);
        EXPECT_EQ(SetRouteMatrixByte(matrix, p.input, p.index, ProgramRoute::A), p.set);
        if (!p.set) {
            EXPECT_EQ(matrix, Bytes(256, 0)) << "k >= P would land in the next input's row";
        }
    }
    // 300 divides into no known matrix size, so the route is refused and the request comes back
    // empty, which leaves nothing to send.
    Bytes odd(300, 0);
    EXPECT_FALSE(SetRouteMatrixByte(odd, 1, 0, ProgramRoute::A));
    EXPECT_TRUE(RouteMatrixWriteRequest(odd).empty());
}

TEST(FourOutMuxLists, AProgramEditNamesItsInputAndIndexAndCountsItsTlv)
{
    ProgramRecord record{};
    record.channel = 2;
    record.index = 4;
    record.pmtPid = 0x120;
    record.programNumber = 5;
    record.streamCount = 1;
    record.streamTypes[0] = 2;
    record.streamPids[0] = 0x121;
    std::strcpy(record.name, "Five");
    for (int format : {kFourOutOlderLists, kFourOutServiceLists}) {
        SCOPED_TRACE(format);
        const Bytes edit = FourOutProgramEditRequest(record, format);
        ASSERT_GT(edit.size(), 8u);
        EXPECT_EQ(Bytes(edit.begin(), edit.begin() + 4), (Bytes{0x47, 0x47, 0x07, 0x02}));
        // The edit numbers programs from one: index 4 goes out as 00 05.
        EXPECT_EQ(Bytes(edit.begin() + 6, edit.begin() + 8), (Bytes{0x00, 0x05}));
        // The length, high byte first, counts the TLV plus the two bytes of the program number
        // before it.
        EXPECT_EQ(std::size_t(edit[4] << 8 | edit[5]), edit.size() - 8 + 2);
        std::array<std::uint8_t, ProgramTlv::kMaxSize> tlv{};
        const int n = format == kFourOutServiceLists ? PackProgramTlvCa2(record, tlv) : PackProgramTlvCa(record, tlv);
        EXPECT_EQ(Bytes(edit.begin() + 8, edit.end()), Bytes(tlv.begin(), tlv.begin() + n));
    }
}

TEST(FourOutMuxLists, RatesShowExactlyInMbps)
{
    // Trailing zeros go, so 12500 reads 12.5 and 38000 reads 38. The sign of -1 must survive
    // although its whole Mbps part is zero.
    const std::pair<std::int64_t, const char*> cases[] = {
        {188, "0.188"}, {376, "0.376"}, {38000, "38"}, {12500, "12.5"}, {0, "0"}, {1, "0.001"}, {-1, "-0.001"},
    };
    for (const auto& [kbps, text] : cases)
        EXPECT_EQ(KbpsAsMbpsText(kbps), text) << kbps;
}

}  // namespace
}  // namespace vek
