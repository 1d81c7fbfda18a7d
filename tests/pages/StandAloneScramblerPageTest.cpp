#include "pages/TfmStandAloneScramblerPage.h"

#include "pages/StandAloneScramblerConfig.h"
#include "support/DeviceTest.h"
#include "support/TestWaits.h"
#include "support/emulator/StandAloneScramblerUnit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

class ScramblerPageHost : public TMainPageHost {
public:
    SelectedNode SelectedUnit() const override { return node; }
    bool SelectedOnline() const override { return online; }
    void RunTimer(MainTimer, TMainPage&, bool) override {}
    SelectedNode node;
    bool online = true;
};

}  // namespace

TEST(StandAloneScramblerPageTest, SelectingTheUnitResetsThePageAndReadsItOnlyWhileOnline)
{
    HeadEndUnit unit(StandAloneScramblerUnit());
    ScramblerPageHost host;
    host.node = {true, 8, unit.ip(), unit.port()};
    TfmStandAloneScramblerPage page;
    page.SetHost(&host);
    page.Config()->Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
    page.Config()->Versions().timeoutMs = kAnsweredWaitMs;

    page.RunHook(PageHook::ResetScramblerPage, {});
    EXPECT_EQ(page.Edit38->text(), QString::fromStdString(unit.ip()));
    EXPECT_EQ(page.Config()->channels[0].edtEcmgIp->text(), "192.168.2.1");

    // Offline: the fields are emptied and only the protocol versions are asked.
    host.online = false;
    unit.device().clearReceived();
    page.RunHook(PageHook::ResetScramblerPage, {});
    EXPECT_TRUE(page.Config()->channels[0].edtEcmgIp->text().isEmpty());
    EXPECT_EQ(page.Config()->channels[1].cbProtocol_version->currentText(), "3");
    ASSERT_EQ(unit.device().received().size(), 1u);
    EXPECT_EQ(unit.device().received()[0].bytes, B({0x47, 0x40, 0x0B, 0x00}));
    page.BitBtn21->click();
    EXPECT_EQ(unit.device().received().size(), 1u) << "Confirm waits for a read of the unit";

    page.RunHook(PageHook::PressScramblerRefresh, {});
    EXPECT_EQ(page.Config()->channels[0].edtEcmgIp->text(), "192.168.2.1");
}
