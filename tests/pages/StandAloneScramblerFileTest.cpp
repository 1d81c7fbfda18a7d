/*
 * These tests save an emulated scrambler's configuration and AC table to a file, load such files
 * back, and compare the records with the datagrams on the wire. A save asks for the block and the
 * table and stores each answer as the write that would restore it; a load sends those records and
 * then reads the unit again to see whether they took. The fixture's address can be pointed at
 * another unit between calls, so one file object serves as both source and target. The failure
 * cases check that the operator is told, that a bad file sends nothing and that a failed save
 * leaves the old file alone.
 */
#include "pages/StandAloneScramblerFile.h"

#include "core/AtomicFile.h"
#include "core/ScramblerConfigFile.h"
#include "frames/UnitAddress.h"
#include "support/FakeDevice.h"
#include "support/RequestsSent.h"
#include "support/TestWaits.h"
#include "support/emulator/StandAloneScramblerAc.h"
#include "support/emulator/StandAloneScramblerUnit.h"
#include "support/qt/DialogScript.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

// The emulated scrambler, acknowledging its AC pieces so that a load need
// not sit through the wait of each (the load awaits an answer per record).
UnitProfile ScramblerAcknowledgingAcPieces()
{
    UnitProfile p = StandAloneScramblerUnit();
    UnitResponder table = StandAloneScramblerAcResponder();
    // Placed first so that it sees a request before the profile's own responders; returning
    // nullopt passes everything but AC writes (47 40 06) on to them.
    p.responders.insert(p.responders.begin(), [table](const Bytes& r) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (r.size() < 3 || r[0] != 0x47 || r[1] != 0x40 || r[2] != 0x06)
            return std::nullopt;
        // Called for its effect on the emulated table; its own result is dropped in favour of the
        // acknowledgement below.
        table(r);
        // The acknowledgement repeats the first six bytes of the request, the header in front of
        // the table data.
        return std::vector<FakeDevice::Reply>{{Bytes(r.begin(), r.begin() + 6), {}, {}}};
    });
    return p;
}

std::vector<Bytes> RequestsOfScrambler(HeadEndUnit& unit)
{
    std::vector<Bytes> out;
    for (const auto& r : unit.device().received())
        out.push_back(r.bytes);
    return out;
}

class StandAloneFileTest : public ::testing::Test {
protected:
    StandAloneFileTest()
    {
        address.Set(unit.ip(), unit.port());
        file.replyTimeoutMs = kAnsweredWaitMs;
    }
    // The files live in a temporary directory that is removed with the fixture.
    std::string path(const char* name) const { return dir.filePath(QLatin1String(name)).toStdString(); }

    QTemporaryDir dir;
    HeadEndUnit unit{ScramblerAcknowledgingAcPieces()};
    FixedUnitAddress address;
    StandAloneScramblerFile file{address, 0x40, nullptr};
};

}  // namespace

TEST_F(StandAloneFileTest, ASavedUnitLoadsBackDatagramForDatagram)
{
    ASSERT_TRUE(file.Save(path("unit.cfg")));
    const std::vector<Bytes> asked = RequestsOfScrambler(unit);
    EXPECT_EQ(asked, (std::vector<Bytes>{B({0x47, 0x40, 0x03}), B({0x47, 0x40, 0x05})})) << "the AC table asked once";

    std::vector<std::uint8_t> image;
    ASSERT_TRUE(ReadWholeFile(path("unit.cfg"), 1 << 20, image));
    const auto records = ParseScramblerFile(image);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    // The saved record is a write: command 04 with the block, where the read request had 03. The
    // AC table changes from 05 to 06 in the same way.
    Bytes config{0x47, 0x40, 0x04};
    const Bytes block = StandAloneScramblerBlock();
    config.insert(config.end(), block.begin(), block.end());
    EXPECT_EQ((*records)[0], config);
    Bytes ac{0x47, 0x40, 0x06, 0, 0, 1};
    const Bytes table = StandAloneScramblerAcTable();
    ac.insert(ac.end(), table.begin(), table.end());
    EXPECT_EQ((*records)[1], ac) << "the read run turned into its write";

    // A second unit starts with an empty record, so only the load's requests are compared.
    HeadEndUnit other{ScramblerAcknowledgingAcPieces()};
    address.Set(other.ip(), other.port());
    ASSERT_TRUE(file.Load(path("unit.cfg")));
    std::vector<Bytes> expected = *records;
    expected.insert(expected.end(), {B({0x47, 0x40, 0x03}), B({0x47, 0x40, 0x05})});
    EXPECT_EQ(RequestsOfScrambler(other), expected) << "the records, then the unit read again";
}

TEST_F(StandAloneFileTest, ALoadTheUnitDidNotTakeWholeIsToldAsAFailure)
{
    // Another unit's configuration and AC table, so that what a load leaves shows.
    HeadEndUnit source{[] {
        UnitProfile p = ScramblerAcknowledgingAcPieces();
        p.variant = 1;
        return p;
    }()};
    address.Set(source.ip(), source.port());
    ASSERT_TRUE(file.Save(path("other.cfg")));
    address.Set(unit.ip(), unit.port());

    // Each fault gets both the target and the loss judge, though only the first case installs the
    // judge.
    struct Case {
        const char* name;
        std::function<void(HeadEndUnit&, PrefixLoss&)> fault;
    };
    const Case cases[] = {
        {"the AC table's write never reaches the unit",
         [](HeadEndUnit& u, PrefixLoss& lose) { u.SetJudge(&lose); }},
        {"the unit answers the configuration write but keeps its own",
         [](HeadEndUnit& u, PrefixLoss&) { u.AnswerAlso({0x47, 0x40, 0x04}, {0x47, 0x40, 0x04}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new unit for each case, so that nothing an earlier load wrote can make a later one
        // look complete.
        HeadEndUnit target{ScramblerAcknowledgingAcPieces()};
        PrefixLoss lose(B({0x47, 0x40, 0x06}));
        c.fault(target, lose);
        address.Set(target.ip(), target.port());
        DialogScript dialogs;
        // In the second case the configuration write is acknowledged, so the failure shows only
        // when the unit is read again and still holds its own block.
        EXPECT_FALSE(file.Load(path("other.cfg")));
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"Setting failure"}) << "the operator is told";
        // The judge is declared after the target and so destroyed before it; it is detached while
        // both still exist.
        target.SetJudge(nullptr);
    }
}

// Delivers the first datagram of each AC run twice before the rest.
class RepeatsFirstAcPiece : public RequestJudge {
public:
    // No request is dropped here; this judge changes only what is delivered in reply.
    RequestFate Judge(const Bytes&, bool silent) override
    {
        return silent ? RequestFate::Silenced : RequestFate::Answered;
    }
    void Deliver(const Bytes& request, std::vector<FakeDevice::Reply>& replies) override
    {
        // A run of pieces 0, 1 arrives as 0, 0, 1. The check for empty replies comes before
        // front(), which needs an element.
        if (request == B({0x47, 0x40, 0x05}) && !replies.empty())
            replies.insert(replies.begin(), replies.front());
    }
};

TEST_F(StandAloneFileTest, ASaveRecordsEachPieceOfTheAcTableOnceInItsPlace)
{
    // A table of two pieces.
    Bytes table = StandAloneScramblerAcTable();
    // A piece carries 1000 bytes of table, so 1500 bytes make one full piece and one of 500.
    table.resize(1500, 0xFF);
    UnitProfile p = StandAloneScramblerUnit();
    // Inserted at the front so that the two-piece table answers before the profile's own.
    p.responders.insert(p.responders.begin(), StandAloneScramblerAcResponder(table));
    HeadEndUnit twoPieces(p);
    RepeatsFirstAcPiece judge;
    twoPieces.SetJudge(&judge);
    address.Set(twoPieces.ip(), twoPieces.port());

    ASSERT_TRUE(file.Save(path("two.cfg")));
    twoPieces.SetJudge(nullptr);
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(ReadWholeFile(path("two.cfg"), 1 << 20, image));
    const auto records = ParseScramblerFile(image);
    ASSERT_TRUE(records);
    // One configuration record and two pieces; a repeat kept by mistake would make four.
    ASSERT_EQ(records->size(), 3u);
    // Byte 4 of an AC record is the number of the piece, counted from 0.
    EXPECT_EQ((*records)[1][4], 0);
    EXPECT_EQ((*records)[2][4], 1) << "the second piece, not the first again";
    // The data starts after the six header bytes, and the second piece holds the table from byte
    // 1000 on.
    EXPECT_EQ(Bytes((*records)[2].begin() + 6, (*records)[2].end()), Bytes(table.begin() + 1000, table.end()));
}

TEST_F(StandAloneFileTest, AFileWithoutRecordsSendsNothing)
{
    // The four magic bytes alone: a well-formed file with no records, which gets a message of its
    // own.
    const Bytes magicOnly{0x02, 0x86, 0x84, 0x68};
    ASSERT_TRUE(WriteFileReplacing(path("empty.cfg"), magicOnly.data(), magicOnly.size()));
    DialogScript dialogs;
    EXPECT_FALSE(file.Load(path("empty.cfg")));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"The file is empty; nothing was sent to the unit."});
    EXPECT_EQ(unit.device().receivedCount(), 0u);
}

TEST_F(StandAloneFileTest, ADamagedFileSendsNothing)
{
    const Bytes good = BuildScramblerFile(std::vector<ScramblerFileRecord>{Bytes{0x47, 0x40, 0x04, 1}});
    Bytes wrongMagic = good;
    wrongMagic[0] = 0x03;
    // After the magic comes the record length, low byte first: 01 04 00 00 is 1 + 4 * 256 = 1025.
    // All 1025 bytes follow, so the file is refused for the length of its record and not for being
    // cut.
    Bytes overlong{0x02, 0x86, 0x84, 0x68, 0x01, 0x04, 0, 0};
    overlong.resize(overlong.size() + 1025, 0x47);
    // One byte short, so the last record ends before its stated length.
    Bytes cut = good;
    cut.pop_back();
    struct Case {
        const char* name;
        Bytes image;
    };
    for (const Case& c : {Case{"magic.cfg", wrongMagic}, Case{"overlong.cfg", overlong}, Case{"cut.cfg", cut}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileReplacing(path(c.name), c.image.data(), c.image.size()));
        DialogScript dialogs;
        EXPECT_FALSE(file.Load(path(c.name)));
        EXPECT_EQ(dialogs.messageTexts().size(), 1) << "the operator is told";
        // Nothing may reach the unit, not even a read.
        EXPECT_EQ(unit.device().receivedCount(), 0u);
    }
}

TEST_F(StandAloneFileTest, ASaveTheUnitDoesNotAnswerKeepsTheOldFile)
{
    // These bytes are no scrambler file, so finding them again shows that the save wrote nothing
    // over them.
    const Bytes old{1, 2, 3};
    ASSERT_TRUE(WriteFileReplacing(path("old.cfg"), old.data(), old.size()));
    unit.SetSilent(true);
    // The silent unit is waited for in full, so the wait is kept short.
    file.replyTimeoutMs = 100;
    DialogScript dialogs;
    EXPECT_FALSE(file.Save(path("old.cfg")));
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
    std::vector<std::uint8_t> kept;
    ASSERT_TRUE(ReadWholeFile(path("old.cfg"), 100, kept));
    EXPECT_EQ(kept, old);
}
