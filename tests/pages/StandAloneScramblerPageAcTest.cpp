#include "pages/StandAloneScramblerAc.h"
#include "core/MessageCatalog.h"
#include "pages/StandAloneScramblerConfig.h"
#include "pages/StandAloneScramblerFile.h"
#include "pages/StandAloneScramblerPrograms.h"
#include "pages/TfmStandAloneScramblerPage.h"

#include "PageHostDouble.h"
#include "support/FakeDevice.h"
#include "support/TestWaits.h"
#include "support/emulator/ScramblerUnits.h"
#include "support/emulator/StandAloneScramblerUnit.h"
#include "support/emulator/WireFaults.h"
#include "support/qt/DialogScript.h"
#include "support/qt/RunUntilClosed.h"
#include "widgets/dialogs/TAboutBox10.h"

#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

class ScramblerPageAcTest : public ::testing::Test {
protected:
    ScramblerPageAcTest()
    {
        SharedAcTable().clear();
        host.node = {true, 8, unit.ip(), unit.port()};
        page.SetHost(&host);
        page.statusTimeoutMs = kAnsweredWaitMs;
        page.Config()->Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
        page.Config()->Versions().timeoutMs = kAnsweredWaitMs;
        page.Ac().pieceTimeoutMs = kAnsweredWaitMs;
        page.File().replyTimeoutMs = kAnsweredWaitMs;
    }
    ~ScramblerPageAcTest() override
    {
        page.StopWorkers();
        SharedAcTable().clear();
    }

    HeadEndUnit unit{StandAloneScramblerUnit()};
    PageHostDouble host;
    TfmStandAloneScramblerPage page;
};

}  // namespace

TEST_F(ScramblerPageAcTest, AnOnlineResetReadsTheTableAndAnOfflineOneEmptiesIt)
{
    SharedAcTable() = {{"5", "Other page's", "01"}};
    host.online = false;
    page.RunHook(PageHook::ResetScramblerPage, {});
    EXPECT_TRUE(SharedAcTable().empty()) << "no rows of another page's unit are offered as this one's";
    EXPECT_FALSE(page.Ac().ReadFromThisUnit());

    host.online = true;
    page.RunHook(PageHook::ResetScramblerPage, {});
    page.StopWorkers();
    EXPECT_EQ(SharedAcTable(), (std::vector<AcRow>{{"1", "AC1", "1122"}, {"2", "AC2", "33"}}));
    EXPECT_TRUE(page.Ac().ReadFromThisUnit());

    SharedAcTable() = {{"1", "AC1", "1122"}};
    page.BitBtn24->click();
    EXPECT_EQ(SharedAcTable().size(), 2u) << "Refresh reads the table again";
}

TEST_F(ScramblerPageAcTest, TheFileHooksSaveAndLoadTheSelectedUnit)
{
    host.online = false;
    page.RunHook(PageHook::ResetScramblerPage, {});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scrambler.cfg"));
    unit.device().clearReceived();
    page.RunHook(PageHook::SaveScramblerFile, path);
    EXPECT_EQ(unit.device().receivedCount(), 2u) << "the block and the AC table";
    ASSERT_TRUE(QFile::exists(path));

    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    damaged.write("\x03", 1);  // another magic
    damaged.close();
    unit.device().clearReceived();
    DialogScript dialogs;
    page.RunHook(PageHook::LoadScramblerFile, path);
    EXPECT_EQ(unit.device().receivedCount(), 0u);
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
}

// After a working unit, a reset for a unit whose table does not come: the
// AC Table dialog offers what a page reset for that unit first offers, so
// neither its Save nor its Confirm takes the last unit's rows as this one's.
TEST_F(ScramblerPageAcTest, AnotherUnitsDialogOffersNoneOfTheLastUnitsRows)
{
    // A unit whose table never came is offered no dialog (one would be a
    // dialog no script answers): the operator is told, as on a fresh page.
    auto dialogRows = [](TfmStandAloneScramblerPage& p) {
        DialogScript dialogs;
        p.BitBtn23->click();
        return dialogs.messageTexts();
    };
    FakeDevice silent("127.0.0.3");
    PageHostDouble freshHost;
    freshHost.node = {true, 8, silent.ip(), silent.port()};
    freshHost.online = false;
    {
        TfmStandAloneScramblerPage fresh;
        fresh.SetHost(&freshHost);
        fresh.Config()->Versions().timeoutMs = 1;
        fresh.RunHook(PageHook::ResetScramblerPage, {});
        fresh.StopWorkers();
        const QStringList freshRows = dialogRows(fresh);
        EXPECT_EQ(freshRows, QStringList{QString::fromStdString(Msg(MsgId::GettingFailure))});
        SharedAcTable().clear();

        host.online = true;
        page.RunHook(PageHook::ResetScramblerPage, {});
        page.StopWorkers();
        ASSERT_FALSE(SharedAcTable().empty()) << "the working unit's table came";

        host.online = false;
        host.node = {true, 8, silent.ip(), silent.port()};
        page.Config()->Versions().timeoutMs = 1;  // the silent unit's wait
        page.RunHook(PageHook::ResetScramblerPage, {});
        EXPECT_EQ(dialogRows(page), freshRows);
    }
}

// A Local Load replaces the unit's configuration: the block read before it is
// no reading of the unit now. The unit read, saved to a file, changed by a
// Confirm, then the file loaded and the page refreshed as the toolbar does:
// with the refresh answered Confirm sends the file's block; with it
// unanswered Confirm sends nothing and tells, never the block from before.
TEST_F(ScramblerPageAcTest, AConfirmAfterALoadSendsNoBlockReadBeforeIt)
{
    DialogScript dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scrambler.cfg"));
    const auto blockWrites = [this] {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (r.bytes.size() > 3 && Bytes(r.bytes.begin(), r.bytes.begin() + 3) == Bytes{0x47, 0x40, 0x04})
                out.push_back(r.bytes);
        return out;
    };
    for (const bool refreshAnswered : {true, false}) {
        SCOPED_TRACE(refreshAnswered ? "the refresh after the load answered" : "the refresh after the load unanswered");
        unit.SetSilent(false);
        page.Programs()->listTimeoutMs = kAnsweredWaitMs;
        page.RunHook(PageHook::ResetScramblerPage, {});
        page.StopWorkers();
        page.RunHook(PageHook::SaveScramblerFile, path);
        const QString saved = page.Config()->edtCryptoPeriod->text();
        page.Config()->edtCryptoPeriod->setText(saved + QStringLiteral("1"));
        ASSERT_TRUE(page.Config()->BitBtn21Click());

        page.File().replyTimeoutMs = 100;  // this unit answers no AC piece of the load
        page.RunHook(PageHook::LoadScramblerFile, path);
        unit.SetSilent(!refreshAnswered);
        const int waitMs = refreshAnswered ? kAnsweredWaitMs : 50;  // a silent unit is not waited for long
        page.statusTimeoutMs = waitMs;
        page.Config()->Block().Exchange().getTimeoutMs = waitMs;
        page.Config()->Versions().timeoutMs = waitMs;
        page.Ac().pieceTimeoutMs = waitMs;
        page.Programs()->listTimeoutMs = waitMs;
        dialogs.answerModal(RunUntilClosed);  // the refresh's progress
        page.RunHook(PageHook::PressScramblerRefresh, {});
        unit.device().clearReceived();
        const qsizetype told = dialogs.messageTexts().size();
        page.BitBtn21->click();
        const std::vector<Bytes> writes = blockWrites();
        if (writes.empty()) {
            EXPECT_FALSE(refreshAnswered) << "Confirm after a read sent nothing";
            EXPECT_GT(dialogs.messageTexts().size(), told) << "nothing sent, nothing said";
        } else {
            EXPECT_EQ(page.Config()->edtCryptoPeriod->text(), saved) << "the load undone by the block read before it";
        }
    }
}

// The program list comes as several datagrams: two swapped or one lost is a
// list that did not come (a repeat is dropped). Selecting the unit then shows no program and says
// the read failed; a whole list is shown untold.
TEST_F(ScramblerPageAcTest, AProgramListThatDidNotComeWholeIsToldOnSelection)
{
    struct Case {
        const char* name;
        std::optional<WireFault> fault;
        QString firstProgram;  // none: the read failed
    };
    const QString failure = QString::fromStdString(Msg(MsgId::GettingFailure));
    // A list of 25 programs takes two datagrams.
    HeadEndUnit many{StandAloneScramblerUnit(false, ScramblerListOf(StandAloneScramblerProgramList(), 25))};
    host.node = {true, 8, many.ip(), many.port()};
    host.online = true;
    for (const Case& c : {Case{"whole", std::nullopt, QStringLiteral("CCTV-1")},
                          Case{"repeated", WireFault::Repeat, QStringLiteral("CCTV-1")},
                          Case{"swapped", WireFault::Swap, QString()}, Case{"lost", WireFault::Lost, QString()}}) {
        SCOPED_TRACE(c.name);
        WireFaults wire(std::chrono::milliseconds(0));
        wire.Set(c.fault);
        many.SetJudge(&wire);
        DialogScript dialogs;
        page.RunHook(PageHook::ResetScramblerPage, {});
        page.StopWorkers();
        ASSERT_EQ(wire.Done().empty(), !c.fault) << "the list comes as several datagrams";
        EXPECT_EQ(page.Programs()->Edit45->text(), c.firstProgram);
        EXPECT_EQ(dialogs.messageTexts().count(failure), c.firstProgram.isEmpty() ? 1 : 0) << dialogs.messageTexts().join('|').toStdString();
        many.SetJudge(nullptr);
    }
}
