/*
 * Checks the stand-alone scrambler page against an emulated unit: what it shows when a unit is
 * selected, how a status reply becomes a bitrate and lamps, and what Confirm sends. A host double
 * supplies the selected node and the online flag, hooks and buttons drive the page, and the
 * emulator's log shows which datagrams went out. Timeouts are set before the reset hook, because
 * the hook itself starts the reads. StopWorkers comes before a new node or a cleared log, so that
 * background requests do not run into the next step.
 */
#include "pages/TfmStandAloneScramblerPage.h"

#include "core/ScramblerReplies.h"
#include "pages/StandAloneScramblerConfig.h"
#include "platform/Colors.h"
#include "widgets/TYesNoShape.h"
#include "support/DeviceTest.h"
#include "support/TestWaits.h"
#include "support/emulator/StandAloneScramblerUnit.h"
#include "support/qt/DialogScript.h"
#include "support/qt/RunUntilClosed.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

// Selection and online state are plain fields, so a test can change them between two hooks.
// RunTimer does nothing, which leaves the moment of each status poll to the test.
class ScramblerPageHost : public TMainPageHost {
public:
    SelectedNode SelectedUnit() const override { return node; }
    bool SelectedOnline() const override { return online; }
    void RunTimer(MainTimer, TMainPage&, bool) override {}
    void ShowDevVersion() override { ++versionQueries; }
    SelectedNode node;
    bool online = true;
    int versionQueries = 0;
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
    EXPECT_EQ(host.versionQueries, 1);

    // Offline: the fields are emptied and only the protocol versions are asked.
    host.online = false;
    // The workers of the online read must be finished before the log is cleared, or a late request
    // of theirs would be counted among the offline ones.
    page.StopWorkers();
    unit.device().clearReceived();
    page.RunHook(PageHook::ResetScramblerPage, {});
    EXPECT_TRUE(page.Config()->channels[0].edtEcmgIp->text().isEmpty());
    EXPECT_EQ(page.Config()->channels[1].cbProtocol_version->currentText(), "3");
    ASSERT_EQ(unit.device().received().size(), 1u);
    EXPECT_EQ(unit.device().received()[0].bytes, B({0x47, 0x40, 0x0B, 0x00}));
    EXPECT_EQ(host.versionQueries, 1);
    DialogScript dialogs;
    page.BitBtn21->click();
    EXPECT_EQ(unit.device().received().size(), 1u) << "Confirm waits for a read of the unit";
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Read the unit's value first: nothing was sent."})
        << "and says what is missing";

    // The answer is queued before the hook runs, because Refresh opens a modal dialog that blocks
    // until it closes by itself.
    dialogs.answerModal(RunUntilClosed);
    page.RunHook(PageHook::PressScramblerRefresh, {});
    EXPECT_EQ(page.Config()->channels[0].edtEcmgIp->text(), "192.168.2.1");
}

TEST(StandAloneScramblerPageTest, StatusShowsTheAsiBitrateAndTheLampsOfTheShownChannel)
{
    struct Case {
        std::uint16_t count;
        const char* root;
    };
    // The count travels high byte first: 1000 goes out as 0x03 0xE8 and 500 as 0x01 0xF4. Half the
    // count gives half the bitrate, shown as 0.716.
    for (const Case& c : {Case{1000, "ASI IN (1.433 Mbps)"}, Case{500, "ASI IN (0.716 Mbps)"}}) {
        SCOPED_TRACE(c.count);
        HeadEndUnit unit(StandAloneScramblerUnit());
        unit.AnswerAlso({0x47, 0x40, 0x07},
                        {0x47, 0x40, 0x07, static_cast<std::uint8_t>(c.count >> 8), static_cast<std::uint8_t>(c.count), 0x08});
        ScramblerPageHost host;
        host.node = {true, 8, unit.ip(), unit.port()};
        host.online = false;  // no worker: the test polls
        TfmStandAloneScramblerPage page;
        page.SetHost(&host);
        page.statusTimeoutMs = kAnsweredWaitMs;
        page.Config()->Versions().timeoutMs = kAnsweredWaitMs;
        page.RunHook(PageHook::ResetScramblerPage, {});
        page.ShowStatus(page.QueryStatus());
        EXPECT_EQ(page.TreeView4->topLevelItem(0)->text(0), c.root);
        EXPECT_EQ(page.shpEcmg1->brushColor(), BgrColor(bgr::Red)) << "0x08 is channel 1's ECMG";
        EXPECT_EQ(page.shpEmmg1->brushColor(), BgrColor(bgr::Green));

        // The reply is the same as before. Only the shown channel changes, so 0x08 no longer turns
        // the ECMG lamp red.
        page.Config()->PageControl10->setCurrentIndex(1);
        page.ShowStatus(page.QueryStatus());
        EXPECT_EQ(page.shpEcmg1->brushColor(), BgrColor(bgr::Green)) << "not a bit of channel 2";
        EXPECT_EQ(page.Label155->text(), "ECMG2");
    }
}

TEST(StandAloneScramblerPageTest, AStatusReplyUnderSixBytesCountsAsNone)
{
    // Five bytes hold the whole count but not the flag byte behind it, so the decoder gives no
    // status at all rather than half of one.
    EXPECT_FALSE(DecodeScramblerStatus(B({0x47, 0x40, 0x07, 0x03, 0xE8})));
    TfmStandAloneScramblerPage page;
    page.ShowStatus(ScramblerStatus{1000, 0});
    // An absent status turns the lamp red but leaves the bitrate of the last good reply standing.
    page.ShowStatus(std::nullopt);
    EXPECT_EQ(page.shpEmmg1->brushColor(), BgrColor(bgr::Red));
    EXPECT_EQ(page.TreeView4->topLevelItem(0)->text(0), "ASI IN (1.433 Mbps)") << "nothing else changes";
}

TEST(StandAloneScramblerPageTest, AnotherUnitWhoseConfigurationDoesNotComeNeverShowsTheFirstUnitsValues)
{
    HeadEndUnit unitA(StandAloneScramblerUnit());
    HeadEndUnit unitB(StandAloneScramblerUnit());
    unitB.AnswerAlso({0x47, 0x40, 0x03, 0x00}, {0x47, 0x40});  // cut short: no configuration
    ScramblerPageHost host;
    host.node = {true, 8, unitA.ip(), unitA.port()};
    TfmStandAloneScramblerPage page;
    page.SetHost(&host);
    page.Config()->Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
    page.Config()->Versions().timeoutMs = kAnsweredWaitMs;
    page.RunHook(PageHook::ResetScramblerPage, {});
    ASSERT_EQ(page.Config()->channels[0].edtEcmgIp->text(), "192.168.2.1");

    page.StopWorkers();
    host.node = {true, 8, unitB.ip(), unitB.port()};
    page.RunHook(PageHook::ResetScramblerPage, {});
    page.StopWorkers();
    // The first unit's address stands for its whole configuration here: if it were still shown,
    // Confirm could write unit A's values into unit B.
    EXPECT_NE(page.Config()->channels[0].edtEcmgIp->text(), "192.168.2.1");
    unitB.device().clearReceived();
    page.BitBtn21->click();
    // Byte 2 of a request is its command, and 0x04 is the configuration write. The size test comes
    // first so that a shorter datagram is not read past its end.
    for (const auto& r : unitB.device().received())
        EXPECT_FALSE(r.bytes.size() > 3 && r.bytes[2] == 0x04) << "no configuration written";
}
