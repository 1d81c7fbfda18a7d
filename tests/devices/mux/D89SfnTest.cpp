// The ISDB-T remultiplexer's SFN page against its emulated unit: both
// outputs read whole or not at all, the site strip, the site panel stored
// before another site shows, and the common block and sites written.
#include "devices/mux/TfmD89.h"
#include "devices/mux/TfmD89Sfn.h"
#include "support/HeadEndEmulator.h"
#include "support/RequestsSent.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/IsdbMuxPeriphery.h"
#include "support/emulator/IsdbMuxUnits.h"
#include "support/qt/DialogScript.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

namespace vek::test {
namespace {

// The short wait for a reply that is dropped on purpose, so that the lost read does not sit out
// the normal answer wait.
constexpr int kSfnSilentMs = 30;

// The member order matters: sfn is a reference to a child of frame, so frame has to stay declared
// above it. unit comes first and so outlives the page that talks to it.
class D89SfnTest : public ::testing::Test {
protected:
    D89SfnTest()
    {
        selection.selectUnit(0x89, unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        sfn.timeoutMs = kAnsweredWaitMs;
    }

    std::vector<Bytes> sentWith(const Bytes& head) const { return RequestsSentWith(const_cast<HeadEndUnit&>(unit), head); }
    QStringList tabTexts(int o) const
    {
        QStringList texts;
        for (int i = 0; i < sfn.out[o].tabs->count(); ++i)
            texts << sfn.out[o].tabs->tabText(i);
        return texts;
    }
    // Reads the sites and then empties the unit's record, so that a later sentWith finds only what
    // the test itself caused.
    void getAndForget()
    {
        sfn.sfnGet->click();
        unit.device().clearReceived();
    }
    // The 12 record bytes of each site write of the output, in order.
    std::vector<Bytes> sitesWritten(int o) const
    {
        // A site write is 21 bytes long: nine ahead of the record (the five matched here and four
        // more), then the 12 record bytes.
        std::vector<Bytes> records;
        for (const Bytes& b : sentWith(B({0x47, 0x89, 0x0E, o, 0x01})))
            records.emplace_back(b.begin() + 9, b.end());
        return records;
    }

    HeadEndUnit unit{IsdbMuxUnit()};
    SelectionDouble selection;
    DialogScript dialogs;
    TfmD89 frame{nullptr};
    TfmD89Sfn& sfn = *frame.fmD89Sfn1;
};

TEST_F(D89SfnTest, GetReadsEverySiteAndShowsTheFirst)
{
    sfn.sfnGet->click();
    EXPECT_EQ(sentWith(B({0x47, 0x89, 0x0D, 0x00})).size(), 4u);  // common + 3 sites
    // No site on output 2: site 0 is asked for all the same.
    EXPECT_EQ(sentWith(B({0x47, 0x89, 0x0D, 0x01, 0x01})), std::vector<Bytes>{B({0x47, 0x89, 0x0D, 1, 1, 0, 0, 1, 0})});
    EXPECT_EQ(tabTexts(0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(tabTexts(1), QStringList{"1"});
    EXPECT_TRUE(sfn.out[0].enable->isChecked());
    EXPECT_FALSE(sfn.out[1].enable->isChecked());
    EXPECT_EQ(sfn.out[0].maxDelay->text(), "1.5");
    EXPECT_EQ(sfn.out[0].equipmentId->text(), "A1");
    // The offset travels in steps of 0.0001: site 0 holds 0x2710, which is 10000, and so shows as
    // 1.
    EXPECT_EQ(sfn.out[0].timeOffset->text(), "1");
    EXPECT_TRUE(sfn.out[0].staticDelay->isChecked());
    EXPECT_FALSE(sfn.out[0].polarity->isChecked());
    sfn.out[0].tabs->setCurrentIndex(1);
    EXPECT_EQ(sfn.out[0].equipmentId->text(), "A2");
    EXPECT_EQ(sfn.out[0].timeOffset->text(), "2");
    EXPECT_TRUE(sfn.out[0].polarity->isChecked());
    EXPECT_TRUE(sfn.sfnSet->isEnabled());
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(D89SfnTest, SetWritesTheCommonBlockAndTheEditedSites)
{
    getAndForget();
    sfn.out[1].enable->setChecked(true);
    sfn.out[1].maxDelay->setText("1.5");
    // Leaving the first tab stores its panel into site 0, so the two edits below belong to the
    // third site alone.
    sfn.out[0].tabs->setCurrentIndex(2);
    sfn.out[0].equipmentId->setText("1f");
    sfn.out[0].timeOffset->setText("0.0123");
    sfn.sfnSet->click();

    // The delay of 1.5 becomes 15000, or 0x3A98, and goes out low byte first as 0x98, 0x3A.
    EXPECT_EQ(sentWith(B({0x47, 0x89, 0x0E, 0x01, 0x00})),
              std::vector<Bytes>{B({0x47, 0x89, 0x0E, 1, 0, 0, 0, 0, 0, 0x98, 0x3A, 0, 0})});
    const std::vector<Bytes> out1 = sitesWritten(0);
    ASSERT_EQ(out1.size(), 3u);
    // Site 0 went through the panel when its tab was left, and must still come out byte for byte
    // as it was read.
    EXPECT_EQ(out1[0], IsdbSfnSite(0, 0));
    // The shown site is stored from the panel; its kept bytes stay as read.
    EXPECT_EQ(out1[2], B({0x1F, 0, 0, 0, 0, 0, 0x5A, 0, 123, 0, 0, 0}));
    // An empty list still sends site 0.
    EXPECT_EQ(sitesWritten(1), std::vector<Bytes>{Bytes(12, 0)});
    EXPECT_EQ(sentWith(B({0x47, 0x89, 0x0E, 0x01, 0x01}))[0].size(), 21u);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(D89SfnTest, SiteEditsSurviveASwitchOfTabs)
{
    getAndForget();
    sfn.out[0].equipmentId->setText("B7");
    sfn.out[0].tabs->setCurrentIndex(1);
    sfn.out[0].tabs->setCurrentIndex(0);
    EXPECT_EQ(sfn.out[0].equipmentId->text(), "B7");
}

TEST_F(D89SfnTest, MinusRemovesTheSelectedSiteAndTheLastTab)
{
    getAndForget();
    sfn.out[0].tabs->setCurrentIndex(1);
    sfn.out[0].del->click();
    EXPECT_EQ(tabTexts(0), (QStringList{"1", "2"}));
    // The third site moves up to index 1 and the panel has to show it. Storing the deleted site's
    // panel at that index would put A2 over A3.
    EXPECT_EQ(sfn.out[0].equipmentId->text(), "A3");
    sfn.out[1].del->click();  // one tab: nothing happens
    EXPECT_EQ(tabTexts(1), QStringList{"1"});
    sfn.sfnSet->click();
    EXPECT_EQ(sitesWritten(0), (std::vector<Bytes>{IsdbSfnSite(0, 0), IsdbSfnSite(0, 2)}));
}

TEST_F(D89SfnTest, PlusKeepsTheTabOfOutput1AndSelectsTheNewOneOfOutput2)
{
    getAndForget();
    sfn.out[0].add->click();
    EXPECT_EQ(tabTexts(0), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(sfn.out[0].tabs->currentIndex(), 0);
    sfn.out[1].equipmentId->setText("C1");
    sfn.out[1].add->click();
    EXPECT_EQ(tabTexts(1), (QStringList{"1", "2"}));
    EXPECT_EQ(sfn.out[1].tabs->currentIndex(), 1);
    // The panel now shows the new, zeroed site. C1 had to be stored before the switch, which the
    // first record written below confirms.
    EXPECT_EQ(sfn.out[1].equipmentId->text(), "0");
    sfn.sfnSet->click();
    const std::vector<Bytes> out2 = sitesWritten(1);
    ASSERT_EQ(out2.size(), 2u);
    EXPECT_EQ(out2[0][0], 0xC1);
    EXPECT_EQ(sitesWritten(0).size(), 4u);
}

TEST_F(D89SfnTest, PlusRefusesAThirtyThirdSite)
{
    getAndForget();
    // Starting from three sites with a limit of 32, the loop clicks 30 times: 29 clicks fill the
    // list and the last one is refused.
    for (int i = IsdbSfnSiteCount(0); i <= TfmD89Sfn::kMaxSites; ++i)
        sfn.out[0].add->click();
    EXPECT_EQ(sfn.out[0].tabs->count(), TfmD89Sfn::kMaxSites);
    EXPECT_EQ(sfn.Data(0).count, TfmD89Sfn::kMaxSites);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"The list is full"});
}

TEST_F(D89SfnTest, AFailedReadOfOutput2LeavesPageAndSitesAsTheyWere)
{
    getAndForget();
    sfn.out[0].equipmentId->setText("B7");
    // Only the site request of output 2 goes unanswered, so output 1 can be read and its data must
    // still not be shown.
    PrefixLoss loss(B({0x47, 0x89, 0x0D, 0x01, 0x01}));
    unit.SetJudge(&loss);
    sfn.timeoutMs = kSfnSilentMs;
    sfn.sfnGet->click();
    unit.SetJudge(nullptr);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    EXPECT_EQ(sfn.out[0].equipmentId->text(), "B7");
    EXPECT_EQ(sfn.Data(0).count, 3);
    // Byte 0 is still 0xA1 while the edit shows B7: typed text stays in the panel until something
    // stores it, and a failed read does not.
    EXPECT_EQ(sfn.Data(0).sites[0], (TfmD89Sfn::SiteRecord{0xA1, 0, 0, 0, 1, 0, 0x5A, 0, 0x10, 0x27, 0, 0}));
}

TEST_F(D89SfnTest, ACountAboveThirtyTwoReadsThirtyTwoSites)
{
    unit.device().onPrefix(B({0x47, 0x89, 0x0D, 0x00, 0x01}), [](const Bytes& request) {
        // The reply is the nine request bytes, a four-byte count of 65535 and a zeroed 12-byte
        // record, 25 bytes in all.
        Bytes reply = request;
        reply.insert(reply.end(), {0xFF, 0xFF, 0, 0});
        reply.resize(25, 0);
        return std::vector<FakeDevice::Reply>{{reply, {}, {}}};
    });
    sfn.sfnGet->click();
    EXPECT_EQ(sentWith(B({0x47, 0x89, 0x0D, 0x00, 0x01})).size(), 32u);
    EXPECT_EQ(sfn.out[0].tabs->count(), 32);
}

TEST_F(D89SfnTest, ASiteReplyCutShortIsAFailedRead)
{
    // The count says 3, but only one of the record's 12 bytes follows: 14 bytes arrive where 25
    // are needed.
    unit.AnswerAlso(B({0x47, 0x89, 0x0D, 0x00, 0x01}), B({0x47, 0x89, 0x0D, 0, 1, 0, 0, 1, 0, 3, 0, 0, 0, 1}));
    sfn.sfnGet->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    // No read has succeeded on this page yet, so Set stays disabled and the strip keeps its single
    // tab.
    EXPECT_FALSE(sfn.sfnSet->isEnabled());
    EXPECT_EQ(tabTexts(0), QStringList{"1"});
}

}  // namespace
}  // namespace vek::test
