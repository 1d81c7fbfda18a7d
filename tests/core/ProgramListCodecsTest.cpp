#include "core/ProgramListCodecs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace vek;

namespace {

using Buffer = std::vector<std::uint8_t>;

// One program as a device would list it; the fixtures below write its bytes
// by hand, independently of the encoders under test.
struct ListedProgram {
    std::uint8_t outputSelection = 0;
    std::uint8_t scrambled = 0;
    std::uint16_t pmtPid = 0x100;
    std::uint16_t programNumber = 1;
    std::uint16_t pcrPid = 0x101;
    std::vector<std::pair<std::uint8_t, std::uint16_t>> streams;
    std::string name = "P";
    std::vector<std::uint16_t> ecmPids;
    std::uint8_t serviceType = 1;
    std::string provider = "prov";
};

void Put16(Buffer& b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

class ListBytes {
public:
    // A header of `size` bytes: channel in byte 3 (when it fits), count at countAt.
    ListBytes(std::size_t size, std::size_t countAt, std::uint8_t channel, std::uint8_t count)
    {
        bytes.assign(size, 0);
        bytes[0] = 0x47;
        if (size > 3 && countAt != 3)
            bytes[3] = channel;
        bytes[countAt] = count;
    }

    ListBytes& program(const ListedProgram& p, bool withA3, bool withA5)
    {
        Buffer body;
        body.push_back(p.outputSelection);
        body.push_back(p.scrambled);
        Put16(body, p.pmtPid);
        Put16(body, p.programNumber);
        Put16(body, p.pcrPid);
        body.push_back(0xA1);
        body.push_back(static_cast<std::uint8_t>(3 * p.streams.size()));
        for (auto [type, pid] : p.streams) {
            body.push_back(type);
            Put16(body, pid);
        }
        body.push_back(0xA2);
        body.push_back(static_cast<std::uint8_t>(p.name.size()));
        body.insert(body.end(), p.name.begin(), p.name.end());
        if (withA3) {
            body.push_back(0xA3);
            body.push_back(static_cast<std::uint8_t>(2 * p.ecmPids.size()));
            for (std::uint16_t pid : p.ecmPids)
                Put16(body, pid);
        }
        if (withA5) {
            body.push_back(0xA5);
            body.push_back(static_cast<std::uint8_t>(p.provider.size() + 2));
            body.push_back(p.serviceType);
            body.push_back(static_cast<std::uint8_t>(p.provider.size()));
            body.insert(body.end(), p.provider.begin(), p.provider.end());
        }
        bytes.push_back(0xA0);
        Put16(bytes, static_cast<std::uint16_t>(body.size()));
        bytes.insert(bytes.end(), body.begin(), body.end());
        ends.push_back(bytes.size());
        return *this;
    }

    ListBytes& emptySlot()
    {
        bytes.insert(bytes.end(), {0xA0, 0x00, 0x00});
        ends.push_back(bytes.size());
        return *this;
    }

    ListBytes& caList(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& entries)
    {
        bytes.push_back(0xA4);
        bytes.push_back(static_cast<std::uint8_t>(4 * entries.size()));
        for (auto [id, pid] : entries) {
            Put16(bytes, id);
            Put16(bytes, pid);
        }
        return *this;
    }

    Buffer bytes;
    std::vector<std::size_t> ends;  // where each program ends
};

std::unique_ptr<ProgramTable> NewTable()
{
    auto t = std::make_unique<ProgramTable>();
    std::memset(t.get(), 0, sizeof *t);
    return t;
}

// An exactly sized copy, so that a read past the end touches foreign memory
// under the address sanitizer.
Buffer Prefix(const Buffer& b, std::size_t n) { return Buffer(b.begin(), b.begin() + static_cast<long>(n)); }

// The TLV forms of the parsers, as the table of variants below drives them.
struct Variant {
    const char* name;
    std::size_t headerSize;
    std::size_t countAt;
    bool hasA5;
    bool recognisesEmptySlots;
    bool storesEcm;
    bool storesCa;
    std::function<ParseResult(const Buffer&, ProgramTable&, CaSystemList&)> parse;
};

const std::vector<Variant>& Variants()
{
    static const std::vector<Variant> variants = {
        {"List", 8, 7, true, true, true, true,
         [](const Buffer& b, ProgramTable& t, CaSystemList& ca) { return ParseProgramList(b, t, ca); }},
        {"C", 8, 7, false, true, true, true,
         [](const Buffer& b, ProgramTable& t, CaSystemList& ca) { return ParseProgramListC(b, t, ca); }},
        {"9", 9, 8, true, true, true, true,
         [](const Buffer& b, ProgramTable& t, CaSystemList& ca) { return ParseProgramList9(b, t, ca); }},
        {"4", 4, 3, true, true, true, true,
         [](const Buffer& b, ProgramTable& t, CaSystemList& ca) { return ParseProgramList4(b, 1, t, ca); }},
        {"A", 8, 7, false, false, false, false,
         [](const Buffer& b, ProgramTable& t, CaSystemList&) { return ParseProgramListA(b, t); }},
        {"B", 8, 7, false, false, true, true,
         [](const Buffer& b, ProgramTable& t, CaSystemList& ca) {
             ByteReader r(b);
             return ParseProgramListB(r, t, ca);
         }},
    };
    return variants;
}

// Channel 1: a plain program, a scrambled one with two ECM PIDs, a plain one,
// then the CA list.
ListBytes ThreePrograms(const Variant& v)
{
    ListedProgram plain;
    plain.outputSelection = 2;
    plain.pmtPid = 0x0100;
    plain.programNumber = 0x0101;
    plain.pcrPid = 0x0102;
    plain.streams = {{0x02, 0x0110}, {0x04, 0x0120}};
    plain.name = "News";
    ListedProgram scrambled = plain;
    scrambled.scrambled = 0x80;  // any non-zero byte
    scrambled.pmtPid = 0x0200;
    scrambled.ecmPids = {0x0601, 0x0602};
    scrambled.name = "Movies";
    ListedProgram third = plain;
    third.pmtPid = 0x0300;
    third.name = "";
    ListBytes list(v.headerSize, v.countAt, 1, 3);
    list.program(plain, false, v.hasA5).program(scrambled, true, v.hasA5).program(third, false, v.hasA5);
    list.caList({{0x0B00, 0x0700}, {0x0B01, 0x0701}});
    return list;
}

}  // namespace

TEST(ProgramListParsers, EveryFormReadsAWellFormedList)
{
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(v.name);
        const ListBytes list = ThreePrograms(v);
        auto table = NewTable();
        CaSystemList ca{};
        ASSERT_EQ(v.parse(list.bytes, *table, ca), ParseResult::Complete);
        ASSERT_EQ(table->programCount, 3u);

        const ProgramRecord& p0 = table->programs[0];
        EXPECT_EQ(p0.channel, 1u);
        EXPECT_EQ(p0.index, 0u);
        EXPECT_EQ(p0.outputSelection, 2);
        EXPECT_EQ(p0.scrambled, 0);
        EXPECT_EQ(p0.pmtPid, 0x0100);
        EXPECT_EQ(p0.programNumber, 0x0101u);
        EXPECT_EQ(p0.pcrPid, 0x0102);
        ASSERT_EQ(p0.streamCount, 2);
        EXPECT_EQ(p0.streamTypes[1], 0x04);
        EXPECT_EQ(p0.streamPids[1], 0x0120);
        EXPECT_STREQ(p0.name, "News");
        EXPECT_STREQ(p0.serviceProvider, v.hasA5 ? "prov" : "");

        const ProgramRecord& p1 = table->programs[1];
        EXPECT_EQ(p1.index, 1u);
        EXPECT_EQ(p1.scrambled, 0x80) << "the unit's own byte";
        EXPECT_STREQ(p1.name, "Movies");
        if (v.storesEcm) {
            ASSERT_EQ(p1.ecmPidCount, 2);
            EXPECT_EQ(p1.ecmPids[1], 0x0602);
        } else {
            EXPECT_EQ(p1.ecmPidCount, 0);
        }
        EXPECT_EQ(table->programs[2].pmtPid, 0x0300);
        EXPECT_STREQ(table->programs[2].name, "");

        if (v.storesCa) {
            ASSERT_EQ(ca.count, 2);
            EXPECT_EQ(ca.caSystemId[1], 0x0B01);
            EXPECT_EQ(ca.caPid[1], 0x0701);
        } else {
            EXPECT_EQ(ca.count, 0);
        }
    }
}

TEST(ProgramListParsers, TruncatedRepliesKeepTheProgramsReadCompletely)
{
    for (const Variant& v : Variants()) {
        const ListBytes list = ThreePrograms(v);
        for (std::size_t cut = 0; cut < list.bytes.size(); ++cut) {
            SCOPED_TRACE(std::string(v.name) + " cut at " + std::to_string(cut));
            auto table = NewTable();
            CaSystemList ca{};
            EXPECT_EQ(v.parse(Prefix(list.bytes, cut), *table, ca), ParseResult::Truncated);
            std::uint32_t complete = 0;
            while (complete < list.ends.size() && list.ends[complete] <= cut)
                ++complete;
            EXPECT_EQ(table->programCount, complete);
            if (complete > 0) {
                EXPECT_STREQ(table->programs[0].name, "News");
            }
            EXPECT_EQ(ca.count, 0) << "an incomplete CA list is not stored";
        }
    }
}

TEST(ProgramListParsers, CountsAboveCapacityAreClampedAndTheRestIsSkipped)
{
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(v.name);
        ListedProgram p;
        ListBytes list(v.headerSize, v.countAt, 1, 130);
        for (int i = 0; i < 129; ++i) {
            p.pmtPid = static_cast<std::uint16_t>(0x100 + i);
            list.program(p, false, v.hasA5);
        }
        ListedProgram last = p;
        last.scrambled = 1;
        last.ecmPids = {0x0605};
        list.program(last, true, v.hasA5).caList({{0x0B00, 0x0700}});

        auto table = NewTable();
        CaSystemList ca{};
        EXPECT_EQ(v.parse(list.bytes, *table, ca), ParseResult::Clamped);
        EXPECT_EQ(table->programCount, 128u);
        EXPECT_EQ(table->programs[127].index, 127u);
        EXPECT_EQ(table->programs[127].pmtPid, 0x100 + 127);
        // The CA list behind the surplus programs is still found.
        EXPECT_EQ(ca.count, v.storesCa ? 1 : 0);
    }
}

TEST(ProgramListParsers, StreamsNameAndEcmPidsBeyondTheRecordAreCut)
{
    ListedProgram big;
    big.scrambled = 1;
    for (int i = 0; i < 40; ++i) {
        big.streams.push_back({0x1B, static_cast<std::uint16_t>(0x200 + i)});
        big.ecmPids.push_back(static_cast<std::uint16_t>(0x700 + i));
    }
    big.name = std::string(40, 'N');
    ListedProgram next;
    next.pmtPid = 0x0999;
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(v.name);
        ListBytes list(v.headerSize, v.countAt, 1, 2);
        list.program(big, true, v.hasA5).program(next, false, v.hasA5).caList({});
        auto table = NewTable();
        CaSystemList ca{};
        EXPECT_EQ(v.parse(list.bytes, *table, ca), ParseResult::Clamped);
        const ProgramRecord& r = table->programs[0];
        EXPECT_EQ(r.streamCount, 32);
        EXPECT_EQ(r.streamPids[31], 0x200 + 31);
        EXPECT_EQ(std::string(r.name), std::string(32, 'N'));
        EXPECT_EQ(r.ecmPidCount, v.storesEcm ? 32 : 0);
        EXPECT_EQ(table->programs[1].pmtPid, 0x0999) << "the next program is found behind the cut ones";
    }
}

TEST(ProgramListParsers, EmptySlotsAreSkippedWhereTheFormHasThem)
{
    ListedProgram p;
    p.pmtPid = 0x0456;
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(v.name);
        ListBytes list(v.headerSize, v.countAt, 1, 2);
        list.emptySlot().program(p, false, v.hasA5);
        auto table = NewTable();
        CaSystemList ca{};
        const ParseResult result = v.parse(list.bytes, *table, ca);
        if (v.recognisesEmptySlots) {
            EXPECT_EQ(result, ParseResult::Complete);
            EXPECT_EQ(table->programs[0].channel, 1u);
            EXPECT_EQ(table->programs[0].pmtPid, 0) << "an empty slot keeps only channel and index";
            EXPECT_EQ(table->programs[1].index, 1u);
            EXPECT_EQ(table->programs[1].pmtPid, 0x0456);
        } else {
            // The older forms read the slot's bytes as a program and run off the end.
            EXPECT_EQ(result, ParseResult::Truncated);
        }
    }
}

TEST(ProgramListParsers, ProviderOf255BytesIsHeldWholeAndStepsOverAll)
{
    ListedProgram p;
    p.provider = std::string(255, 'x');
    ListedProgram next;
    next.pmtPid = 0x0777;
    ListBytes list(8, 7, 2, 2);
    list.program(p, false, true).program(next, false, true);
    auto table = NewTable();
    CaSystemList ca{};
    EXPECT_EQ(ParseProgramList(list.bytes, *table, ca), ParseResult::Complete);
    EXPECT_EQ(std::string(table->programs[0].serviceProvider), std::string(255, 'x'));
    EXPECT_EQ(table->programs[1].pmtPid, 0x0777);
}

TEST(ProgramListParsers, ListsWithoutScrambledProgramsLeaveTheCaListCleared)
{
    ListedProgram p;
    ListBytes list(8, 7, 3, 1);
    list.program(p, false, true);
    auto table = NewTable();
    CaSystemList ca{};
    ca.count = 5;
    EXPECT_EQ(ParseProgramList(list.bytes, *table, ca), ParseResult::Complete);
    EXPECT_EQ(ca.count, 0);
}

TEST(ProgramListParsers, OlderListsStepOverEcmPidsOfChannel1Only)
{
    ListedProgram scrambled;
    scrambled.scrambled = 1;
    scrambled.ecmPids = {0x0601};
    ListedProgram next;
    next.pmtPid = 0x0888;

    // Channel 2 sends no A3: the next program follows the name directly.
    ListBytes ch2(8, 7, 2, 2);
    ch2.program(scrambled, false, false).program(next, false, false);
    auto table = NewTable();
    table->programs[0].serviceType = 0x55;  // the older form fills the table in place
    EXPECT_EQ(ParseProgramListA(ch2.bytes, *table), ParseResult::Complete);
    EXPECT_EQ(table->programs[1].pmtPid, 0x0888);
    EXPECT_EQ(table->programs[0].serviceType, 0x55);

    ListBytes ch1(8, 7, 1, 2);
    ch1.program(scrambled, true, false).program(next, false, false).caList({{1, 2}});
    table = NewTable();
    EXPECT_EQ(ParseProgramListA(ch1.bytes, *table), ParseResult::Complete);
    EXPECT_EQ(table->programs[1].pmtPid, 0x0888);
    EXPECT_EQ(table->programs[0].ecmPidCount, 0);
}

TEST(ProgramListParsers, TeletextListsLeaveTheCursorBehindTheList)
{
    ListedProgram scrambled;
    scrambled.scrambled = 1;
    scrambled.ecmPids = {0x0601};
    ListBytes list(8, 7, 1, 1);
    list.program(scrambled, true, false).caList({{0x0B00, 0x0700}});
    const std::size_t listEnd = list.bytes.size();
    list.bytes.push_back(0xEE);
    auto table = NewTable();
    CaSystemList ca{};
    ByteReader r(list.bytes);
    EXPECT_EQ(ParseProgramListB(r, *table, ca), ParseResult::Complete);
    EXPECT_EQ(r.pos(), listEnd);
}

TEST(ProgramListParsers, RereadingAListDoesNotGrowTheEcmPidsOfLaterPrograms)
{
    // More than 32 scrambled programs on channel 1, read twice into one table.
    ListedProgram p;
    p.scrambled = 1;
    p.ecmPids = {0x0601, 0x0602};
    ListBytes list(8, 7, 1, 40);
    for (int i = 0; i < 40; ++i)
        list.program(p, true, false);
    list.caList({{0x0B00, 0x0700}});
    auto table = NewTable();
    CaSystemList ca{};
    for (int pass = 0; pass < 3; ++pass) {
        ByteReader r(list.bytes);
        ASSERT_EQ(ParseProgramListB(r, *table, ca), ParseResult::Complete);
        EXPECT_EQ(table->programs[39].ecmPidCount, 2) << "pass " << pass;
    }
}

namespace {

// A compact entry: PMT and PCR PID, eight stream words (little-endian), a
// 15-byte name and the output selection.
void CompactEntry(Buffer& b, std::uint16_t pmt, std::vector<std::uint16_t> words, const std::string& name,
                  std::uint8_t selection)
{
    auto le = [&](std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    le(pmt);
    le(static_cast<std::uint16_t>(pmt + 1));
    words.resize(8, 0);
    for (std::uint16_t w : words)
        le(w);
    std::string n = name;
    n.resize(15, '\0');
    b.insert(b.end(), n.begin(), n.end());
    b.push_back(selection);
}

struct CompactList {
    Buffer bytes;
    std::size_t entriesEnd = 0;
};

// Two programs; for channel 1 one CA system with an ECM PID for program 1.
CompactList TwoCompactPrograms(std::uint8_t count = 2, int entries = 2)
{
    CompactList list;
    Buffer& b = list.bytes;
    b.push_back(count);
    CompactEntry(b, 0x0100, {0x2011, 0x8012, 0x0000, 0x2013}, "First", 1);
    for (int i = 1; i < entries; ++i)
        CompactEntry(b, static_cast<std::uint16_t>(0x0200 + i), {0x4021}, "A name of 15 ch", 0);
    list.entriesEnd = b.size();
    b.insert(b.end(), {0x81, 0x84});  // program numbers: length 4 (top bit not counted)
    Put16(b, 0x0011);
    Put16(b, 0x0022);
    b.insert(b.end(), {0x82, 3 * 2 + 4});
    Put16(b, 0x0B00);
    Put16(b, 0x0700);
    b.insert(b.end(), {0x00, 0x00, 0x00, 0x01, 0x06, 0x01});
    return list;
}

}  // namespace

TEST(CompactProgramList, ReadsEntriesNumbersAndChannel1CaEntries)
{
    const CompactList list = TwoCompactPrograms();
    auto table = NewTable();
    CaSystemList ca{};
    ASSERT_EQ(ParseCompactProgramList(list.bytes, *table, 1, ca), ParseResult::Complete);
    ASSERT_EQ(table->programCount, 2u);
    const ProgramRecord& p0 = table->programs[0];
    EXPECT_EQ(p0.channel, 1u);
    EXPECT_EQ(p0.pmtPid, 0x0100);
    EXPECT_EQ(p0.pcrPid, 0x0101);
    ASSERT_EQ(p0.streamCount, 2) << "a word with PID 0 ends the streams";
    EXPECT_EQ(p0.streamTypes[0], 1);
    EXPECT_EQ(p0.streamPids[0], 0x0011);
    EXPECT_EQ(p0.streamTypes[1], 4);
    EXPECT_EQ(p0.streamPids[1], 0x0012);
    EXPECT_STREQ(p0.name, "First");
    EXPECT_EQ(p0.outputSelection, 1);
    EXPECT_EQ(p0.programNumber, 0x11u);
    EXPECT_EQ(p0.scrambled, 0);
    EXPECT_STREQ(table->programs[1].name, "A name of 15 ch");
    EXPECT_EQ(table->programs[1].index, 1u);
    EXPECT_EQ(table->programs[1].programNumber, 0x22u);
    EXPECT_EQ(table->programs[1].scrambled, 1);
    ASSERT_EQ(table->programs[1].ecmPidCount, 1);
    EXPECT_EQ(table->programs[1].ecmPids[0], 0x0601);
    ASSERT_EQ(ca.count, 1);
    EXPECT_EQ(ca.caSystemId[0], 0x0B00);
    EXPECT_EQ(ca.caPid[0], 0x0700);

    // Other channels carry no CA part: the list ends behind the numbers.
    table = NewTable();
    CaSystemList other{};
    const Buffer ch2(list.bytes.begin(), list.bytes.begin() + static_cast<long>(list.entriesEnd + 6));
    EXPECT_EQ(ParseCompactProgramList(ch2, *table, 2, other), ParseResult::Complete);
    EXPECT_EQ(other.count, 0);
    EXPECT_EQ(table->programs[1].ecmPidCount, 0);
}

// A program's scrambled byte in the CA part is kept as the unit lists it, so
// that a write of the program sends the unit's own byte.
TEST(CompactProgramList, AScrambledByteIsKeptAsListed)
{
    for (const std::uint8_t listed : std::initializer_list<std::uint8_t>{0x01, 0x80, 0xFF}) {
        SCOPED_TRACE(int(listed));
        CompactList list = TwoCompactPrograms();
        list.bytes[list.bytes.size() - 3] = listed;  // program 1's byte of the one CA system
        auto table = NewTable();
        CaSystemList ca{};
        ASSERT_EQ(ParseCompactProgramList(list.bytes, *table, 1, ca), ParseResult::Complete);
        EXPECT_EQ(table->programs[0].scrambled, 0);
        EXPECT_EQ(table->programs[1].scrambled, listed);
    }
}

TEST(CompactProgramList, ShortRepliesAndCountsAboveCapacity)
{
    const CompactList list = TwoCompactPrograms();
    for (std::size_t cut = 0; cut < list.bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        auto table = NewTable();
        CaSystemList ca{};
        EXPECT_EQ(ParseCompactProgramList(Prefix(list.bytes, cut), *table, 1, ca), ParseResult::Truncated);
        EXPECT_LE(table->programCount, cut <= 1 ? 0u : (cut - 1) / 36);
    }

    // A count of 255 with 130 entries present: the table keeps 128, and the
    // reply runs out before the rest.
    const CompactList many = TwoCompactPrograms(255, 130);
    auto table = NewTable();
    CaSystemList ca{};
    EXPECT_EQ(ParseCompactProgramList(many.bytes, *table, 1, ca), ParseResult::Truncated);
    EXPECT_EQ(table->programCount, 128u);

    // 130 announced and present: clamped, and the numbers behind them are read.
    const CompactList clamped = TwoCompactPrograms(130, 130);
    table = NewTable();
    EXPECT_EQ(ParseCompactProgramList(clamped.bytes, *table, 1, ca), ParseResult::Clamped);
    EXPECT_EQ(table->programCount, 128u);
    EXPECT_EQ(table->programs[1].programNumber, 0x22u);
}

TEST(CompactProgramList, RereadingDoesNotKeepStaleScrambledFlags)
{
    CompactList list = TwoCompactPrograms();
    auto table = NewTable();
    CaSystemList ca{};
    ParseCompactProgramList(list.bytes, *table, 1, ca);
    ASSERT_EQ(table->programs[1].scrambled, 1);
    list.bytes[list.bytes.size() - 3] = 0;  // program 1 no longer scrambled
    list.bytes[list.bytes.size() - 2] = 0;
    list.bytes[list.bytes.size() - 1] = 0;
    ParseCompactProgramList(list.bytes, *table, 1, ca);
    EXPECT_EQ(table->programs[1].scrambled, 0);
    EXPECT_EQ(table->programs[1].ecmPidCount, 0);
}

TEST(ProgramListParsers, AShorterListLeavesNothingOfALongerOneBehindItsCount)
{
    const auto teletext = [](int count) {
        ListBytes list(8, 7, 2, static_cast<std::uint8_t>(count));
        for (int i = 0; i < count; ++i) {
            ListedProgram p;
            p.pmtPid = static_cast<std::uint16_t>(0x100 + i);
            p.programNumber = static_cast<std::uint16_t>(i + 1);
            p.name = "Program " + std::to_string(i);
            p.streams = {{2, static_cast<std::uint16_t>(0x200 + i)}};
            list.program(p, false, false);
        }
        return list.bytes;
    };
    struct Case {
        const char* what;
        std::function<ParseResult(const Buffer&, ProgramTable&, CaSystemList&)> parse;
        Buffer longer;
        Buffer shorter;
        std::uint32_t count;  // of the shorter list
    };
    const auto compact = [](const Buffer& b, ProgramTable& t, CaSystemList& ca) {
        return ParseCompactProgramList(b, t, 1, ca);
    };
    const auto formB = [](const Buffer& b, ProgramTable& t, CaSystemList& ca) {
        ByteReader r(b);
        return ParseProgramListB(r, t, ca);
    };
    const Case cases[] = {
        {"compact, three programs, then two", compact, TwoCompactPrograms(3, 3).bytes, TwoCompactPrograms().bytes, 2},
        // The numbers and CA triples of two programs behind a list of one.
        {"compact, numbers past the count", compact, TwoCompactPrograms().bytes, TwoCompactPrograms(1, 1).bytes, 1},
        {"teletext, three programs, then two", formB, teletext(3), teletext(2), 2},
    };
    ProgramRecord empty;
    std::memset(&empty, 0, sizeof empty);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto table = NewTable();
        CaSystemList ca{};
        ASSERT_EQ(c.parse(c.longer, *table, ca), ParseResult::Complete);
        ASSERT_EQ(c.parse(c.shorter, *table, ca), ParseResult::Complete);
        ASSERT_EQ(table->programCount, c.count);
        for (std::uint32_t k = c.count; k < 4; ++k)
            EXPECT_EQ(std::memcmp(&table->programs[k], &empty, sizeof empty), 0) << "record " << k;
    }
}

namespace {

ProgramRecord SampleRecord()
{
    ProgramRecord r{};
    r.outputSelection = 3;
    r.scrambled = 1;
    r.pmtPid = 0x0100;
    r.programNumber = 0x12345;  // only the low 16 bits travel
    r.pcrPid = 0x0101;
    r.streamCount = 2;
    r.streamTypes[0] = 0x02;
    r.streamPids[0] = 0x0110;
    r.streamTypes[1] = 0x04;
    r.streamPids[1] = 0x0120;
    std::strcpy(r.name, "News");
    r.serviceType = 0x19;
    std::strcpy(r.serviceProvider, "Prov");
    return r;
}

}  // namespace

TEST(ProgramTlvEncoders, WriteTheElementsOfEachForm)
{
    ProgramRecord r = SampleRecord();
    std::uint8_t out[ProgramTlv::kMaxSize];

    // Two streams and a four-letter name: 13 + 6 + 2 + 4 bytes.
    ASSERT_EQ(PackProgramTlv(r, out), 25);
    const std::uint8_t expected[] = {0xA0, 0x00, 22,   3,    1,    0x01, 0x00, 0x23, 0x45,
                                     0x01, 0x01, 0xA1, 6,    0x02, 0x01, 0x10, 0x04, 0x01,
                                     0x20, 0xA2, 4,    'N',  'e',  'w',  's'};
    EXPECT_EQ(0, std::memcmp(out, expected, sizeof expected));

    EXPECT_EQ(PackProgramTlvCa(r, out), 25) << "no A3 without ECM PIDs";
    r.ecmPidCount = 1;
    r.ecmPids[0] = 0x0601;
    ASSERT_EQ(PackProgramTlvCa(r, out), 29);
    EXPECT_EQ(out[25], 0xA3);
    EXPECT_EQ(out[26], 2);
    EXPECT_EQ(out[2], 26);
    ASSERT_EQ(PackProgramTlvCa2(r, out), 29 + 4 + 4);
    const std::uint8_t a5[] = {0xA5, 6, 0x19, 4, 'P', 'r', 'o', 'v'};
    EXPECT_EQ(0, std::memcmp(out + 29, a5, sizeof a5));
    EXPECT_EQ(out[2], 34);
}

TEST(ProgramTlvEncoders, LengthBytesNeverWrapAndSmallBuffersAreRefused)
{
    ProgramRecord r = SampleRecord();
    std::memset(r.serviceProvider, 'p', 253);
    std::memset(r.name, 'n', sizeof r.name);  // no terminator
    r.streamCount = 200;
    r.ecmPidCount = 200;
    std::uint8_t out[ProgramTlv::kMaxSize];
    const int n = PackProgramTlvCa2(r, out);
    ASSERT_EQ(n, static_cast<int>(ProgramTlv::kMaxSize));
    EXPECT_EQ(out[12], 3 * 32);
    const std::size_t a2 = 11 + 2 + 96;
    EXPECT_EQ(out[a2 + 1], 32);
    const std::size_t a5 = a2 + 2 + 32 + 2 + 64;
    EXPECT_EQ(out[a5], 0xA5);
    EXPECT_EQ(out[a5 + 1], 255);
    EXPECT_EQ(out[a5 + 3], 253);

    std::uint8_t small[24];
    EXPECT_EQ(PackProgramTlv(SampleRecord(), small), -1);
}

TEST(ProgramTlvEncoders, WhatIsPackedParsesBack)
{
    ProgramRecord r = SampleRecord();
    r.programNumber = 0x2345;
    r.ecmPidCount = 2;
    r.ecmPids[0] = 0x0601;
    r.ecmPids[1] = 0x0602;
    Buffer reply = {0x47, 0x40, 0x07, 5, 0, 0, 0, 1};
    std::uint8_t out[ProgramTlv::kMaxSize];
    const int n = PackProgramTlvCa2(r, out);
    reply.insert(reply.end(), out, out + n);
    reply.insert(reply.end(), {0xA4, 4, 0x0B, 0x00, 0x07, 0x00});
    auto table = NewTable();
    CaSystemList ca{};
    ASSERT_EQ(ParseProgramList(reply, *table, ca), ParseResult::Complete);
    const ProgramRecord& back = table->programs[0];
    EXPECT_EQ(back.channel, 5u);
    EXPECT_EQ(back.outputSelection, r.outputSelection);
    EXPECT_EQ(back.scrambled, r.scrambled);
    EXPECT_EQ(back.pmtPid, r.pmtPid);
    EXPECT_EQ(back.programNumber, r.programNumber);
    EXPECT_EQ(back.pcrPid, r.pcrPid);
    EXPECT_EQ(back.streamCount, r.streamCount);
    EXPECT_EQ(0, std::memcmp(back.streamTypes, r.streamTypes, sizeof r.streamTypes));
    EXPECT_EQ(0, std::memcmp(back.streamPids, r.streamPids, sizeof r.streamPids));
    EXPECT_STREQ(back.name, r.name);
    EXPECT_EQ(back.ecmPidCount, r.ecmPidCount);
    EXPECT_EQ(0, std::memcmp(back.ecmPids, r.ecmPids, sizeof r.ecmPids));
    EXPECT_EQ(back.serviceType, r.serviceType);
    EXPECT_STREQ(back.serviceProvider, r.serviceProvider);
}

// A scrambled program without ECM PIDs goes out without A3; every newer form
// must read its A5 as A5 and keep the next program in step.
TEST(ProgramTlvEncoders, ScrambledProgramWithoutEcmPidsParsesBackInEveryNewerForm)
{
    ProgramRecord first = SampleRecord();
    first.ecmPidCount = 0;
    ProgramRecord second = SampleRecord();
    second.pmtPid = 0x0200;
    second.ecmPidCount = 1;
    second.ecmPids[0] = 0x0777;
    std::strcpy(second.serviceProvider, "Other");

    Buffer programs;
    for (const ProgramRecord* r : {&first, &second}) {
        std::uint8_t out[ProgramTlv::kMaxSize];
        const int n = PackProgramTlvCa2(*r, out);
        ASSERT_GT(n, 0);
        programs.insert(programs.end(), out, out + n);
    }
    EXPECT_EQ(programs[11 + 2 + 6 + 2 + 4], ProgramTlv::kService) << "no A3 in the first program";
    programs.insert(programs.end(), {0xA4, 4, 0x0B, 0x00, 0x07, 0x00});

    struct Form {
        const char* what;
        Buffer header;
        std::function<ParseResult(const Buffer&, ProgramTable&, CaSystemList&)> parse;
    };
    const std::vector<Form> forms = {
        {"8-byte header", {0x47, 0x40, 0x07, 5, 0, 0, 0, 2},
         [](const Buffer& b, ProgramTable& t, CaSystemList& ca) { return ParseProgramList(b, t, ca); }},
        {"9-byte header", {0x47, 0x40, 0x07, 5, 0, 0, 0, 0, 2},
         [](const Buffer& b, ProgramTable& t, CaSystemList& ca) { return ParseProgramList9(b, t, ca); }},
        {"4-byte header", {0x47, 0x40, 0x07, 2},
         [](const Buffer& b, ProgramTable& t, CaSystemList& ca) { return ParseProgramList4(b, 5, t, ca); }},
    };
    for (const Form& f : forms) {
        Buffer reply = f.header;
        reply.insert(reply.end(), programs.begin(), programs.end());
        auto table = NewTable();
        CaSystemList ca{};
        ASSERT_EQ(f.parse(reply, *table, ca), ParseResult::Complete) << f.what;
        ASSERT_EQ(table->programCount, 2u) << f.what;
        const ProgramRecord& a = table->programs[0];
        EXPECT_EQ(a.scrambled, 1) << f.what;
        EXPECT_EQ(a.ecmPidCount, 0) << f.what;
        EXPECT_EQ(a.serviceType, first.serviceType) << f.what;
        EXPECT_STREQ(a.serviceProvider, first.serviceProvider) << f.what;
        const ProgramRecord& b = table->programs[1];
        EXPECT_EQ(b.pmtPid, 0x0200) << f.what;
        ASSERT_EQ(b.ecmPidCount, 1) << f.what;
        EXPECT_EQ(b.ecmPids[0], 0x0777) << f.what;
        EXPECT_STREQ(b.serviceProvider, "Other") << f.what;
        ASSERT_EQ(ca.count, 1) << f.what;
        EXPECT_EQ(ca.caSystemId[0], 0x0B00) << f.what;
    }
}

namespace {

// A two-byte-table name of n bytes whose last character lacks its second byte.
std::string OddTwoByteName(std::size_t n)
{
    std::string name("\x11");
    while (name.size() + 2 <= n)
        name += std::string("\x00\x4D", 2);
    if (name.size() < n)
        name += 'T';
    return name;
}

// The record a unit's list of this one program reads into.
ProgramRecord ListedAlone(const std::string& name, const std::string& provider)
{
    ListedProgram p;
    p.name = name;
    p.provider = provider;
    ListBytes list(8, 7, 1, 1);
    list.program(p, false, true);
    auto table = NewTable();
    CaSystemList ca{};
    EXPECT_EQ(ParseProgramList(list.bytes, *table, ca), ParseResult::Complete);
    return table->programs[0];
}

}  // namespace

// A listed name or provider is its length's bytes: zeros inside it (a table
// selector, two-byte characters) go back with it, and a provider the A5
// length byte cannot count is refused, never cut.
TEST(ProgramTlvEncoders, ListedNamesGoBackAsTheUnitGaveThem)
{
    using Bytes = std::string;
    struct Case {
        const char* what;
        Bytes name;
        Bytes provider;
    };
    const Case cases[] = {
        {"latin names", "News", "Prov"},
        {"a part-numbered table", Bytes("\x10\x00\x09Haber", 8), Bytes("\x10\x00\x05TRT", 6)},
        {"two-byte characters", Bytes("\x11\x00\x4D\x00\x54\x00\x56", 7), Bytes("\x11\x04\x1D\x00\x31", 5)},
        {"a name that fills its field", Bytes(32, 'n'), Bytes(253, 'p')},
        {"a two-byte name whose odd last byte fills the field", OddTwoByteName(32), "Prov"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint8_t out[ProgramTlv::kMaxSize];
        const int n = PackProgramTlvCa2(ListedAlone(c.name, c.provider), out);
        ASSERT_GT(n, 0);
        const Bytes sent(reinterpret_cast<const char*>(out), std::size_t(n));
        const std::size_t a2 = 11 + 2;
        EXPECT_EQ(sent.substr(a2, 2 + c.name.size()), Bytes("\xA2") + char(c.name.size()) + c.name);
        const std::size_t a5 = a2 + 2 + c.name.size();
        EXPECT_EQ(sent.substr(a5 + 3), char(c.provider.size()) + c.provider);
    }
}

TEST(ProgramTlvEncoders, AProviderItsLengthByteCannotCountIsRefused)
{
    const ProgramRecord listed = ListedAlone("P", std::string(254, 'p'));
    std::uint8_t out[ProgramTlv::kMaxSize];
    EXPECT_EQ(PackProgramTlvCa2(listed, out), -1);
    EXPECT_GT(PackProgramTlvCa(listed, out), 0) << "a form without the provider";
}

// A listed program packed untouched goes back as the unit listed it, or is
// refused when its record holds less than the unit listed: a scrambled byte
// other than 1 is the unit's own, and a name or stream list longer than the
// record holds would go back cut.
TEST(ProgramTlvEncoders, AListedProgramGoesBackAsListedOrIsRefused)
{
    struct Case {
        const char* what;
        std::function<void(ListedProgram&)> edge;
        bool refused;
    };
    const Case cases[] = {
        {"a program that fits", [](ListedProgram&) {}, false},
        {"a scrambled byte of 0x80", [](ListedProgram& p) { p.scrambled = 0x80; }, false},
        {"a name of 40 bytes", [](ListedProgram& p) { p.name = std::string(40, 'N'); }, true},
        {"40 streams", [](ListedProgram& p) { p.streams.resize(40, {0x1B, 0x0200}); }, true},
        {"40 ECM PIDs", [](ListedProgram& p) { p.ecmPids.resize(40, 0x0602); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListedProgram listed;
        listed.scrambled = 1;
        listed.ecmPids = {0x0601};
        listed.streams = {{0x02, 0x0110}};
        listed.name = "News";
        c.edge(listed);
        ListBytes list(8, 7, 1, 1);
        list.program(listed, true, true).caList({});
        auto table = NewTable();
        CaSystemList ca{};
        EXPECT_EQ(ParseProgramList(list.bytes, *table, ca), c.refused ? ParseResult::Clamped : ParseResult::Complete);
        std::uint8_t out[ProgramTlv::kMaxSize];
        const int n = PackProgramTlvCa2(table->programs[0], out);
        if (c.refused) {
            EXPECT_EQ(n, -1) << "nothing goes out";
            continue;
        }
        ASSERT_GT(n, 0);
        EXPECT_EQ(Buffer(out, out + n), Buffer(list.bytes.begin() + 8, list.bytes.begin() + std::ptrdiff_t(list.ends[0])));
    }
}
