#include "pages/StandAloneScramblerAc.h"
#include "pages/StandAloneScramblerConfig.h"
#include "pages/StandAloneScramblerFile.h"
#include "pages/TfmStandAloneScramblerPage.h"

#include "PageHostDouble.h"
#include "support/FakeDevice.h"
#include "support/TestWaits.h"
#include "support/emulator/StandAloneScramblerUnit.h"
#include "support/qt/DialogScript.h"
#include "widgets/dialogs/TAboutBox10.h"

#include <QFile>
#include <QTemporaryDir>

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

TEST_F(ScramblerPageAcTest, AnOnlineResetReadsTheTableAndAnOfflineOneKeepsIt)
{
    SharedAcTable() = {{"5", "Other page's", "01"}};
    host.online = false;
    page.RunHook(PageHook::ResetScramblerPage, {});
    EXPECT_EQ(SharedAcTable(), (std::vector<AcRow>{{"5", "Other page's", "01"}})) << "an offline unit wipes nothing";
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
