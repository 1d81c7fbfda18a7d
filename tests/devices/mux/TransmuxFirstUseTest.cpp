/*
 * Checks that a transmux frame whose controls are built only on first use ends up like one built
 * at once. The fixture's eager frame supplies the expected captions, datagrams and icons, and a
 * deferred page is set up against the same emulated unit and the same image list. Both frames
 * share the unit's received log, so each run has to clear it before it sends and copy the result
 * before the other frame starts.
 */
#include "../DeferredFrame.h"
#include "TransmuxFixture.h"
#include "editors/TfmNIT.h"

#include <QPushButton>
#include <QTabWidget>

using namespace vek;
using namespace vek::test;

namespace {

// The fixture's frame is built at once and is what a deferred one must match.
class TransmuxFirstUseTest : public TransmuxFrameTest {
protected:
    TransmuxFirstUseTest() { frame.SetImageList(&images); }

    // Tells the page its address, images and wait without activating it. The caller decides what
    // the first use is, and the values told here have to survive until the controls are built.
    std::unique_ptr<TfmD85> deferredPage()
    {
        std::unique_ptr<TfmD85> page = MakeDeferredFrame<TfmD85>();
        PreparePage(*page, unit.ip(), unit.port(), &images);
        page->SetParameterTimeout(3000);
        return page;
    }
    // Activation, an unchanged Set of the input block and a refresh of the
    // first input: the datagrams sent.
    std::vector<Bytes> activateSetAndRefresh(TfmD85& f)
    {
        // The fixture's frame is already active, so it is deactivated first to make the next call
        // a real activation. The log is cleared after that, which leaves out whatever came before.
        f.SetActive(false);
        unit.device().clearReceived();
        f.SetActive(true);
        f.btnSetInput->click();
        // The refresh acts on the selected node, so the first channel must be current before the
        // button is clicked.
        f.tvInputProgram->setCurrentItem(f.tvInputProgram->topLevelItem(0)->child(0));
        f.btnRefreshInput->click();
        std::vector<Bytes> sent;
        for (const auto& r : unit.device().received())
            sent.push_back(r.bytes);
        return sent;
    }
    // Two icons with the same cache key share the same image data, which tells images apart
    // without comparing pixels.
    static qint64 FirstProgramIcon(const TfmD85& f)
    {
        return f.tvInputProgram->topLevelItem(0)->child(0)->child(0)->icon(0).cacheKey();
    }

    TImageList images = DistinctImages(20);
};

}  // namespace

TEST_F(TransmuxFirstUseTest, ControlsWaitForTheFirstUseAndThenShowTheEarlierCaptions)
{
    const std::vector<TabLook> eager = TabsOf(frame.pgc);
    for (const FirstUse& firstUse : kFirstUses) {
        SCOPED_TRACE(firstUse.name);
        std::unique_ptr<TfmD85> page = deferredPage();
        EXPECT_EQ(page->pgc, nullptr);
        EXPECT_EQ(page->findChild<QTabWidget*>("pgc"), nullptr);
        EXPECT_EQ(page->fmNIT1, nullptr);

        unit.device().clearReceived();
        page->RefreshStatus();
        EXPECT_TRUE(unit.device().received().empty()) << "no poll for lamps that are not there";

        firstUse.use(*page);
        ASSERT_TRUE(page->ContentBuilt());
        ASSERT_EQ(page->findChild<QTabWidget*>("pgc"), page->pgc);
        EXPECT_EQ(TabsOf(page->pgc), eager);
        EXPECT_EQ(page->pgc->currentIndex(), frame.pgc->currentIndex());
        EXPECT_EQ(page->fmNIT1->DevIp, unit.ip()) << "the address told before the build";
        EXPECT_EQ(page->btnGetInput->text(), frame.btnGetInput->text());
        // Stops this page before the next pass sets up another one on the same unit.
        page->SetActive(false);
    }
}

TEST_F(TransmuxFirstUseTest, ActivationSendsWhatAnEagerFrameSendsAndTheTreesUseTheEarlierImages)
{
    const std::vector<Bytes> eager = activateSetAndRefresh(frame);
    // Has to come before the deferred run, which clears the log. It also rules out two equal but
    // idle runs passing as a match.
    ASSERT_EQ(requests(B({0x47, 0x85, 0x04})).size(), 1u) << "the eager frame read and wrote its block";
    // A null icon has the key 0, so without this two missing icons would compare as equal.
    ASSERT_NE(FirstProgramIcon(frame), 0);

    std::unique_ptr<TfmD85> page = deferredPage();
    EXPECT_EQ(activateSetAndRefresh(*page), eager);
    EXPECT_EQ(FirstProgramIcon(*page), FirstProgramIcon(frame));
    page->SetActive(false);
}
