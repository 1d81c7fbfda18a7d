/*
 * Checks reading, showing and writing back the AC table of a stand-alone scrambler against an
 * emulated unit. A read gathers numbered datagrams into the table behind SharedAcTable() and fills
 * the choice lists of the page; BitBtn23Click then offers the table in a dialog and writes it when
 * confirmed. Writing depends on a whole read from the unit now selected, so the tests read first
 * and then change the address, the answers or the rows. The shared table outlives a single test,
 * so it is emptied between them.
 */
#include "pages/StandAloneScramblerAc.h"

#include "core/MessageCatalog.h"
#include "frames/UnitAddress.h"
#include "support/FakeDevice.h"
#include "support/RequestsSent.h"
#include "support/TestWaits.h"
#include "support/emulator/StandAloneScramblerUnit.h"
#include "support/qt/DialogScript.h"
#include "widgets/dialogs/TAboutBox10.h"

#include <QComboBox>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using namespace vek;
using namespace vek::test;

namespace {

// A unit answering 47 40 05 with these datagrams before its own table.
UnitProfile ScramblerAnsweringAcRun(std::vector<Bytes> run)
{
    // The new responder goes in front of the standard ones, so it answers the table request first;
    // for other requests it returns nothing and they are handled as usual. The run is captured by
    // value because the responder outlives this call.
    UnitProfile p = StandAloneScramblerUnit();
    p.responders.insert(p.responders.begin(), [run](const Bytes& r) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (r != Bytes{0x47, 0x40, 0x05})
            return std::nullopt;
        std::vector<FakeDevice::Reply> out;
        for (const Bytes& d : run)
            out.push_back({d, {}, {}});
        return out;
    });
    return p;
}

// Six bytes of head come before the records: the three command bytes, a zero, the datagram's index
// counted from 0, and the number of datagrams in the run.
Bytes AcRunDatagram(std::uint8_t index, std::uint8_t count, Bytes records)
{
    Bytes d{0x47, 0x40, 0x05, 0, index, count};
    d.insert(d.end(), records.begin(), records.end());
    return d;
}

class StandAloneAcTest : public ::testing::Test {
protected:
    // The lists are created after the members, so ac cannot find them while it is being
    // constructed; it has to look them up on the page when it fills them, by the names given here.
    // The page owns them as their parent.
    explicit StandAloneAcTest(UnitProfile profile = StandAloneScramblerUnit()) : unit(std::move(profile))
    {
        SharedAcTable().clear();
        for (int c = 1; c <= 4; ++c) {
            auto* list = new QComboBox(&page);
            list->setObjectName(QStringLiteral("cbScramblerCh%1AcIndex").arg(c));
        }
        address.Set(unit.ip(), unit.port());
        ac.pieceTimeoutMs = kAnsweredWaitMs;
    }
    ~StandAloneAcTest() override { SharedAcTable().clear(); }

    QComboBox* list(int c) { return page.findChild<QComboBox*>(QStringLiteral("cbScramblerCh%1AcIndex").arg(c)); }
    std::vector<Bytes> writes()
    {
        // Picks out the 47 40 06 requests that carry more than the bare command.
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (r.bytes.size() > 3 && r.bytes[0] == 0x47 && r.bytes[1] == 0x40 && r.bytes[2] == 0x06)
                out.push_back(r.bytes);
        return out;
    }
    // Confirms the shared dialog as it stands.
    static void ConfirmDialog(DialogScript& dialogs)
    {
        // The cast to a reference throws if some other dialog opens, so a wrong dialog cannot pass
        // as confirmed.
        dialogs.answerModal([](QDialog& d) {
            auto& box = dynamic_cast<TAboutBox10&>(d);
            box.btnConfirm->click();
            return box.result();
        });
    }

    // The order matters: ac is built from address and page, and being declared last it is
    // destroyed before them.
    HeadEndUnit unit;
    FixedUnitAddress address;
    QWidget page;
    StandAloneScramblerAc ac{address, 0x40, &page};
};

}  // namespace

TEST_F(StandAloneAcTest, AGoodReadReplacesTheSharedTableAndFillsTheFourChoiceLists)
{
    // A row that the unit does not hold, to show that a read replaces the table and does not add
    // to it.
    SharedAcTable() = {{"9", "Old", "00"}};
    ASSERT_TRUE(ac.Read());
    EXPECT_EQ(SharedAcTable(), (std::vector<AcRow>{{"1", "AC1", "1122"}, {"2", "AC2", "33"}}));
    for (int c = 1; c <= 4; ++c) {
        // An assertion, since the second item is read next and must exist.
        ASSERT_EQ(list(c)->count(), 2) << c;
        EXPECT_EQ(list(c)->itemText(1), "AC2");
    }
}

TEST(StandAloneAcRead, RecordsNumberedOneTwoFourShowTheFirstTwo)
{
    // A record is a number, a label length, the label, a data length and the data, so 2, 1, 'B',
    // 1, 22 is row 2 named B with one data byte. Number 3 is missing, so the rows shown end at 2
    // and record 4 is left out, yet the read still counts as good.
    const Bytes records{1, 1, 'A', 0, 2, 1, 'B', 1, 0x22, 4, 1, 'D', 0};
    HeadEndUnit unit(ScramblerAnsweringAcRun({AcRunDatagram(0, 1, records)}));
    FixedUnitAddress address(unit.ip(), unit.port());
    QWidget page;
    StandAloneScramblerAc ac(address, 0x40, &page);
    ac.pieceTimeoutMs = kAnsweredWaitMs;
    ASSERT_TRUE(ac.Read());
    EXPECT_EQ(SharedAcTable(), (std::vector<AcRow>{{"1", "A", ""}, {"2", "B", "22"}}));
    // This test does not use the fixture, so it has to empty the shared table itself.
    SharedAcTable().clear();
}

TEST(StandAloneAcRead, AFailedReadLeavesTheSharedTableAndTheListsAsTheyWere)
{
    struct Case {
        const char* what;
        std::vector<Bytes> run;
        bool silent;
    };
    // Each run fails at a different point: no datagram at all, one of two announced, fewer bytes
    // than the head needs, and a label length of 9 with one byte left.
    const Case cases[] = {
        {"a silent unit", {}, true},
        {"a run missing its second datagram", {AcRunDatagram(0, 2, {1, 1, 'A', 0})}, false},
        {"a datagram under its head", {Bytes{0x47, 0x40, 0x05, 0}}, false},
        {"a record running past the data", {AcRunDatagram(0, 1, {1, 9, 'A'})}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadEndUnit unit(ScramblerAnsweringAcRun(c.run));
        unit.SetSilent(c.silent);
        FixedUnitAddress address(unit.ip(), unit.port());
        QWidget page;
        auto* list = new QComboBox(&page);
        list->setObjectName(QStringLiteral("cbScramblerCh1AcIndex"));
        list->addItem(QStringLiteral("Kept"));
        // The list and the table hold a row before the read, so a read that clears them before it
        // has everything would be noticed.
        SharedAcTable() = {{"1", "Kept", "01"}};
        StandAloneScramblerAc ac(address, 0x40, &page);
        // The wait that runs out is the one after the last datagram that came.
        ac.pieceTimeoutMs = 100;
        EXPECT_FALSE(ac.Read());
        EXPECT_EQ(SharedAcTable(), (std::vector<AcRow>{{"1", "Kept", "01"}}));
        EXPECT_EQ(list->count(), 1);
        // The rows may still be on show, but they do not count as read from this unit, which is
        // what a write depends on.
        EXPECT_FALSE(ac.ReadFromThisUnit());
    }
    SharedAcTable().clear();
}

TEST_F(StandAloneAcTest, AcTableWritesOnlyAfterAGoodReadOfThisUnit)
{
    // Rows in the shared table are not enough to permit a write; they may have come from
    // elsewhere.
    SharedAcTable() = {{"1", "AC1", "11"}};
    {
        // Each step has its own script, so its message count starts at zero.
        DialogScript dialogs;  // never read: no dialog is offered
        ac.BitBtn23Click();
        EXPECT_EQ(dialogs.messageTexts().size(), 1) << "the operator is told";
    }
    EXPECT_TRUE(writes().empty()) << "never read: nothing sent";

    ASSERT_TRUE(ac.Read());
    // A third row that the unit did not send; it must turn up in the lists after the write.
    SharedAcTable().push_back({"3", "AC3", "44"});
    address.Set(unit.ip(), unit.port() + 1);  // another unit selected since
    {
        DialogScript dialogs;  // read from another unit: no dialog is offered
        ac.BitBtn23Click();
        EXPECT_EQ(dialogs.messageTexts().size(), 1) << "the operator is told";
    }
    EXPECT_TRUE(writes().empty()) << "read from another unit";

    // Back at the first address the earlier read counts again, without a new one.
    address.Set(unit.ip(), unit.port());
    {
        DialogScript dialogs;
        // A rejected dialog must not write; the count of one request below covers this step too.
        dialogs.rejectModal();
        ac.BitBtn23Click();
    }
    {
        DialogScript dialogs;
        ConfirmDialog(dialogs);
        ac.BitBtn23Click();
    }
    ASSERT_TRUE(unit.device().waitForRequestsWith(B({0x47, 0x40, 0x06}), 1, std::chrono::seconds(10)));
    const std::vector<Bytes> sent = writes();
    ASSERT_EQ(sent.size(), 1u) << "only the confirmed dialog writes";
    // Three short records fit one datagram, so the head carries index 0 and count 1.
    EXPECT_EQ(Bytes(sent[0].begin(), sent[0].begin() + 6), B({0x47, 0x40, 0x06, 0, 0, 1}));
    EXPECT_EQ(list(3)->count(), 3) << "the lists follow what was written";
}

// A read that failed after a whole one leaves the rows on show, but they are
// no longer the unit's: the dialog is not offered and nothing goes back.
TEST_F(StandAloneAcTest, AfterAFailedReadTheTableShownIsNotWrittenBack)
{
    // The whole read comes first and its write is confirmed. The second pass then has to begin
    // with a good read again, so that the refusal comes from the failed read after it.
    for (const bool failAfter : {false, true}) {
        SCOPED_TRACE(failAfter ? "read failed after a whole one" : "read whole");
        // Drops the write of the first pass, which would otherwise be counted in the second.
        unit.device().clearReceived();
        ac.pieceTimeoutMs = kAnsweredWaitMs;
        ASSERT_TRUE(ac.Read());
        if (failAfter) {
            unit.SetSilent(true);
            ac.pieceTimeoutMs = 50;
            ASSERT_FALSE(ac.Read());
            // The unit answers again before the button is pressed, so silence cannot be what keeps
            // the write from arriving.
            unit.SetSilent(false);
        }
        EXPECT_EQ(SharedAcTable().size(), 2u) << "the rows shown stay";
        DialogScript dialogs;
        // Where the table is unread, an offered dialog is one no script answers and fails.
        if (!failAfter)
            ConfirmDialog(dialogs);
        ac.BitBtn23Click();
        if (failAfter) {
            EXPECT_TRUE(writes().empty());
            EXPECT_EQ(dialogs.messageTexts(), QStringList{QString::fromStdString(Msg(MsgId::GettingFailure))});
        } else {
            EXPECT_TRUE(unit.device().waitForRequestsWith(B({0x47, 0x40, 0x06}), 1, std::chrono::seconds(10)));
        }
    }
}

TEST(StandAloneAcRead, AnEmptyTableIsAGoodReadThatMayBeWritten)
{
    // A head with a count of 0 and no records is the whole answer of a unit without rows.
    HeadEndUnit unit(ScramblerAnsweringAcRun({Bytes{0x47, 0x40, 0x05, 0, 0, 0}}));
    FixedUnitAddress address(unit.ip(), unit.port());
    QWidget page;
    StandAloneScramblerAc ac(address, 0x40, &page);
    ac.pieceTimeoutMs = kAnsweredWaitMs;
    SharedAcTable() = {{"1", "Old", "01"}};
    ASSERT_TRUE(ac.Read());
    EXPECT_TRUE(SharedAcTable().empty());
    SharedAcTable() = {{"1", "New", "02"}};
    // Write() is called directly, without the dialog; the empty read before it is what permits it.
    EXPECT_TRUE(ac.Write());
    EXPECT_TRUE(unit.device().waitForRequestsWith(B({0x47, 0x40, 0x06, 0, 0, 1}), 1, std::chrono::seconds(10)));
    SharedAcTable().clear();
}

TEST_F(StandAloneAcTest, TablesOf1000And2500BytesGoInTwoAndThreePieces)
{
    // Records of 259 bytes (a one-letter label, 255 data bytes) and one to fill up.
    const auto rowsOf = [](std::size_t bytes) {
        // A record takes 4 bytes besides its data. For 1000 that gives three records of 259 and
        // one of 223; for 2500 it gives nine of 259 and one of 169. The total must not leave 1 to
        // 3 bytes at the end, because left - 4 would wrap around.
        std::vector<AcRow> rows;
        for (std::size_t left = bytes; left > 0;) {
            const std::size_t data = std::min<std::size_t>(255, left - 4);
            // The data is held as hex text, two digits to a byte.
            rows.push_back({std::to_string(rows.size() + 1), "A", std::string(2 * data, 'E')});
            left -= 4 + data;
        }
        return rows;
    };
    // A piece carries 1000 bytes and the records are followed by a zero byte. So 1000 bytes of
    // records already need a second piece, and 2500 need a third.
    struct Case {
        std::size_t bytes;
        std::size_t pieces;
    };
    ASSERT_TRUE(ac.Read());
    for (const Case c : {Case{1000, 2}, Case{2500, 3}}) {
        SCOPED_TRACE(c.bytes);
        unit.device().clearReceived();
        SharedAcTable() = rowsOf(c.bytes);
        // Checks the row builder first, so that a wrong piece count below cannot come from a table
        // of another size.
        ASSERT_EQ(EncodeAcTable(SharedAcTable()).bytes.size(), c.bytes);
        ASSERT_TRUE(ac.Write());
        ASSERT_TRUE(unit.device().waitForRequestsWith(B({0x47, 0x40, 0x06}), c.pieces, std::chrono::seconds(10)));
        const std::vector<Bytes> sent = writes();
        ASSERT_EQ(sent.size(), c.pieces);
        const Bytes& last = sent.back();
        EXPECT_EQ(Bytes(last.begin(), last.begin() + 6),
                  B({0x47, 0x40, 0x06, 0, static_cast<int>(c.pieces - 1), static_cast<int>(c.pieces)}));
        // For 1000 the remainder is 0, so the last piece holds the closing zero at once and then
        // FF; for 2500 the zero stands behind 500 bytes of records. The last piece is still sent
        // at full length, 6 + 1000 bytes.
        const std::size_t tail = c.bytes % 1000;  // the records' bytes in the last piece
        EXPECT_EQ(last.size(), 1006u);
        EXPECT_EQ(last[6 + tail], 0x00) << "behind the last record";
        EXPECT_TRUE(std::all_of(last.begin() + 7 + static_cast<std::ptrdiff_t>(tail), last.end(),
                                [](std::uint8_t b) { return b == 0xFF; }));
    }
}

TEST(StandAloneAcRead, ATableNotShownWholeIsNeverSentBack)
{
    struct Case {
        const char* what;
        Bytes records;
        bool whole;
    };
    // Both tables show the same two rows, but in the second one record 5 lies behind a gap in the
    // numbers. Writing the rows shown would remove it from the unit.
    const Case cases[] = {
        {"numbers 1, 2", {1, 1, 'A', 0, 2, 1, 'B', 1, 0x22, 0}, true},
        {"numbers 1, 2, 5", {1, 1, 'A', 0, 2, 1, 'B', 1, 0x22, 5, 1, 'E', 1, 0x55, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes table = c.records;
        // Padded with FF to the full 1000 bytes, the form in which it is compared with the write
        // below.
        table.resize(1000, 0xFF);
        HeadEndUnit unit(StandAloneScramblerUnit(false, std::nullopt, table));
        FixedUnitAddress address(unit.ip(), unit.port());
        QWidget page;
        StandAloneScramblerAc ac(address, 0x40, &page);
        ac.pieceTimeoutMs = kAnsweredWaitMs;
        ac.Read();
        EXPECT_EQ(SharedAcTable(), (std::vector<AcRow>{{"1", "A", ""}, {"2", "B", "22"}}));
        DialogScript dialogs;
        // The answer is set up for both cases; if the cut table were offered, it would be
        // confirmed and the write would show.
        dialogs.answerModal([](QDialog& d) {
            auto& box = dynamic_cast<TAboutBox10&>(d);
            box.btnConfirm->click();
            return box.result();
        });
        ac.BitBtn23Click();
        if (c.whole) {
            ASSERT_TRUE(unit.device().waitForRequestsWith(B({0x47, 0x40, 0x06}), 1, std::chrono::seconds(10)));
            const auto sent = RequestsSentWith(unit, B({0x47, 0x40, 0x06}));
            ASSERT_EQ(sent.size(), 1u);
            // Behind the six bytes of head the write must repeat the unit's table byte for byte,
            // closing zero and padding included.
            EXPECT_EQ(Bytes(sent[0].begin() + 6, sent[0].end()), table) << "the unit keeps what it held";
        } else {
            EXPECT_TRUE(RequestsSentWith(unit, B({0x47, 0x40, 0x06})).empty());
            EXPECT_EQ(dialogs.messageTexts(), QStringList{QString::fromStdString(Msg(MsgId::AcTableNotReadWholeNotSent))});
        }
    }
    SharedAcTable().clear();
}
