/*
 * Exercises a page control whose tab bar lists just the pages with a visible tab. The tests change
 * visibility, captions, the active page or the set of pages, then compare the bar with the page
 * reported as active. A tab's index differs from its page's index once an earlier tab is hidden,
 * so the checks compare page pointers. The last tests cover size hints, a scope that delays the
 * bar, and the effect of a switch on other pages' controls.
 */
#include "shell/mainwindow/TPageControl.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace vek;

namespace {

QStringList TabTexts(const TPageControl& pages)
{
    QStringList texts;
    for (int i = 0; i < pages.TabBar()->count(); ++i)
        texts << pages.TabBar()->tabText(i);
    return texts;
}

class TPageControlTest : public ::testing::Test {
protected:
    TPageControlTest()
    {
        // The first page added becomes the active one, and all three tabs start out visible.
        freq = pages.AddPage("tabFreqPoint", "Freq Point");
        a = pages.AddPage("TabDev63", "ATSC-T Modulator");
        b = pages.AddPage("TabDev86", "IPQAM");
    }
    TPageControl pages;
    TTabSheet* freq;
    TTabSheet* a;
    TTabSheet* b;
};

}  // namespace

TEST_F(TPageControlTest, OnlyPagesWithAVisibleTabAreListedAndShown)
{
    EXPECT_EQ(TabTexts(pages), (QStringList{"Freq Point", "ATSC-T Modulator", "IPQAM"}));
    EXPECT_EQ(pages.ActivePage(), freq);

    pages.HideAllTabs();
    EXPECT_TRUE(TabTexts(pages).isEmpty());
    EXPECT_EQ(pages.ActivePage(), nullptr) << "no page is shown when every tab is hidden";
    EXPECT_EQ(pages.FirstVisiblePage(), nullptr);

    // The selection shows the one tab it needs; that page is then shown.
    b->SetTabVisible(true);
    EXPECT_EQ(TabTexts(pages), QStringList{"IPQAM"});
    EXPECT_EQ(pages.ActivePage(), b);
    EXPECT_EQ(pages.FirstVisiblePage(), b);

    b->SetCaption("QM-170 IP QAM Modulator");
    EXPECT_EQ(TabTexts(pages), QStringList{"QM-170 IP QAM Modulator"});
}

TEST_F(TPageControlTest, HidingTheShownTabFallsBackToTheFirstVisible)
{
    pages.HideAllTabs();
    a->SetTabVisible(true);
    b->SetTabVisible(true);
    pages.SetActivePage(b);
    EXPECT_EQ(pages.ActivePage(), b);
    // With b hidden, a is the first page that still has a tab. Hiding a as well leaves none, so
    // the active page becomes null.
    b->SetTabVisible(false);
    EXPECT_EQ(pages.ActivePage(), a);
    a->SetTabVisible(false);
    EXPECT_EQ(pages.ActivePage(), nullptr);
}

TEST_F(TPageControlTest, ActivatingAPageShowsItsTabAndClickingATabSwitches)
{
    QSignalSpy changed(&pages, &TPageControl::ActivePageChanged);
    pages.HideAllTabs();
    pages.SetActivePage(a);
    EXPECT_TRUE(a->TabVisible());
    EXPECT_EQ(pages.ActivePage(), a);

    // Freq Point was added first, so its tab goes in front and a's tab moves from bar index 0 to
    // 1. That shift must not signal a page change; the count of 3 below would reveal it.
    freq->SetTabVisible(true);
    EXPECT_EQ(pages.ActivePage(), a) << "another tab appearing does not take over";
    EXPECT_EQ(TabTexts(pages), (QStringList{"Freq Point", "ATSC-T Modulator"}));
    EXPECT_EQ(pages.TabBar()->currentIndex(), 1);

    pages.TabBar()->setCurrentIndex(0);
    EXPECT_EQ(pages.ActivePage(), freq);
    EXPECT_EQ(changed.count(), 3) << "none, then a, then the page of the clicked tab";
}

TEST_F(TPageControlTest, FindsPagesByNameAndForgetsDeletedOnes)
{
    EXPECT_EQ(pages.FindPage("TabDev86"), b);
    EXPECT_EQ(pages.FindPage("TabDev99"), nullptr);
    // Three pages have indexes 0 to 2, so 3 is the first past the end and gives null.
    EXPECT_EQ(pages.Page(3), nullptr);
    delete b;
    EXPECT_EQ(pages.PageCount(), 2);
    EXPECT_EQ(pages.FindPage("TabDev86"), nullptr);
    EXPECT_EQ(TabTexts(pages), (QStringList{"Freq Point", "ATSC-T Modulator"}));
}

// The tab bar is patched in place; after changes in the middle of the list
// every tab must still carry its own page's caption and open that page.
TEST_F(TPageControlTest, TabsFollowTheirPagesAfterChangesInTheMiddle)
{
    TTabSheet* c = pages.AddPage("TabDev88", "4IN1 QAM Modulator");
    const auto expectTabsOpen = [this](const std::vector<TTabSheet*>& expected) {
        // A failed assertion leaves the lambda at once, which keeps expected[tab] from being read
        // past its end when the counts differ.
        ASSERT_EQ(pages.TabBar()->count(), static_cast<int>(expected.size()));
        for (int tab = 0; tab < pages.TabBar()->count(); ++tab) {
            EXPECT_EQ(pages.TabBar()->tabText(tab), expected[tab]->Caption());
            // Captions alone could be right while the link from tab to page is off by one, so each
            // tab is also selected.
            pages.TabBar()->setCurrentIndex(tab);
            EXPECT_EQ(pages.ActivePage(), expected[tab]) << "tab " << tab;
        }
    };

    a->SetTabVisible(false);
    expectTabsOpen({freq, b, c});
    a->SetTabVisible(true);
    expectTabsOpen({freq, a, b, c});
    a->SetCaption("ATSC-T");
    expectTabsOpen({freq, a, b, c});
    delete b;
    expectTabsOpen({freq, a, c});
}

TEST_F(TPageControlTest, OnlyTheShownPageSizesTheControl)
{
    TTabSheet* small = pages.AddPage("small", "Small");
    TTabSheet* large = pages.AddPage("large", "Large");
    (new QVBoxLayout(small))->addWidget(new QLabel("s"));
    auto* wide = new QWidget;
    wide->setMinimumSize(2000, 1500);
    (new QVBoxLayout(large))->addWidget(wide);

    pages.SetActivePage(small);
    // A control sized by its largest page would report at least 2000 here; 1000 leaves room for
    // fonts and margins.
    EXPECT_LT(pages.minimumSizeHint().width(), 1000) << "a hidden page does not widen the control";
    EXPECT_LT(pages.sizeHint().height(), 1000);
    pages.SetActivePage(large);
    EXPECT_GE(pages.minimumSizeHint().width(), 2000);
    EXPECT_GE(pages.sizeHint().height(), 1500);
}

TEST_F(TPageControlTest, HeldTabsCatchUpOnceReleased)
{
    QSignalSpy shownPages(&pages, &TPageControl::ActivePageChanged);
    {
        // The hold lasts until the closing brace, and the bar takes up the changes made under it
        // there.
        const TPageControl::TabsHeld held(pages);
        TTabSheet* c = pages.AddPage("TabDev90", "QM-170 IPQAM NEW");
        pages.HideAllTabs();
        EXPECT_EQ(TabTexts(pages), (QStringList{"Freq Point", "ATSC-T Modulator", "IPQAM"})) << "the bar waits";
        pages.SetActivePage(c);
        EXPECT_EQ(pages.ActivePage(), c) << "the pages do not wait";
        // Index 2 of the old bar is IPQAM, whose page is already hidden; selecting it must not
        // displace c.
        pages.TabBar()->setCurrentIndex(2);  // a click on a tab that is going away
        EXPECT_EQ(pages.ActivePage(), c);
    }
    EXPECT_EQ(TabTexts(pages), QStringList{"QM-170 IPQAM NEW"});
    EXPECT_EQ(pages.TabBar()->currentIndex(), 0);
    ASSERT_FALSE(shownPages.isEmpty());
    // The variable c ended with the block, so the page is looked up by name. The last signal must
    // carry the page that is now shown.
    EXPECT_EQ(shownPages.last().at(0).value<TTabSheet*>(), pages.FindPage("TabDev90"));
}

namespace {

// Notes, when its page is shown, whether a control on another page had its
// updates switched off for the switch.
class ShowWatch : public QObject {
public:
    ShowWatch(QWidget& page, QWidget& elsewhere) : elsewhere_(elsewhere) { page.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            ++shows;
            // Switching updates off on a widget also sets this attribute on its child widgets, so
            // finding it here means the switch reached into another page. Once set, the flag stays
            // set.
            touchedElsewhere |= elsewhere_.testAttribute(Qt::WA_UpdatesDisabled);
        }
        // The event is just observed; returning false lets the page go on to handle it.
        return false;
    }
    int shows = 0;
    bool touchedElsewhere = false;

private:
    QWidget& elsewhere_;
};

}  // namespace

TEST_F(TPageControlTest, ASwitchLeavesTheOtherPagesControlsAlone)
{
    // Every built device frame sits on a page: a switch that walked all of
    // their controls made each selection in the tree cost them all.
    auto* farAway = new QLabel("far away", freq);
    pages.resize(400, 300);
    pages.show();
    ShowWatch watch(*b, *farAway);
    pages.SetActivePage(a);
    pages.SetActivePage(b);
    // b stayed hidden while freq and then a were up, so the one switch to it gives one show event.
    EXPECT_EQ(watch.shows, 1);
    EXPECT_FALSE(watch.touchedElsewhere);
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(freq->isVisible());
    EXPECT_EQ(b->geometry().size(), b->parentWidget()->size()) << "the shown page fills the client area";
}
