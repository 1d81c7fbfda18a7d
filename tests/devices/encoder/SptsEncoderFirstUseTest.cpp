/*
 * Compares a frame whose controls are built at their first use with the eagerly built frame of the
 * fixture, once for each of two encoder types. Both frames talk to the same emulated unit, so the
 * tabs, captions and icons they show and the datagrams they send can be compared directly. The
 * last test instead compares a frame moved to another unit with one that knew only that unit.
 */
#include "devices/encoder/TfmD71.h"
#include "devices/encoder/TfmD73.h"
#include "devices/encoder/TfmEncoderCh.h"

#include "../DeferredFrame.h"
#include "SptsEncoderFixture.h"
#include "support/FakeDevice.h"
#include "widgets/LineChart.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using namespace vek;
using namespace vek::test;

namespace {

// Left without a body on purpose of safety in use: a frame type added to the list below must bring
// its own specialisation, or the suite does not build.
template <class Frame>
UnitProfile EncoderProfileOf();
template <>
UnitProfile EncoderProfileOf<TfmD71>() { return EncoderUnits::D71(); }
template <>
UnitProfile EncoderProfileOf<TfmD73>() { return EncoderUnits::D73(); }

// The fixture's frame is built at once and is what a deferred one must match.
template <class Frame>
class SptsEncoderFirstUseTest : public SptsEncoderTest<Frame> {
protected:
    // The base constructor has already given the frame its address and captions, so the images
    // arrive after both. Members of the dependent base are reachable here only through this->.
    SptsEncoderFirstUseTest() : SptsEncoderTest<Frame>(EncoderProfileOf<Frame>())
    {
        this->frame.SetImageList(&images);
    }
    // Runs before the images and the base's unit are destroyed, so the frame stops being active
    // while both still exist.
    ~SptsEncoderFirstUseTest() override { this->frame.SetActive(false); }

    // Gives the page the same address, images and answer waits as the eager frame, which leaves
    // the time of building as the difference under test. None of these calls may build the
    // controls; the first test checks that pgc is still null afterwards.
    std::unique_ptr<Frame> deferredPage()
    {
        std::unique_ptr<Frame> page = MakeDeferredFrame<Frame>();
        PreparePage(*page, this->unit.ip(), this->unit.port(), &images);
        page->Side().timeoutMs = kAnsweredWaitMs;
        page->Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
        page->Block().Exchange().setTimeoutMs = kAnsweredWaitMs;
        return page;
    }
    // Every tab the operator sees: the frame's and each channel page's.
    static std::vector<TabLook> allTabs(const Frame& f)
    {
        // Needs a built frame, because pgc and the channel pages are null before the first use.
        // The frame's own tabs come first, so front() is one of them.
        std::vector<TabLook> tabs = TabsOf(f.pgc);
        for (int n = 0; n < Frame::kChannels; ++n) {
            const std::vector<TabLook> param = TabsOf(f.ChannelPage(n)->pgcParam);
            tabs.insert(tabs.end(), param.begin(), param.end());
        }
        return tabs;
    }
    // Activation of an online unit, then an unchanged Set: the datagrams.
    std::vector<Bytes> activateAndSet(Frame& f)
    {
        // Clearing first keeps earlier traffic out of the result, and deactivating at the end
        // leaves the unit to the next frame that is run against it.
        this->clearRequests();
        f.SetActive(true);
        f.btnSet->click();
        f.SetActive(false);
        return this->requests();
    }

    TImageList images = DistinctImages(20);
};

}  // namespace

using SptsEncoderFrames = ::testing::Types<TfmD71, TfmD73>;
TYPED_TEST_SUITE(SptsEncoderFirstUseTest, SptsEncoderFrames);

TYPED_TEST(SptsEncoderFirstUseTest, ControlsWaitForTheFirstUseAndThenShowTheEarlierCaptionsAndImages)
{
    const std::vector<TabLook> eager = this->allTabs(this->frame);
    // If the eager frame had no icon either, the comparison of looks below would pass without
    // showing that images arrive.
    ASSERT_NE(eager.front().icon, 0) << "the images reached the eager frame";
    for (const FirstUse& firstUse : kFirstUses) {
        SCOPED_TRACE(firstUse.name);
        // A page can show its first use just once, so each way of triggering it gets a new page.
        std::unique_ptr<TypeParam> page = this->deferredPage();
        EXPECT_EQ(page->pgc, nullptr);
        EXPECT_EQ(page->template findChild<QTabWidget*>("pgc"), nullptr);
        EXPECT_EQ(page->ChannelPage(0), nullptr);

        // The poll and a factory setting find nothing to show a reply in.
        this->clearRequests();
        page->RefreshStatus();
        EXPECT_EQ(page->AfterFactorySetting(), -1);
        EXPECT_TRUE(this->requests().empty());

        firstUse.use(*page);
        // These two stop the test on failure, since the lines after them go through pgc.
        ASSERT_TRUE(page->ContentBuilt());
        ASSERT_EQ(page->template findChild<QTabWidget*>("pgc"), page->pgc);
        EXPECT_EQ(this->allTabs(*page), eager);
        EXPECT_EQ(page->pgc->currentIndex(), this->frame.pgc->currentIndex());
        EXPECT_EQ(page->btnGet->text(), this->frame.btnGet->text());
        page->SetActive(false);
    }
}

TYPED_TEST(SptsEncoderFirstUseTest, ActivationReadsAndSetWritesWhatAnEagerFrameDoes)
{
    // Registered before either frame runs, so both activate under the same condition; the
    // fixture's destructor removes the entry.
    GetDevMange().Add(this->unit.ip(), TypeParam::kType);
    const std::vector<Bytes> eager = this->activateAndSet(this->frame);
    const auto isBlockSet = [](const Bytes& r) { return r.size() > 3 && r[2] == 0x02; };
    // Two empty lists would also be equal, so the eager run must contain a command 02 with bytes
    // behind its three-byte header.
    ASSERT_TRUE(std::any_of(eager.begin(), eager.end(), isBlockSet)) << "the eager frame read and wrote";

    std::unique_ptr<TypeParam> page = this->deferredPage();
    EXPECT_EQ(this->activateAndSet(*page), eager);
}

// The rates above the chart and its lines are the polled unit's: after
// another unit is selected they look as in a frame that showed that unit
// first.
TYPED_TEST(SptsEncoderFirstUseTest, AnotherUnitsMonitorShowsNoneOfTheLastUnitsRates)
{
    // Flattens label texts and chart points into one ordered list, so a differing text, point or
    // number of points makes the lists unequal.
    auto looks = [](TypeParam& f) {
        QStringList shown;
        for (QLabel* label : f.lblCh)
            shown << label->text();
        shown << f.lblTotal->text();
        for (ChartSeries* series : f.Series)
            for (int i = 0; i < series->count(); ++i)
                shown << QStringLiteral("%1,%2").arg(series->at(i).x()).arg(series->at(i).y());
        return shown;
    };
    FakeDevice silent("127.0.0.3");
    TypeParam fresh(nullptr);
    fresh.SetAddress(silent.ip(), silent.port());
    fresh.LoadCaptions();
    fresh.pgc->setCurrentWidget(fresh.tabMonitor);

    TypeParam& frame = this->frame;
    frame.pgc->setCurrentWidget(frame.tabMonitor);
    frame.RefreshStatus();
    // Without rates on show there would be nothing to carry over, and the final comparison would
    // prove nothing.
    ASSERT_FALSE(frame.lblTotal->text().isEmpty()) << "the working unit's rates show";
    // No refresh follows, so the comparison sees what the change of address alone leaves on the
    // page.
    frame.SetAddress(silent.ip(), silent.port());
    EXPECT_EQ(looks(frame), looks(fresh));
}
