#include "D70Fixture.h"

#include "core/MessageCatalog.h"
#include "frames/UnitAddress.h"
#include "pages/StandAloneScramblerAc.h"
#include "support/emulator/StandAloneScramblerUnit.h"
#include "support/FakeDevice.h"
#include "support/qt/DialogScript.h"
#include "widgets/dialogs/TAboutBox10.h"

#include <QComboBox>
#include <QPushButton>
#include <QWidget>

using namespace vek;
using namespace vek::test;

namespace {

class D70AcTableTest : public D70Test {
protected:
    D70AcTableTest() { SharedAcTable().clear(); }
    ~D70AcTableTest() override { SharedAcTable().clear(); }
};

}  // namespace

TEST_F(D70AcTableTest, RefreshReadsTheUnitsTableAndTheButtonSendsTheConfirmedOne)
{
    frame.acPieceTimeoutMs = kAnsweredWaitMs;
    frame.btnRefreshClick();
    EXPECT_EQ(SharedAcTable(), (std::vector<AcRow>{{"0", "AB", "1122"}}));
    ASSERT_EQ(frame.cbAcIndex[3]->count(), 1);
    EXPECT_EQ(frame.cbAcIndex[3]->itemText(0), "AB");

    DialogScript dialogs;
    dialogs.answerModal([](QDialog& d) {
        auto& box = dynamic_cast<TAboutBox10&>(d);
        box.SetRows({{"0", "AB", "1122"}, {"1", "CD", ""}});
        box.btnConfirm->click();
        return box.result();
    });
    clearRequests();
    frame.btnTableAC->click();
    // The upload awaits no reply: the unit may still be taking it.
    ASSERT_TRUE(unit.device().waitForRequestsWith(B({0x47, 0x70, 0x06}), 1, std::chrono::seconds(10)));
    const auto sent = requestsOf(0x06);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 1006u);
    EXPECT_EQ(Bytes(sent[0].begin(), sent[0].begin() + 18),
              B({0x47, 0x70, 0x06, 0, 0, 1, 0, 2, 'A', 'B', 2, 0x11, 0x22, 1, 2, 'C', 'D', 0}));
    EXPECT_EQ(sent[0][18], 0x00);
    EXPECT_EQ(sent[0][19], 0xFF);
    EXPECT_EQ(frame.cbAcIndex[0]->count(), 2);

    SharedAcTable().clear();
    ASSERT_TRUE(frame.DataCA());
    EXPECT_EQ(SharedAcTable(), (std::vector<AcRow>{{"0", "AB", "1122"}, {"1", "CD", ""}}))
        << "a record without data keeps its row";
}

TEST_F(D70AcTableTest, AnOfflineUnitNeverWipesTheTableAndAnEmptyOneReplacesIt)
{
    SharedAcTable() = {{"0", "X", "00"}};
    unit.SetSilent(true);
    frame.acPieceTimeoutMs = 50;
    EXPECT_FALSE(frame.DataCA());
    EXPECT_EQ(SharedAcTable().size(), 1u);

    unit.SetSilent(false);
    frame.acPieceTimeoutMs = kAnsweredWaitMs;
    {
        const std::lock_guard lock(state->mutex);
        state->acBuffer.clear();  // the unit answers six bytes: no table
    }
    EXPECT_TRUE(frame.DataCA());
    EXPECT_TRUE(SharedAcTable().empty());
    EXPECT_EQ(frame.cbAcIndex[0]->count(), 0);
}

// A read that failed after a whole one leaves the rows on show, but they are
// no longer the unit's: the dialog is not offered and nothing goes back.
TEST_F(D70AcTableTest, AfterAFailedReadTheTableShownIsNotSentBack)
{
    for (const bool failAfter : {false, true}) {
        SCOPED_TRACE(failAfter ? "read failed after a whole one" : "read whole");
        frame.acPieceTimeoutMs = kAnsweredWaitMs;
        ASSERT_TRUE(frame.DataCA());
        if (failAfter) {
            unit.SetSilent(true);
            frame.acPieceTimeoutMs = 50;
            ASSERT_FALSE(frame.DataCA());
            unit.SetSilent(false);
        }
        EXPECT_EQ(SharedAcTable(), (std::vector<AcRow>{{"0", "AB", "1122"}})) << "the rows shown stay";
        DialogScript dialogs;
        // Where the table is unread, an offered dialog is one no script answers and fails.
        if (!failAfter)
            dialogs.answerModal([](QDialog& d) {
                auto& box = dynamic_cast<TAboutBox10&>(d);
                box.btnConfirm->click();
                return box.result();
            });
        clearRequests();
        frame.btnTableAC->click();
        if (failAfter) {
            EXPECT_TRUE(requestsOf(0x06).empty());
            EXPECT_EQ(dialogs.messageTexts(), QStringList{QString::fromStdString(Msg(MsgId::GettingFailure))});
        } else {
            EXPECT_TRUE(unit.device().waitForRequestsWith(B({0x47, 0x70, 0x06}), 1, std::chrono::seconds(10)));
        }
    }
}

TEST_F(D70AcTableTest, ATableTheUnitCannotHoldIsRefusedBeforeAnythingIsSent)
{
    frame.acPieceTimeoutMs = kAnsweredWaitMs;
    ASSERT_TRUE(frame.DataCA()) << "the unit's own table was read";
    SharedAcTable().assign(31, {"1", "", std::string(510, 'E')});  // 31 x 258 = 7998 bytes
    SharedAcTable().push_back({"2", "", "EE"});                    // + 4 = 8002
    DialogScript dialogs;
    EXPECT_FALSE(frame.DataAC());
    EXPECT_TRUE(requestsOf(0x06).empty());
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
}

// A unit whose table has not come (offline, or the download unanswered)
// after a working one: the choice lists and the AC Table dialog offer what a
// frame that opened it first offers, and the dialog's Confirm sends it no
// table of the last unit's.
TEST_F(D70AcTableTest, AnotherUnitIsOfferedAndSentNoneOfTheLastUnitsTable)
{
    struct Case {
        const char* name;
        bool online;  // answers the tree's monitor, not one of the frame's requests
    };
    for (const Case c : {Case{"offline", false}, Case{"download unanswered", true}}) {
        SCOPED_TRACE(c.name);
        SharedAcTable().clear();
        FakeDevice silent("127.0.0.3");
        if (c.online)
            GetDevMange().Add(silent.ip(), TfmD70::kType);
        auto offered = [](const TfmD70& f) {
            std::vector<int> counts;
            for (QComboBox* list : f.cbAcIndex)
                counts.push_back(list->count());
            return counts;
        };
        // A unit whose table never came is offered no dialog (one would be
        // a dialog no script answers): the operator is told, as on a fresh frame.
        auto dialogRows = [](TfmD70& f) {
            DialogScript dialogs;
            f.btnTableAC->click();
            return dialogs.messageTexts();
        };

        selection.selectUnit(TfmD70::kType, silent.ip(), silent.port());
        TfmD70 fresh(nullptr);
        fresh.SetAddress(silent.ip(), silent.port());
        fresh.LoadCaptions();
        // The silent unit's requests go unanswered: their waits need not be long.
        auto shortWaits = [](TfmD70& f, int ms) {
            f.Block().Exchange().getTimeoutMs = ms;
            f.Side().timeoutMs = ms;
            f.tableTimeoutMs = ms;
            f.listTimeoutMs = ms;
            f.acPieceTimeoutMs = ms;
        };
        shortWaits(fresh, 1);
        // Selecting an online unit whose list never comes says so on the
        // page, in no box; offline, nothing is read.
        auto select = [&c](TfmD70& f) {
            DialogScript dialogs;
            f.SetActive(true);
            EXPECT_EQ(dialogs.messageTexts(), QStringList{});
            EXPECT_EQ(f.lblReadState->text(), c.online ? QString::fromStdString(Msg(MsgId::GettingFailure)) : QString());
        };
        select(fresh);
        const std::vector<int> freshOffers = offered(fresh);
        const QStringList freshRows = dialogRows(fresh);
        EXPECT_EQ(freshRows, QStringList{QString::fromStdString(Msg(MsgId::GettingFailure))});
        fresh.SetActive(false);

        selection.selectUnit(TfmD70::kType, unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        shortWaits(frame, kAnsweredWaitMs);
        frame.btnRefreshClick();
        ASSERT_FALSE(SharedAcTable().empty()) << "the working unit's table came";
        frame.ShowProgram(0);

        selection.selectUnit(TfmD70::kType, silent.ip(), silent.port());
        frame.SetAddress(silent.ip(), silent.port());
        shortWaits(frame, 1);
        select(frame);
        EXPECT_EQ(offered(frame), freshOffers);
        for (QComboBox* list : frame.cbAcIndex)
            EXPECT_EQ(list->currentIndex(), -1) << "no entry of the last unit's is chosen";
        silent.clearReceived();
        EXPECT_EQ(dialogRows(frame), freshRows);
        for (const auto& r : silent.received())
            EXPECT_FALSE(r.bytes.size() >= 3 && r.bytes[2] == 0x06) << "a table was sent to a unit never read";
        frame.SetActive(false);
        if (c.online)
            GetDevMange().Remove(silent.ip(), TfmD70::kType);
    }
}

// The frame and the stand-alone scrambler page show one AC table. Once the
// other view has read another unit's table into it, the rows are no longer
// this unit's: a Set sends nothing and says so. With no read between, the Set
// sends this unit's own rows.
TEST_F(D70AcTableTest, ASetNeverSendsTheRowsAnotherViewReadFromAnotherUnit)
{
    HeadEndUnit other(StandAloneScramblerUnit());
    FixedUnitAddress otherAddress(other.ip(), other.port());
    QWidget page;
    StandAloneScramblerAc standAlone(otherAddress, 0x40, &page);
    standAlone.pieceTimeoutMs = kAnsweredWaitMs;
    frame.acPieceTimeoutMs = kAnsweredWaitMs;
    auto standAloneWrites = [&] {
        std::vector<Bytes> out;
        for (const auto& r : other.device().received())
            if (r.bytes.size() > 3 && r.bytes[0] == 0x47 && r.bytes[1] == 0x40 && r.bytes[2] == 0x06)
                out.push_back(r.bytes);
        return out;
    };
    struct Case {
        const char* what;
        bool frameSets;    // else the stand-alone page reads first and sets
        bool readBetween;  // the other view reads its own unit before the Set
    };
    const Case cases[] = {
        {"frame, no read between", true, false},
        {"frame, the page read its unit between", true, true},
        {"page, no read between", false, false},
        {"page, the frame read its unit between", false, true},
    };
    const QStringList told{QString::fromStdString(Msg(MsgId::GettingFailure))};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.frameSets ? frame.DataCA() : standAlone.Read());
        if (c.readBetween) {
            ASSERT_TRUE(c.frameSets ? standAlone.Read() : frame.DataCA());
        }
        clearRequests();
        other.device().clearReceived();
        DialogScript dialogs;
        const bool sent = c.frameSets ? frame.DataAC() : standAlone.Write();
        EXPECT_EQ(sent, !c.readBetween);
        EXPECT_EQ(dialogs.messageTexts(), c.readBetween ? told : QStringList{});
        if (c.frameSets) {
            EXPECT_TRUE(standAloneWrites().empty());
            if (c.readBetween) {
                EXPECT_TRUE(requestsOf(0x06).empty()) << "the page's rows never go to the frame's unit";
            } else {
                ASSERT_TRUE(unit.device().waitForRequestsWith(B({0x47, 0x70, 0x06}), 1, std::chrono::seconds(10)));
                const auto written = requestsOf(0x06);
                ASSERT_EQ(written.size(), 1u);
                EXPECT_EQ(Bytes(written[0].begin() + 6, written[0].begin() + 13), B({0, 2, 'A', 'B', 2, 0x11, 0x22}))
                    << "the frame's unit's own row";
            }
        } else {
            EXPECT_TRUE(requestsOf(0x06).empty());
            if (c.readBetween) {
                EXPECT_TRUE(standAloneWrites().empty()) << "the frame's rows never go to the page's unit";
            } else {
                ASSERT_TRUE(other.device().waitForRequestsWith(B({0x47, 0x40, 0x06}), 1, std::chrono::seconds(10)));
                const auto written = standAloneWrites();
                ASSERT_EQ(written.size(), 1u);
                EXPECT_EQ(Bytes(written[0].begin() + 6, written[0].begin() + 11), B({1, 3, 'A', 'C', '1'}))
                    << "the page's unit's own first row";
            }
        }
    }
}

// What the unit keeps is shown as the numbering allows; an untouched Confirm
// puts back exactly the buffer read, or sends nothing when rows are missing.
TEST_F(D70AcTableTest, AnUntouchedConfirmPutsBackTheBufferReadOrSendsNothing)
{
    const auto buffer = [](Bytes records) {
        records.resize(1000, 0xFF);
        return records;
    };
    struct Case {
        const char* what;
        Bytes buffer;
        std::vector<AcRow> rows;
        bool whole;
    };
    const Case cases[] = {
        {"numbers 0, 1", buffer({0, 1, 'A', 1, 0x11, 1, 1, 'B', 1, 0x22, 0}), {{"0", "A", "11"}, {"1", "B", "22"}}, true},
        {"numbers 1, 2, 5", buffer({1, 1, 'A', 0, 2, 1, 'B', 1, 0x22, 5, 1, 'E', 1, 0x55, 0}),
         {{"1", "A", ""}, {"2", "B", "22"}}, false},
        {"255, then the zero behind it", buffer({255, 1, 'Z', 1, 0x11, 0}), {{"255", "Z", "11"}}, true},
        {"255, then a record numbered 0", buffer({255, 1, 'Z', 1, 0x11, 0, 1, 'W', 0, 0}), {{"255", "Z", "11"}}, false},
        {"emptied: fill only", buffer({}), {}, true},
    };
    frame.acPieceTimeoutMs = kAnsweredWaitMs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            const std::lock_guard lock(state->mutex);
            state->acBuffer = c.buffer;
        }
        ASSERT_TRUE(frame.DataCA());
        EXPECT_EQ(SharedAcTable(), c.rows) << "what the numbering shows";
        DialogScript dialogs;
        dialogs.answerModal([](QDialog& d) {
            auto& box = dynamic_cast<TAboutBox10&>(d);
            box.btnConfirm->click();
            return box.result();
        });
        clearRequests();
        frame.btnTableAC->click();
        if (c.whole) {
            ASSERT_TRUE(unit.device().waitForRequestsWith(B({0x47, 0x70, 0x06}), 1, std::chrono::seconds(10)));
            const auto sent = requestsOf(0x06);
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(Bytes(sent[0].begin() + 6, sent[0].end()), c.buffer) << "the unit keeps what it held";
            EXPECT_TRUE(dialogs.messageTexts().empty());
        } else {
            EXPECT_TRUE(requestsOf(0x06).empty());
            EXPECT_EQ(dialogs.messageTexts(),
                      QStringList{"The unit's AC table was not read whole: it holds records whose numbers do not "
                                  "follow those shown. Nothing was sent; the unit keeps its table."});
        }
    }
}
