/*
 * Starts emulated units on local UDP ports and questions them with the request functions of core,
 * comparing the decoded answers with the values put in. A UnitProfile is filled first and handed
 * to a HeadEndUnit, which then serves it; later changes go through the unit's setters. A few tests
 * need no socket: OtherValues and EdgeValues turn one datagram into another, Apply and WireFaults
 * rearrange a list of replies, and the tree test goes through a file. Wait times are chosen by
 * what is expected, long where an answer must come and short where silence is the right result.
 */
#include "support/HeadEndEmulator.h"
#include "support/TestWaits.h"
#include "support/emulator/EmulatorTree.h"
#include "support/emulator/EveryUnit.h"
#include "support/emulator/WireFaults.h"

#include "shell/tree/DevTreeFile.h"

#include <QTemporaryDir>

#include "core/CommonCommands.h"
#include "core/DeviceIdentity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

using namespace vek;
using namespace vek::test;

TEST(HeadEndEmulator, NewerUnitAnswersIdentityVersionAndAlarms)
{
    UnitProfile profile = HeadEndUnit::Newer(0x90);
    profile.identityVersion = 0x0102;
    profile.statusBits = 5;
    profile.hardware = 0x21;
    profile.software = 0x03;
    profile.revision = 0x07;
    profile.date = 20240131;
    profile.alarms = {5, 7};
    HeadEndUnit unit(profile);

    EXPECT_EQ(GetDeviceType(unit.ip(), unit.port()), 0x90);
    EXPECT_EQ(GetDeviceVersion(unit.ip(), unit.port()), 0x0102);
    EXPECT_EQ(GetDeviceStatusBits(unit.ip(), unit.port()), 5);
    // Starts at a value no unit sends, so a query that returned true without filling in the type
    // would fail the next check.
    int type = -1;
    EXPECT_TRUE(QueryDeviceTypeOfIp(unit.ip(), unit.port(), type, kAnsweredWaitMs));
    EXPECT_EQ(type, 0x90);

    VersionInfo version;
    ASSERT_TRUE(QueryVersionInfo(unit.ip(), unit.port(), version));
    EXPECT_EQ(version.hardware, 0x21);
    EXPECT_EQ(version.software, 0x03);
    EXPECT_EQ(version.softwareRevision, 0x07);
    EXPECT_EQ(version.date, 20240131u);

    AlarmReply alarms;
    ASSERT_TRUE(QueryAlarmCodes(unit.ip(), unit.port(), alarms, kAnsweredWaitMs));
    EXPECT_EQ(alarms.family, 0x90);
    EXPECT_EQ(alarms.codes, (std::vector<std::uint16_t>{5, 7}));

    // Changes at run time are answered at once.
    unit.SetAlarms({});
    unit.SetStatusBits(7);
    unit.SetIdentityType(0x9000);  // the type word in the other byte order
    // The same AlarmReply is used again and still holds 5 and 7, so the empty list also proves
    // that a query replaces old codes and does not add to them.
    ASSERT_TRUE(QueryAlarmCodes(unit.ip(), unit.port(), alarms, kAnsweredWaitMs));
    EXPECT_TRUE(alarms.codes.empty());
    EXPECT_EQ(GetDeviceStatusBits(unit.ip(), unit.port()), 7);
    // The type word is handed on as it was sent: 0x9000 is not folded back into 0x90, so a caller
    // has to expect both byte orders.
    EXPECT_EQ(GetDeviceType(unit.ip(), unit.port()), 0x9000);
}

TEST(HeadEndEmulator, SilentUnitAnswersNothingUntilItComesBack)
{
    HeadEndUnit unit(HeadEndUnit::Newer(0x4A));
    unit.SetSilent(true);
    int type = 0;
    EXPECT_FALSE(QueryDeviceTypeOfIp(unit.ip(), unit.port(), type));
    AlarmReply alarms;
    EXPECT_FALSE(QueryAlarmCodes(unit.ip(), unit.port(), alarms, 50));
    // The queries may give up before the unit has read their datagrams, so the test waits for both
    // to arrive before it counts them.
    EXPECT_TRUE(unit.device().waitForRequests(2, std::chrono::seconds(5))) << "it hears, but does not answer";
    // Exactly two, one for each query above: a query that sent its request again after a timeout
    // would raise the count.
    EXPECT_EQ(unit.device().receivedCount(), 2u);
    unit.SetSilent(false);
    // The answer must come: wait for it generously, not the identity's 200 ms.
    const u8 identity[] = {0x47, 0x0F};
    std::vector<u8> reply(64);
    const int n = UdpRequestBuf(unit.ip(), unit.port(), identity, 2, reply.data(), 64, 5000);
    const auto id = DecodeIdentityReply(Received(reply.data(), n));
    ASSERT_TRUE(id);
    EXPECT_EQ(id->typeCode, 0x4A);
}

TEST(HeadEndEmulator, AlarmReplyHoldsAtMostEightCodes)
{
    UnitProfile profile = HeadEndUnit::Newer(0x4A);
    // Ten codes against a limit of eight: the reply keeps its fixed size, and both the count and
    // the decoded list stop at 8.
    profile.alarms = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    HeadEndUnit unit(profile);
    const Bytes reply = unit.AlarmReply();
    EXPECT_EQ(reply.size(), static_cast<std::size_t>(kAlarmReplySize));
    AlarmReply alarms;
    ASSERT_TRUE(QueryAlarmCodes(unit.ip(), unit.port(), alarms, kAnsweredWaitMs));
    EXPECT_EQ(alarms.count, 8);
    EXPECT_EQ(alarms.codes.size(), 8u);

    // A unit that announces more than it sends.
    unit.SetRawAlarmReply(B({0x47, 0x95, 0x4A, 5, 0x03, 0x00}));
    // The raw reply announces 5 codes but carries only 03 00, one code with its low byte first.
    // The count keeps the announced number while the list holds what arrived, so loops must go by
    // codes.size() and not by count.
    ASSERT_TRUE(QueryAlarmCodes(unit.ip(), unit.port(), alarms, kAnsweredWaitMs));
    EXPECT_EQ(alarms.count, 5);
    EXPECT_EQ(alarms.codes, std::vector<std::uint16_t>{3});
}

TEST(HeadEndEmulator, FirstGenerationUnitsAnswerTheirKindsProbe)
{
    // Each kind gets a unit of its own, which is gone before the next one starts. The kind is
    // streamed into the checks because the loop would otherwise hide which one failed.
    for (int kind : {1, 2, 3, 4, 5, 6, 8, 9, 11, 12, 13, 15}) {
        HeadEndUnit unit(HeadEndUnit::FirstGeneration(kind));
        const Bytes probe = HeadEndUnit::ProbeOf(kind);
        ASSERT_FALSE(probe.empty()) << kind;
        std::vector<u8> reply(512);
        const int n = UdpRequestBuf(unit.ip(), unit.port(), probe.data(), static_cast<int>(probe.size()),
                                    reply.data(), 512, kAnsweredWaitMs);
        ASSERT_GE(n, 6) << kind;
        // The reply must begin with the whole probe. The comparison stays inside the buffer of 512
        // bytes even if the reply is shorter than the probe; the unused rest is zero.
        EXPECT_TRUE(std::equal(probe.begin(), probe.end(), reply.begin())) << kind;
        EXPECT_FALSE(reply[0] == 0xFF && reply[1] == 0xFF) << kind;
        AlarmReply alarms;
        ASSERT_TRUE(QueryAlarmCodes(unit.ip(), unit.port(), alarms, kAnsweredWaitMs)) << kind;
        EXPECT_EQ(alarms.family, HeadEndUnit::FamilyOf(kind)) << kind;
    }
    // No identity: that is how the first generation differs.
    HeadEndUnit qam(HeadEndUnit::FirstGeneration(3));
    // A named object, because it has to live through the query below; a temporary would be gone at
    // the end of its own statement.
    const IdentityWaitScope shortWait(200);
    // Without an identity answer the result is 0, so 0 can't serve as the type of a real unit.
    EXPECT_EQ(GetDeviceType(qam.ip(), qam.port()), 0);
}

TEST(HeadEndEmulator, OnlyTheTeletextMultiplexerAnswersTheTypeProbe)
{
    HeadEndUnit teletext(HeadEndUnit::FirstGeneration(12));
    HeadEndUnit plain(HeadEndUnit::FirstGeneration(2));
    // The buffer carries the request out and the reply back in: the first three bytes are sent,
    // and the whole size is free for the answer. The second unit therefore gets a fresh buffer.
    u8 buf[1024] = {0x47, 0x43, 0x01};
    ASSERT_GE(UdpRequest(teletext.ip(), teletext.port(), buf, sizeof buf, 3, kAnsweredWaitMs), 3);
    EXPECT_EQ(buf[2], 0x01);
    u8 other[1024] = {0x47, 0x43, 0x01};
    EXPECT_EQ(UdpRequest(plain.ip(), plain.port(), other, sizeof other, 3, 100), -1);
}

TEST(HeadEndEmulator, UnitTakesTheFixedPortItIsGiven)
{
    // A port that was free a moment ago; a saved tree relies on such a port
    // staying the unit's from run to run.
    std::uint16_t port = 0;
    {
        // The inner block ends this unit's life, and with it its hold on the port, before the next
        // unit asks for the same number.
        HeadEndUnit probe(HeadEndUnit::Newer(0x86));
        port = probe.port();
    }
    HeadEndUnit unit(HeadEndUnit::Newer(0x86), "127.0.0.1", port);
    EXPECT_EQ(unit.port(), port);
    EXPECT_EQ(GetDeviceType(unit.ip(), unit.port()), 0x86);
    // The unit above is still alive and holds the port, so the constructor has to throw. Quietly
    // taking another port would leave a saved tree pointing at the wrong place.
    EXPECT_THROW((void)HeadEndUnit(HeadEndUnit::Newer(0x86), "127.0.0.1", port), std::runtime_error)
        << "a port in use is refused, not shared";
}

TEST(HeadEndEmulator, SidePortsAnswerAsTheUnitAndWhatWentUnansweredIsKept)
{
    std::uint16_t free = 0;
    {
        FakeDevice probe;
        free = probe.port();
    }
    // Must be created before the unit and outlive it, so that the port is taken when the unit
    // tries to open it.
    FakeDevice holder;  // another program on the second side port
    UnitProfile profile = HeadEndUnit::Newer(0x86);
    // One port can be opened and one can't. Unlike a main port in use, which makes the constructor
    // throw, a side port in use is passed over.
    profile.sidePorts = {free, holder.port()};
    HeadEndUnit unit(profile);

    EXPECT_EQ(GetDeviceType(unit.ip(), free), 0x86) << "the side port answers as the unit";
    EXPECT_EQ(GetDeviceType(unit.ip(), unit.port()), 0x86) << "a side port held elsewhere leaves the unit working";
    u8 unknown[1024] = {0x47, 0x86, 0x7F};
    EXPECT_EQ(UdpRequest(unit.ip(), free, unknown, sizeof unknown, 3, 100), -1);
    // Only the three bytes sent are kept, not the whole buffer, and the identity requests that
    // were answered are not in the list.
    EXPECT_EQ(unit.Unanswered(), (std::vector<Bytes>{{0x47, 0x86, 0x7F}}));
}

TEST(HeadEndEmulator, TheWrittenTreeReachesEveryEmulatedUnit)
{
    std::vector<EmulatedNode> units;
    std::set<std::tuple<int, std::string, int>> expected;
    // No unit is started here, so the ports are only numbers to be stored. Each unit gets its own,
    // which keeps two units of one kind apart in the sets.
    int port = 30101;
    for (const UnitProfile& p : EveryEmulatedUnit()) {
        units.push_back({p.kind, "127.0.0.1", port});
        // The port moves on here, after both entries of this unit have used it; raising it in the
        // line above would make the two lists disagree.
        expected.insert({p.kind, "127.0.0.1", port++});
    }
    DeviceTreeModel written;
    EXPECT_TRUE(FillEmulatorTree(written, "headend-sim", units));
    // The directory is deleted with this object, so it has to live until the tree has been read
    // back.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("InfoTree.bin"));
    ASSERT_TRUE(SaveDevTree(written, path));

    DeviceTreeModel read;
    ASSERT_EQ(LoadDevTree(read, path), DevTreeLoad::Loaded);
    std::set<std::tuple<int, std::string, int>> found;
    // Frequency points are records of the tree but not among the units handed in, so they are left
    // out. Any other additional record would make the sets differ.
    for (const DevNodeRecord& r : read.preorderRecords())
        if (!r.isFreqPoint())
            found.insert({r.kind, r.ip, r.port});
    EXPECT_EQ(found, expected);
    // Checked by itself because the comparison above can't notice a kind missing from
    // EveryEmulatedUnit(): both sets would then lack it.
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const auto& n) { return std::get<0>(n) == 6; }))
        << "the QPSK-to-QAM adapter";
}

TEST(HeadEndEmulator, AnotherUnitsDatagramKeepsItsHeadAndShape)
{
    const Bytes request{0x47, 0x4A, 0x05, 0x02};
    struct Case {
        const char* what;
        Bytes datagram;
        Bytes other;
    };
    // Behind the head a value goes down by one, 0x90 to 0x8F, while 0x00 to 0x10 as far as listed,
    // 0x20 and 0xFF stay. 0x80 stays too, as one less would be 0x7F. FF 1F is 0x1FFF with the low
    // byte first; lowering only 1F gives 0x1EFF, still within 13 bits. The head is at least three
    // bytes, even where the third does not echo the request: 06 against 05.
    const Case cases[] = {
        {"echo kept, values one less", {0x47, 0x4A, 0x05, 0x02, 0x90, 0x3B, 0x07, 0x00},
         {0x47, 0x4A, 0x05, 0x02, 0x8F, 0x3A, 0x07, 0x00}},
        {"small numbers, 0xFF markers and spaces kept", {0x47, 0x4A, 0x05, 0x02, 0x00, 0x01, 0x10, 0xFF, 0x20},
         {0x47, 0x4A, 0x05, 0x02, 0x00, 0x01, 0x10, 0xFF, 0x20}},
        {"text stays printable", {0x47, 0x4A, 0x05, 0x02, 'E', 'n', 'c', '1', '!', 0x7E, 0x80},
         {0x47, 0x4A, 0x05, 0x02, 'D', 'm', 'b', '0', ' ', 0x7D, 0x80}},
        {"PID 0x1FFF stays a PID", {0x47, 0x4A, 0x05, 0x02, 0xFF, 0x1F}, {0x47, 0x4A, 0x05, 0x02, 0xFF, 0x1E}},
        {"a reply's own head of three bytes kept", {0x47, 0x4A, 0x06, 0x47, 0x4A}, {0x47, 0x4A, 0x06, 0x46, 0x49}},
        {"a datagram shorter than its head", {0x47, 0x4A}, {0x47, 0x4A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OtherValues(c.datagram, request), c.other);
    }
}

TEST(HeadEndEmulator, ADatagramAtItsEdgesKeepsItsHeadShapeAndSmallNumbers)
{
    // The table follows the sum of the name's bytes: "ARTE" ISO 8859-5
    // behind 10 00 05, "MTV-3" UCS-2 behind 11, "News" and "Kinoo" UTF-8
    // behind 15, and so does "CCTV", whose UCS-2 would not fill it.
    struct Case {
        const char* what;
        Bytes datagram;
        Bytes edge;
        // With this set, 01 becomes 02 and other small numbers such as 02 and 0x10 become 0xFF,
        // though a plain datagram keeps them. Zero stays, and so does 04 in front of a name of
        // four bytes.
        bool block = false;  // a parameter block's reply: its flags and choices past every item
    };
    // 0x10 is the last small number kept and 0x11 the first raised to 0xFF, unless it is a length:
    // 13 00 stays because exactly 19 bytes follow. Four printable bytes make a name, three do not,
    // and digits with dots are left alone. A new name fills the old one's bytes: "CCTV" leaves
    // three behind the table byte, odd for UCS-2, so it takes one UTF-8 character of three bytes.
    // "Kinoo" leaves four, filled by two characters of two.
    const Case cases[] = {
        {"values all bits set, small numbers, zero and the head kept",
         {0x47, 0x4A, 0x05, 0x90, 0x3B, 0x07, 0x00, 0x10, 0x11, 0xFE},
         {0x47, 0x4A, 0x05, 0xFF, 0xFF, 0x07, 0x00, 0x10, 0xFF, 0xFF}},
        {"a name in ISO 8859-5 with zero bytes inside, its length kept",
         {0x47, 0x4A, 0x05, 0x04, 'A', 'R', 'T', 'E', 0x00}, {0x47, 0x4A, 0x05, 0x04, 0x10, 0x00, 0x05, 0xBD, 0x00}},
        {"a name in UCS-2", {0x47, 0x4A, 0x05, 'M', 'T', 'V', '-', '3'}, {0x47, 0x4A, 0x05, 0x11, 0x00, 0x4D, 0x00, 0x54}},
        {"a name in UTF-8 outside Latin", {0x47, 0x4A, 0x05, 'N', 'e', 'w', 's', 0x90},
         {0x47, 0x4A, 0x05, 0x15, 0xE9, 0x97, 0xBB, 0xFF}},
        {"a UTF-8 name filled to its size", {0x47, 0x4A, 0x05, 'K', 'i', 'n', 'o', 'o'},
         {0x47, 0x4A, 0x05, 0x15, 0xD0, 0x9D, 0xD0, 0x9D}},
        {"an odd UCS-2 body goes to UTF-8", {0x47, 0x4A, 0x05, 'C', 'C', 'T', 'V'}, {0x47, 0x4A, 0x05, 0x15, 0xE9, 0x97, 0xBB}},
        {"the length of the rest kept", {0x47, 0x79, 0x01, 0x12, 0x00, 0x01, 0x00, 0x13, 0x00, 0x90, 0x91, 0x92, 0x93, 0x94,
                                          0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0xA0, 0xA1, 0xA2},
         {0x47, 0x79, 0x01, 0xFF, 0x00, 0x01, 0x00, 0x13, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"decimal text kept", {0x47, 0x4A, 0x05, '2', '3', '9', '.', '1', 0x90}, {0x47, 0x4A, 0x05, '2', '3', '9', '.', '1', 0xFF}},
        {"three printable bytes are no name", {0x47, 0x4A, 0x05, 'A', 'B', 'C', 0x00}, {0x47, 0x4A, 0x05, 0xFF, 0xFF, 0xFF, 0x00}},
        {"a program record keeps its tags and lengths",
         {0x47, 0x4A, 0x05, 0xA0, 0x00, 0x14, 0x01, 0x00, 0x01, 0x10, 0x00, 0x65, 0x01, 0x11, 0xA1, 0x03, 0x02, 0x01, 0x11,
          0xA2, 0x04, 'A', 'R', 'T', 'E'},
         {0x47, 0x4A, 0x05, 0xA0, 0x00, 0x14, 0x01, 0x00, 0x01, 0x10, 0x00, 0x65, 0x01, 0x11, 0xA1, 0x03, 0x02, 0x01, 0x11,
          0xA2, 0x04, 0x10, 0x00, 0x05, 0xBD}},
        {"a block's flag on as 2, its choices as 0xFF, zero and a name's length kept",
         {0x47, 0x4A, 0x05, 0x01, 0x00, 0x02, 0x10, 0x11, 0x04, 'N', 'e', 'w', 's'},
         {0x47, 0x4A, 0x05, 0x02, 0x00, 0xFF, 0xFF, 0xFF, 0x04, 0x15, 0xE9, 0x97, 0xBB}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 3 is the length of the head, whose bytes stay whatever their values are. The tables
        // in these cases fit the sum's remainder by three: "ARTE" 300 gives 0, ISO 8859-5; "MTV-3"
        // 343 gives 1, UCS-2; "News" 413 gives 2, UTF-8.
        EXPECT_EQ(EdgeValues(c.datagram, 3, false, c.block), c.edge);
    }
    // A name that fills 32 bytes has a printable length in front, 0x20: it
    // stays the name's length, and the name behind it goes to UTF-8.
    Bytes filled{0x47, 0x4A, 0x05, 0x20};
    // The 32 letters sum to 3520, remainder 1, which points to UCS-2 as with "MTV-3"; the 31 bytes
    // behind the table byte are odd, so it becomes UTF-8. Were 0x20 counted as part of the name,
    // the sum would be 3552 with remainder 0, another table.
    filled.insert(filled.end(), 32, 'n');
    const Bytes edge = EdgeValues(filled, 3);
    ASSERT_EQ(edge.size(), filled.size());
    EXPECT_EQ(edge[3], 0x20);
    EXPECT_EQ(edge[4], 0x15);
}

// A unit at its edges answers its block at its edges, with its edge fields
// where the plain bytes stand; the block written back as given and read
// again comes back as it was given, not pushed further.
TEST(HeadEndEmulator, AUnitAtItsEdgesGivesBackWhatWasWrittenAsGiven)
{
    UnitProfile profile = HeadEndUnit::Newer(0x90);
    // A block is the request that reads it, the request that writes it and its bytes. Both
    // requests are three bytes long, and values start right behind them.
    profile.blocks.push_back({{0x47, 0x90, 0x03}, {0x47, 0x90, 0x04}, {0x12, 0x34, 0x00, 0x01, 'N', 'e', 'w', 's'}});
    profile.edges = true;
    // Names the plain bytes 00 01, at offset 2 of the block, and the 30 39 that the unit answers
    // in their place.
    profile.edgeFields = {{{0x47, 0x90, 0x03}, 0, 5, {0x00, 0x01}, {0x30, 0x39}}};
    HeadEndUnit unit(profile);
    const auto get = [&unit] {
        std::uint8_t reply[32] = {};
        const std::uint8_t request[] = {0x47, 0x90, 0x03};
        const int n = UdpRequestBuf(unit.ip(), unit.port(), request, 3, reply, sizeof reply, kAnsweredWaitMs);
        // Cuts off the three echoed bytes. No answer and an answer without values both give an
        // empty block, which fails the comparison.
        return n > 3 ? Bytes(reply + 3, reply + n) : Bytes{};
    };
    const Bytes given{0xFF, 0xFF, 0x30, 0x39, 0x15, 0xE9, 0x97, 0xBB};  // "News" in UTF-8
    ASSERT_EQ(get(), given);
    // A write is its own three-byte head followed by the values exactly as they were read; the
    // unit answers with the head alone.
    Bytes set{0x47, 0x90, 0x04};
    set.insert(set.end(), given.begin(), given.end());
    std::uint8_t echo[8] = {};
    ASSERT_EQ(UdpRequestBuf(unit.ip(), unit.port(), set.data(), static_cast<int>(set.size()), echo, sizeof echo,
                            kAnsweredWaitMs),
              3);
    // Looked at in the unit first and then over the wire, so a change made on storing can be told
    // from one made on answering. The general edge rule, applied again, would turn 30 39 into FF
    // FF.
    EXPECT_EQ(unit.BlockOf({0x47, 0x90, 0x03}), given);
    EXPECT_EQ(get(), given);
}

// Restarted, a unit echoes, answers nothing for a moment and comes back with
// its block as it last saved it; what was set and not saved is gone.
TEST(HeadEndEmulator, ARestartedUnitGoesQuietAndComesBackWithItsSavedBlock)
{
    UnitProfile profile = HeadEndUnit::Newer(0x90);
    const Bytes started{0x01, 0x02};
    profile.blocks.push_back({{0x47, 0x90, 0x03}, {0x47, 0x90, 0x04}, started});
    HeadEndUnit unit(profile);
    unit.SetRestartQuiet(std::chrono::milliseconds(300));
    // Unlike the reader in the test before, this returns the whole reply with its head, so a
    // restart can be compared with its echo. A timeout gives empty bytes.
    const auto send = [&unit](Bytes request, int waitMs = kAnsweredWaitMs) {
        std::uint8_t reply[16] = {};
        const int n = UdpRequestBuf(unit.ip(), unit.port(), request.data(), static_cast<int>(request.size()), reply,
                                    sizeof reply, waitMs);
        return n < 0 ? Bytes{} : Bytes(reply, reply + n);
    };
    const Bytes set1{0x47, 0x90, 0x04, 0x0A, 0x0B};
    const Bytes set2{0x47, 0x90, 0x04, 0x0C, 0x0D};
    const Bytes restart{0x47, 0x15};
    struct Case {
        const char* name;
        bool saveBetween;
        Bytes after;
    };
    // Both cases run on the same unit, and their order matters: the first expects the starting
    // block 01 02, which the save in the second replaces. There 0A 0B is saved, 0C 0D is written
    // over it, and the restart brings 0A 0B back.
    for (const Case& c : {Case{"set unsaved", false, started}, Case{"set and saved", true, Bytes{0x0A, 0x0B}}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(send(set1).size(), 3u);
        // The answer to the save is not checked; the block found after the restart shows whether
        // it took effect.
        if (c.saveBetween)
            send({0x47, 0x09}, 100);
        ASSERT_EQ(send(set2).size(), 3u);
        EXPECT_EQ(send(restart), restart);
        EXPECT_TRUE(unit.IsRestarting());
        // The wait of 50 ms has to end well inside the 300 ms of quiet, or the unit could wake and
        // answer.
        EXPECT_EQ(send({0x47, kCmdIdentity}, 50), Bytes{}) << "answered while restarting";
        // The block may only be compared once the unit is awake again, as that is when the saved
        // bytes are back in place.
        unit.WaitAwake();
        EXPECT_FALSE(unit.IsRestarting());
        EXPECT_EQ(unit.BlockOf({0x47, 0x90, 0x03}), c.after);
        EXPECT_EQ(send({0x47, 0x90, 0x03}).size(), 3 + c.after.size());
    }
    // One restart for each of the two cases; the identity request sent during the quiet time does
    // not count as one.
    EXPECT_EQ(unit.Restarts(), 2);
}

TEST(HeadEndEmulator, OnlyAVariantUnitAnswersOtherValues)
{
    UnitProfile profile = HeadEndUnit::Newer(0x90);
    profile.blocks.push_back({{0x47, 0x90, 0x03}, {0x47, 0x90, 0x04}, {0x12, 0x34, 0x02}});
    HeadEndUnit first(profile);
    // Set after the first unit was built. That unit still answers the plain values below, so a
    // change to the profile does not reach a unit already made from it.
    profile.variant = 1;
    HeadEndUnit other(profile, "127.0.0.2");
    for (HeadEndUnit* unit : {&first, &other}) {
        std::uint8_t reply[16] = {};
        const std::uint8_t get[] = {0x47, 0x90, 0x03};
        ASSERT_EQ(UdpRequestBuf(unit->ip(), unit->port(), get, 3, reply, sizeof reply, kAnsweredWaitMs), 6);
        // The variant lowers 0x12 to 0x11 and 0x34 to 0x33 and keeps the small 0x02, the same rule
        // OtherValues follows.
        const Bytes expected = unit == &first ? Bytes{0x12, 0x34, 0x02} : Bytes{0x11, 0x33, 0x02};
        EXPECT_EQ(Bytes(reply + 3, reply + 6), expected);
        // Both units must still be recognised as the same type, so the variant may change the
        // block's values but not the identity.
        EXPECT_EQ(GetDeviceType(unit->ip(), unit->port()), 0x90);  // the identity stays
    }
}

// The wire the guards run the pages over: what each fault makes of a reply
// of three datagrams, as the unit sends it (in order, each after its delay).
TEST(HeadEndEmulator, TheFaultyWireRepeatsSwapsHoldsBackOrLosesADatagramOfAReplyOfSeveral)
{
    using namespace std::chrono_literals;
    // One distinct byte each, so the order of delivery can be read from the contents alone.
    const Bytes a = B({1}), b = B({2}), c = B({3});
    // Of three datagrams, Repeat doubles the first, Swap exchanges the first two, Late moves the
    // first to the end and delays it, and Lost drops the second.
    const struct {
        WireFault fault;
        std::vector<Bytes> order;
        Bytes late;  // the datagram held back
    } cases[] = {
        {WireFault::Repeat, {a, a, b, c}, {}},
        {WireFault::Swap, {b, a, c}, {}},
        {WireFault::Late, {b, c, a}, a},
        {WireFault::Lost, {a, c}, {}},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(NameOf(one.fault));
        std::vector<FakeDevice::Reply> replies{{a}, {b}, {c}};
        Apply(one.fault, replies, 400ms);
        std::vector<Bytes> order;
        for (const FakeDevice::Reply& reply : replies) {
            order.push_back(reply.bytes);
            // Only the datagram held back has a delay. For the other faults late is empty and
            // equals no reply, so every delay must be zero.
            EXPECT_EQ(reply.delay, reply.bytes == one.late ? 400ms : 0ms);
        }
        EXPECT_EQ(order, one.order);
        // A reply of one datagram passes through each fault untouched; losing it would leave no
        // reply at all, which is a different failure from an incomplete one.
        std::vector<FakeDevice::Reply> single{{a}};
        Apply(one.fault, single, 400ms);
        ASSERT_EQ(single.size(), 1u);
        EXPECT_EQ(single[0].bytes, a);
        EXPECT_EQ(single[0].delay, 0ms);
    }

    // In turn, each kind of request on its own.
    WireFaults wire(400ms);
    wire.Cycle({WireFault::Repeat, WireFault::Swap, WireFault::Late, WireFault::Lost});
    // Five rounds over four faults, so the last one shows the cycle starting again with Repeat.
    for (int i = 0; i < 5; ++i)
        for (const Bytes& request : {B({0x47, 0x60, 0x04, 0x00}), B({0x47, 0x60, 0x02, 0x01})}) {
            // Two datagrams, since a single one would get no fault. The list is made anew each
            // time because the faults work on it in place.
            std::vector<FakeDevice::Reply> replies{{a}, {b}};
            wire.Deliver(request, replies);
        }
    // A kind is the first three bytes of the request; the fourth is not part of it. The two kinds
    // alternate, so one counter shared by both would give this one Repeat, Late, Repeat, Late,
    // Repeat.
    std::vector<WireFault> routeTable;
    for (const WireFaults::Met& met : wire.Done())
        if (met.kind == B({0x47, 0x60, 0x04}))
            routeTable.push_back(met.fault);
    EXPECT_EQ(routeTable, (std::vector<WireFault>{WireFault::Repeat, WireFault::Swap, WireFault::Late, WireFault::Lost,
                                                  WireFault::Repeat}));
    // Five rounds of two requests, with one entry for each delivery.
    EXPECT_EQ(wire.Done().size(), 10u);
}
