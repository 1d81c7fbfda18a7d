/*
 * Runs the program list parsers on hand-built bytes and compares the records, the CA list and the
 * result. Tests that loop over Variants() drive the tagged forms through one signature, with flags
 * telling what each form stores. The compact form has its own builder, TwoCompactPrograms, and its
 * own tests. Tables come zeroed from NewTable, so a field that a form does not write compares as 0
 * or as an empty string. Parsers fill the table they are handed, and the tests that read into one
 * table repeatedly check that nothing stale remains.
 */
#include "ProgramListBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace vek;
using namespace vek::test::program_lists;

// Only the second program is scrambled; it alone carries ECM PIDs, and it is the reason for the CA
// list at the end. A form that stores neither still has to step over both to return Complete.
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

// A program counts only once its last byte is there. In the List form the first program takes 33
// bytes behind an 8-byte header, so a cut at 40 keeps none and a cut at 41 keeps it. Cuts behind
// the last program are still Truncated, because the scrambled program makes a CA list due.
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
        // This program is past the capacity, yet its scrambled byte still counts: it alone brings
        // an A3 part and the CA list. A parser that ignored the surplus programs would miss both.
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

// 40 streams, 40 ECM PIDs and a 40-character name meet room for 32 of each. The surplus has to be
// stepped over, or the next program would be read from the middle of this one. The result is
// Clamped although the number of programs fits.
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
        // The scrambled program makes a CA list due, so an empty one is written; without it the
        // list would end too early.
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

// An empty slot is A0 with length 0 and uses up one of the announced programs, so the program
// behind it gets index 1, not 0.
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

// The A5 length byte covers the service type, the provider's length byte and the text, so 255 + 2
// = 257 wraps to 1. The provider's own length byte still holds 255. A parser that stepped by the
// A5 length would look for the next program inside the text.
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

// The list ends right behind its one plain program and is Complete, as no CA list is due when
// nothing is scrambled. The count of 5 plays an earlier list, which must be cleared even though no
// new one is read.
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

// Form A expects the A3 part of a scrambled program on channel 1 but not on channel 2. Expecting
// it on channel 2 would take the next program's A0 for an A3; leaving it out on channel 1 would
// take the A3 for a program.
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

// Form B works on the caller's reader, so where it stops matters: behind the CA list and before
// the 0xEE, which is not part of it.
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
    // The table is kept across three passes. If ECM PIDs were added to those of the pass before,
    // record 39 would hold 4 and then 6 instead of 2.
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
    // An entry is 4 + 16 + 15 + 1 = 36 bytes whatever is passed: missing words and a short name
    // are filled with zeros, and longer input is cut.
    words.resize(8, 0);
    for (std::uint16_t w : words)
        le(w);
    std::string n = name;
    n.resize(15, '\0');
    b.insert(b.end(), n.begin(), n.end());
    b.push_back(selection);
}

// entriesEnd is the offset behind the entries, where the number part starts, so that a test can
// cut the list relative to it.
struct CompactList {
    Buffer bytes;
    std::size_t entriesEnd = 0;
};

// Two programs; for channel 1 one CA system with an ECM PID for program 1.
CompactList TwoCompactPrograms(std::uint8_t count = 2, int entries = 2)
{
    // count is what the list announces, entries what it carries, at least one. The parts behind
    // the entries are written for two programs whatever the arguments say.
    CompactList list;
    Buffer& b = list.bytes;
    b.push_back(count);
    // A word holds the type in its top three bits and the PID in the low 13: 0x2011 is type 1, PID
    // 0x0011, and 0x8012 is type 4, PID 0x0012. The 0x2013 stands behind a zero word and must not
    // be read.
    CompactEntry(b, 0x0100, {0x2011, 0x8012, 0x0000, 0x2013}, "First", 1);
    for (int i = 1; i < entries; ++i)
        CompactEntry(b, static_cast<std::uint16_t>(0x0200 + i), {0x4021}, "A name of 15 ch", 0);
    list.entriesEnd = b.size();
    b.insert(b.end(), {0x81, 0x84});  // program numbers: length 4 (top bit not counted)
    Put16(b, 0x0011);
    Put16(b, 0x0022);
    // 10 bytes for one CA system: its ID and PID, then a scrambled byte and an ECM PID for each of
    // two programs. Unlike in the entries, 16-bit values go high byte first here.
    b.insert(b.end(), {0x82, 3 * 2 + 4});
    Put16(b, 0x0B00);
    Put16(b, 0x0700);
    b.insert(b.end(), {0x00, 0x00, 0x00, 0x01, 0x06, 0x01});
    return list;
}

}  // namespace

// The channel is an argument, as the list does not carry it, and it decides whether a CA part is
// expected behind the numbers.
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
    // The 6 bytes are a tag, a length and two 2-byte numbers. For channel 1 the same bytes would
    // be Truncated.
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
        // One count byte, then 36 bytes an entry: a cut at 36 has no whole entry, a cut at 37 has
        // one. Cuts of 0 and 1 are handled apart because cut - 1 is unsigned and would wrap at 0.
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
    // The two surplus entries must be stepped over, or 0x22 would not be found. Two numbers for
    // 130 programs do not make the list Truncated.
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
    // Without a flag set by the first read, the zero after the second would prove nothing.
    ASSERT_EQ(table->programs[1].scrambled, 1);
    list.bytes[list.bytes.size() - 3] = 0;  // program 1 no longer scrambled
    list.bytes[list.bytes.size() - 2] = 0;
    list.bytes[list.bytes.size() - 1] = 0;
    ParseCompactProgramList(list.bytes, *table, 1, ca);
    EXPECT_EQ(table->programs[1].scrambled, 0);
    EXPECT_EQ(table->programs[1].ecmPidCount, 0);
}

// Each case reads a longer list and then a shorter one into the same table; the records behind the
// new count must be all zero again.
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
    // Channel 1 makes the parser read the CA part too, which could otherwise leave flags and ECM
    // PIDs behind unnoticed.
    const auto compact = [](const Buffer& b, ProgramTable& t, CaSystemList& ca) {
        return ParseCompactProgramList(b, t, 1, ca);
    };
    const auto formB = [](const Buffer& b, ProgramTable& t, CaSystemList& ca) {
        ByteReader r(b);
        return ParseProgramListB(r, t, ca);
    };
    // The list of three entries has numbers and CA triples for two programs only and still has to
    // read as Complete.
    const Case cases[] = {
        {"compact, three programs, then two", compact, TwoCompactPrograms(3, 3).bytes, TwoCompactPrograms().bytes, 2},
        // The numbers and CA triples of two programs behind a list of one.
        {"compact, numbers past the count", compact, TwoCompactPrograms().bytes, TwoCompactPrograms(1, 1).bytes, 1},
        {"teletext, three programs, then two", formB, teletext(3), teletext(2), 2},
    };
    // Cleared with memset because memcmp also compares padding bytes, which an initialiser need
    // not set to zero.
    ProgramRecord empty;
    std::memset(&empty, 0, sizeof empty);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto table = NewTable();
        CaSystemList ca{};
        ASSERT_EQ(c.parse(c.longer, *table, ca), ParseResult::Complete);
        ASSERT_EQ(c.parse(c.shorter, *table, ca), ParseResult::Complete);
        ASSERT_EQ(table->programCount, c.count);
        // Runs up to record 3, one past the longest list. Whole records are compared, so channel
        // and index must be cleared as well.
        for (std::uint32_t k = c.count; k < 4; ++k)
            EXPECT_EQ(std::memcmp(&table->programs[k], &empty, sizeof empty), 0) << "record " << k;
    }
}
