// The encoders that write a program back in each TLV form: what they pack
// parses back, and a name or provider goes back as the unit listed it or
// is refused.
#include "ProgramListBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace vek;
using namespace vek::test::program_lists;

namespace {

// The base record for the packing tests. It has no ECM PIDs, so A3 is absent until a test sets
// some, and everything not set is zero, which also ends the texts.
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
    // Bytes 1 and 2 count what follows the three-byte head: 25 - 3 = 22. The number 0x12345 goes
    // out as 23 45. A1 then takes three bytes per stream, a type and a PID, and A2 holds the name
    // without a terminator.
    const std::uint8_t expected[] = {0xA0, 0x00, 22,   3,    1,    0x01, 0x00, 0x23, 0x45,
                                     0x01, 0x01, 0xA1, 6,    0x02, 0x01, 0x10, 0x04, 0x01,
                                     0x20, 0xA2, 4,    'N',  'e',  'w',  's'};
    EXPECT_EQ(0, std::memcmp(out, expected, sizeof expected));

    EXPECT_EQ(PackProgramTlvCa(r, out), 25) << "no A3 without ECM PIDs";
    r.ecmPidCount = 1;
    r.ecmPids[0] = 0x0601;
    // One ECM PID adds a tag, a length and two bytes, so 25 becomes 29 and the outer length has to
    // grow from 22 to 26.
    ASSERT_EQ(PackProgramTlvCa(r, out), 29);
    EXPECT_EQ(out[25], 0xA3);
    EXPECT_EQ(out[26], 2);
    EXPECT_EQ(out[2], 26);
    // A5 adds eight bytes: tag, length, service type, provider length and four letters. Its own
    // length of 6 covers the last three parts, and the outer length becomes 37 - 3 = 34.
    ASSERT_EQ(PackProgramTlvCa2(r, out), 29 + 4 + 4);
    const std::uint8_t a5[] = {0xA5, 6, 0x19, 4, 'P', 'r', 'o', 'v'};
    EXPECT_EQ(0, std::memcmp(out + 29, a5, sizeof a5));
    EXPECT_EQ(out[2], 34);
}

TEST(ProgramTlvEncoders, LengthBytesNeverWrapAndSmallBuffersAreRefused)
{
    ProgramRecord r = SampleRecord();
    // The largest provider A5 can carry: the type and length bytes plus 253 letters make 255. The
    // zero left behind it in the record ends the text.
    std::memset(r.serviceProvider, 'p', 253);
    std::memset(r.name, 'n', sizeof r.name);  // no terminator
    r.streamCount = 200;
    r.ecmPidCount = 200;
    std::uint8_t out[ProgramTlv::kMaxSize];
    const int n = PackProgramTlvCa2(r, out);
    // Every element is at its largest here, so the sum is the maximum size: 11 + 98 + 34 + 66 +
    // 257 = 466. A buffer of kMaxSize is therefore just enough, and the packer must cap both
    // counts of 200 at 32.
    ASSERT_EQ(n, static_cast<int>(ProgramTlv::kMaxSize));
    EXPECT_EQ(out[12], 3 * 32);
    const std::size_t a2 = 11 + 2 + 96;
    EXPECT_EQ(out[a2 + 1], 32);
    const std::size_t a5 = a2 + 2 + 32 + 2 + 64;
    EXPECT_EQ(out[a5], 0xA5);
    EXPECT_EQ(out[a5 + 1], 255);
    EXPECT_EQ(out[a5 + 3], 253);

    // One byte short of the 25 the sample needs.
    std::uint8_t small[24];
    EXPECT_EQ(PackProgramTlv(SampleRecord(), small), -1);
}

TEST(ProgramTlvEncoders, WhatIsPackedParsesBack)
{
    ProgramRecord r = SampleRecord();
    // Replaces the sample's 0x12345, whose upper bits are not sent and would make the comparison
    // below fail.
    r.programNumber = 0x2345;
    r.ecmPidCount = 2;
    r.ecmPids[0] = 0x0601;
    r.ecmPids[1] = 0x0602;
    // Byte 3 is the channel, which the parser puts into each record it reads, and the last byte is
    // the number of programs that follow.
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
    // The whole arrays are compared, so slots behind the stream count have to be zero after
    // parsing too.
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
    // The program without A3 goes first, so that a wrong step over its A5 would also spoil the
    // second one.
    for (const ProgramRecord* r : {&first, &second}) {
        std::uint8_t out[ProgramTlv::kMaxSize];
        const int n = PackProgramTlvCa2(*r, out);
        ASSERT_GT(n, 0);
        programs.insert(programs.end(), out, out + n);
    }
    // The sum is the offset just behind the first program's name: 11 fixed bytes, A1 with 2 + 6,
    // A2 with 2 + 4. That makes 25, where A3 would otherwise start.
    EXPECT_EQ(programs[11 + 2 + 6 + 2 + 4], ProgramTlv::kService) << "no A3 in the first program";
    programs.insert(programs.end(), {0xA4, 4, 0x0B, 0x00, 0x07, 0x00});

    struct Form {
        const char* what;
        Buffer header;
        std::function<ParseResult(const Buffer&, ProgramTable&, CaSystemList&)> parse;
    };
    // The same program bytes follow each header; only the place of the count differs. The
    // four-byte header carries no channel, so its parser is given 5 by the caller.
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
    // Pairs are added only while a whole one fits. For n = 32 that is the selector and 15 pairs,
    // 31 bytes, and the lone T fills the last. The pair needs its explicit length because it
    // begins with a zero byte.
    while (name.size() + 2 <= n)
        name += std::string("\x00\x4D", 2);
    if (name.size() < n)
        name += 'T';
    return name;
}

// The record a unit's list of this one program reads into.
ProgramRecord ListedAlone(const std::string& name, const std::string& provider)
{
    // Builds the list bytes, parses them and returns a copy of the first record. The check on
    // Complete does not stop the test, so a text the record cannot hold is reported here and the
    // record is still returned for packing.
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
    // Texts with zeros inside are built with an explicit length, since a plain literal would end
    // at the first zero: 10 00 09 and five letters make 8. The 32 and 253 byte texts are the
    // longest that go back whole.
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
        // The listed program has no streams, so A1 is just its tag and length, and A2 follows the
        // 11 fixed bytes at 13.
        const std::size_t a2 = 11 + 2;
        EXPECT_EQ(sent.substr(a2, 2 + c.name.size()), Bytes("\xA2") + char(c.name.size()) + c.name);
        const std::size_t a5 = a2 + 2 + c.name.size();
        // Skips the tag, length and service type of A5. The rest runs to the end of the packed
        // bytes, so nothing may follow the provider.
        EXPECT_EQ(sent.substr(a5 + 3), char(c.provider.size()) + c.provider);
    }
}

TEST(ProgramTlvEncoders, AProviderItsLengthByteCannotCountIsRefused)
{
    // With its type and length bytes this provider needs 2 + 254 = 256, one more than a byte can
    // count. The record itself holds it whole, as the parse inside the helper expects Complete, so
    // the refusal comes from the packer.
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
        // Changes one thing in a program that otherwise fits, so a refusal can be put down to that
        // change.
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
        // A list too long for its record still gives a usable table, and only Clamped reports the
        // loss here. The packer below must refuse from the record alone, since it never sees this
        // result.
        EXPECT_EQ(ParseProgramList(list.bytes, *table, ca), c.refused ? ParseResult::Clamped : ParseResult::Complete);
        std::uint8_t out[ProgramTlv::kMaxSize];
        const int n = PackProgramTlvCa2(table->programs[0], out);
        if (c.refused) {
            EXPECT_EQ(n, -1) << "nothing goes out";
            // There are no packed bytes to compare after a refusal.
            continue;
        }
        ASSERT_GT(n, 0);
        // The slice starts behind the eight-byte header and ends where the first program does,
        // which leaves out the CA list after it.
        EXPECT_EQ(Buffer(out, out + n), Buffer(list.bytes.begin() + 8, list.bytes.begin() + std::ptrdiff_t(list.ends[0])));
    }
}
