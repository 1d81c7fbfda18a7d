// Every page the main window shows, at its default size on a 1280 × 800
// screen, on every one of its tabs (tabs within tabs too): the page's own
// buttons and the tab rows of its shown tab lie in view without scrolling,
// and one-line controls keep their natural height.
// A page shown anew starts at its top-left.
#include "MainWindowFixture.h"
#include "PageWalk.h"
#include "WalkAnswerer.h"

#include "core/DeviceTypeNames.h"
#include "frames/TDevInfos.h"
#include "frames/TDevMange.h"
#include "shell/mainwindow/DevPages.h"
#include "shell/mainwindow/PinnedButtons.h"
#include "shell/mainwindow/TPageControl.h"
#include "support/HeadEndEmulator.h"
#include "widgets/TIPEdit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <set>

using namespace vek;
using namespace vek::test;

namespace {

// Tree kinds of the main window's own pages (10: the analog modulator's frame,
// 16 and 17: the frames the window holds itself).
constexpr int kMainWindowKinds[] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16, 17};

// The part of widget the operator sees, in the window's coordinates: its
// rectangle cut by every widget it lies in (scroll area viewports among them).
QRect SeenPart(const QWidget& widget)
{
    QRect seen = widget.rect();
    for (const QWidget* w = &widget; !w->isWindow(); w = w->parentWidget()) {
        seen.translate(w->pos());
        seen &= w->parentWidget()->rect();
    }
    return seen;
}

QRect InWindow(const QWidget& widget) { return QRect(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size()); }

bool WhollySeen(const QWidget& widget)
{
    return !widget.size().isEmpty() && SeenPart(widget) == InWindow(widget);
}

// The shown tab lies in view (the bar itself may run wider than its page, or
// scroll its other tabs).
bool TabsSeen(const QTabBar& tabs)
{
    return tabs.currentIndex() < 0 ||
           SeenPart(tabs).contains(tabs.tabRect(tabs.currentIndex()).translated(InWindow(tabs).topLeft()));
}

std::string Describe(const QWidget& widget)
{
    const QRect at = InWindow(widget);
    const QRect seen = SeenPart(widget);
    QString text = widget.objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget); button && !button->text().isEmpty())
        text += " \"" + button->text() + "\"";
    if (text.isEmpty())
        text = widget.metaObject()->className();
    return QString("%1 at %2,%3 %4x%5 (seen %6x%7)")
        .arg(text)
        .arg(at.x())
        .arg(at.y())
        .arg(at.width())
        .arg(at.height())
        .arg(seen.width())
        .arg(seen.height())
        .toStdString();
}

// One-line controls: a taller one is stretched, not grown by its text.
bool IsOneLine(const QWidget& widget)
{
    if (qobject_cast<const TIPEdit*>(&widget))
        return true;
    if (widget.parentWidget() && qobject_cast<const TIPEdit*>(widget.parentWidget()))
        return false;  // the fields of an IP edit follow their box
    return qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
           qobject_cast<const QAbstractSpinBox*>(&widget);
}

// Tabs whose layout is still to be mended, and what is wrong on them: their
// faults are left out of the walk's report. Once a tab is mended the walk
// asks for its line to go.
struct TabStillToMend {
    int pointSize;  // the application font it shows at
    int kind;
    const char* tabs;  // the tabs it lies on, as the walk names them; a prefix
    const char* fault;
};
constexpr TabStillToMend kTabsStillToMend[] = {
    {10, 121, "QM-121N EIT Multiplexer / Output Parameters", "NIT Get and Set under their group's foot"},
    {11, 12, "QM-120 Single Output Multiplexer / Remote Setting", "Setting buttons past the right edge"},
    {11, 121, "QM-121N EIT Multiplexer / Output Parameters", "buttons past the right edge and under groups"},
};

const TabStillToMend* TabStillToMendFor(int pointSize, int kind, const std::string& fault)
{
    for (const TabStillToMend& tab : kTabsStillToMend)
        if (tab.pointSize == pointSize && tab.kind == kind && fault.rfind("\"" + std::string(tab.tabs), 0) == 0)
            return &tab;
    return nullptr;
}

class PageLayout : public MainWindowFixture {
protected:
    void showAtDefaultSize()
    {
        create();
        w->show();
        QApplication::processEvents();
    }

    // Every registered type, then the main window's own pages.
    static std::vector<int> EveryPageKind()
    {
        std::set<int> kinds;
        for (int i = 0; i < DevInfos().Count(); ++i)
            kinds.insert(DevInfos().At(i).DevType);
        for (const TBuiltinDevPage& page : BuiltinDevPages())
            kinds.insert(page.FrameCode);
        kinds.erase(kProbeType);
        kinds.erase(kFailingType);
        kinds.insert(std::begin(kMainWindowKinds), std::end(kMainWindowKinds));
        return {kinds.begin(), kinds.end()};
    }

    void select(DevNodeId node)
    {
        click(node);
        settle();
    }

    void settle() const
    {
        QApplication::processEvents();
        if (QLayout* layout = w->centralWidget()->layout())
            layout->activate();
        QApplication::processEvents();
    }

    // The faults of every tab the shown page can show, each line led by the
    // tabs it lies on: the page's sheets, then the tab widgets on each, the
    // tabs inside a tab as they are shown.
    std::vector<std::string> faultsOfEveryTab()
    {
        std::vector<std::string> faults;
        TTabSheet* first = w->PageControl1->ActivePage();
        for (int i = 0; i < w->PageControl1->PageCount(); ++i) {
            TTabSheet* sheet = w->PageControl1->Page(i);
            if (!sheet->TabVisible())
                continue;
            if (sheet != first) {
                w->PageControl1->SetActivePage(sheet);
                settle();
            }
            const QString where = sheet->Caption();
            Collect(faultsOfShownPage(), where, faults);
            walkTabsIn(*sheet, where, faults);
        }
        if (first && w->PageControl1->ActivePage() != first) {
            w->PageControl1->SetActivePage(first);
            settle();
        }
        return faults;
    }

    // The tab widgets shown in scope, not those within another of them.
    static std::vector<QTabWidget*> OuterTabWidgets(QWidget& scope)
    {
        std::vector<QTabWidget*> outer;
        for (QTabWidget* tabs : scope.findChildren<QTabWidget*>()) {
            bool nested = false;
            for (QWidget* up = tabs->parentWidget(); up && up != &scope; up = up->parentWidget())
                nested = nested || qobject_cast<QTabWidget*>(up);
            if (!nested && tabs->isVisible())
                outer.push_back(tabs);
        }
        return outer;
    }

    void walkTabsIn(QWidget& scope, const QString& where, std::vector<std::string>& faults)
    {
        for (QTabWidget* tabs : OuterTabWidgets(scope)) {
            const int shown = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                    continue;
                const QString here = where + " / " + tabs->tabText(i);
                if (i != shown) {  // the tab shown was judged with its page
                    tabs->setCurrentIndex(i);
                    settle();
                    Collect(faultsOfShownPage(), here, faults);
                }
                walkTabsIn(*tabs->widget(i), here, faults);
            }
            tabs->setCurrentIndex(shown);
        }
    }

    static void Collect(const std::vector<std::string>& found, const QString& where, std::vector<std::string>& faults)
    {
        for (const std::string& fault : found)
            faults.push_back("\"" + where.toStdString() + "\": " + fault);
    }

    // What of the shown page the operator cannot see, or sees stretched.
    std::vector<std::string> faultsOfShownPage() const
    {
        std::vector<std::string> faults;
        TTabSheet* sheet = w->PageControl1->ActivePage();
        if (!sheet)
            return {"no page shown"};
        std::vector<const QWidget*> mustShow;
        for (QPushButton* button : sheet->findChildren<QPushButton*>())
            if (button->isVisible())
                mustShow.push_back(button);
        for (QPushButton* button : {w->BitBtn1, w->BitBtn2})
            if (button->isVisible())
                mustShow.push_back(button);
        for (const QWidget* widget : mustShow)
            if (!WhollySeen(*widget) && !InPartTooTall(*widget))
                faults.push_back("out of view: " + Describe(*widget));
        std::vector<const QTabBar*> tabRows{w->PageControl1->TabBar()};
        for (QTabBar* tabs : sheet->findChildren<QTabBar*>())
            tabRows.push_back(tabs);
        for (const QTabBar* tabs : tabRows)
            if (tabs->isVisible() && !TabsSeen(*tabs))
                faults.push_back("tabs out of view: " + Describe(*tabs));
        for (QWidget* control : sheet->findChildren<QWidget*>()) {
            const int natural = std::max(control->sizeHint().height(), control->minimumHeight());
            // A few pixels more are a row's own measure, not a stretch.
            if (control->isVisible() && IsOneLine(*control) && control->height() > natural + natural / 4)
                faults.push_back("stretched: " + Describe(*control) + ", natural height " + std::to_string(natural));
        }
        return faults;
    }

    // A button amid fields taller than the whole page area scrolls with them;
    // the page's own buttons stay out of such a part.
    bool InPartTooTall(const QWidget& widget) const
    {
        const int room = pageScroll()->viewport()->height();
        for (const QWidget* up = widget.parentWidget(); up && up != w->PageControl1; up = up->parentWidget())
            if (auto* part = qobject_cast<const QScrollArea*>(up); part && part->widget() &&
                                                                     part->widget()->minimumSizeHint().height() > room)
                return true;
        return false;
    }

    // The bars that scroll the shown page: the page area's and those of its
    // own parts (not its lists').
    std::vector<QScrollBar*> scrollBarsOfShownPage() const
    {
        std::vector<QScrollArea*> areas{pageScroll()};
        for (PageBody* body : w->PageControl1->ActivePage()->findChildren<PageBody*>())
            areas.push_back(body);
        std::vector<QScrollBar*> bars;
        for (QScrollArea* area : areas)
            for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
                if (bar->maximum() > 0)
                    bars.push_back(bar);
        return bars;
    }

    QScrollArea* pageScroll() const { return w->findChild<QScrollArea*>("PageScroll"); }

    // The window at its default size showing the page of a unit whose frame
    // the test fills.
    TfmDev& showProbePage()
    {
        showAtDefaultSize();
        select(unitOn(silent, kProbeType, w->Tree().addFreqPoint("layout")));
        TfmDev* frame = GetCurDevFrame();
        if (!frame)
            throw std::runtime_error("the probe unit shows no frame");
        return *frame;
    }

    // A short tab, then a tall one: fields over a Get button.
    struct TwoTabs {
        explicit TwoTabs(bool noteUnderButton)
        {
            (new QVBoxLayout(shortTab))->addWidget(new QLineEdit);
            auto* column = new QVBoxLayout(tallTab);
            column->addWidget(tallFields);
            column->addWidget(tallGet);
            if (noteUnderButton)
                column->addWidget(new QLabel("note"));
            tabs->addTab(shortTab, "Short");
            tabs->addTab(tallTab, "Tall");
        }
        QTabWidget* tabs = new QTabWidget;
        QWidget* shortTab = new QWidget;
        QWidget* tallTab = new QWidget;
        QWidget* tallFields = new QWidget;
        QPushButton* tallGet = new QPushButton("Get");
    };

    // A click on the tab's caption through the window; only the events it
    // brings are handled.
    void clickTab(QTabWidget& tabs, int index)
    {
        QTabBar* bar = tabs.tabBar();
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, bar->mapTo(w.get(), bar->tabRect(index).center()));
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }

    FakeDevice silent;  // the units answer nothing: the pages show as before a read
};

}  // namespace

// The page walk at the application fonts a desktop may set: the window's
// default size stays, the controls grow with the font.
class PageLayoutAtFont : public PageLayout, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        PageLayout::SetUp();
        QFont font = QApplication::font();
        font.setPointSize(GetParam());
        QApplication::setFont(font);
    }
    void TearDown() override
    {
        QApplication::setFont(saved_);
        PageLayout::TearDown();
    }

private:
    const QFont saved_ = QApplication::font();
};

TEST_P(PageLayoutAtFont, EveryPageShowsItsButtonsAtTheDefaultWindow)
{
    showAtDefaultSize();
    ASSERT_EQ(w->screen()->geometry().size(), QSize(1280, 800)) << "the tests run on a 1280 x 800 offscreen screen";
    ASSERT_EQ(w->size(), QSize(1100, 720)) << "the default window";
    const ShortWaitScope shortWaits(kGuardWaitMs);
    const DevNodeId point = w->Tree().addFreqPoint("layout");

    std::string report;
    std::set<const TabStillToMend*> stillFaulty;
    int walked = 0;
    for (int kind : EveryPageKind()) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        const DevNodeId unit = unitOn(silent, kind, point);
        if (!w->ItemOfNode(unit))
            continue;  // not a kind of the tree
        select(unit);
        if (!w->PageControl1->ActivePage())
            continue;  // a type without a page of its own (its code is not enabled)
        ++walked;
        const std::vector<std::string> faults = faultsOfEveryTab();
        for (const std::string& fault : faults) {
            if (const TabStillToMend* known = TabStillToMendFor(GetParam(), kind, fault)) {
                stillFaulty.insert(known);
                continue;
            }
            report += "\n  kind " + std::to_string(kind) + " (" + DeviceTypeName(kind) + "): " + fault;
        }
        select(point);
    }
    EXPECT_GT(walked, 60) << "the walk reached the pages";
    EXPECT_TRUE(report.empty()) << "pages the operator cannot use at the default window:" << report;
    for (const TabStillToMend& tab : kTabsStillToMend)
        EXPECT_TRUE(tab.pointSize != GetParam() || stillFaulty.count(&tab)) << "mended, take it off the list: " << tab.pointSize << " pt, kind " << tab.kind << " \"" << tab.tabs
                                             << "\" (" << tab.fault << ")";
}

INSTANTIATE_TEST_SUITE_P(PointSizes, PageLayoutAtFont, ::testing::Values(9, 10, 11),
                         [](const ::testing::TestParamInfo<int>& size) { return std::to_string(size.param) + "pt"; });

TEST_F(PageLayout, TheAddressBoxesOfAShortTabKeepTheirHeight)
{
    showAtDefaultSize();
    w->resize(1100, 1000);  // far more room than the tab needs
    const ShortWaitScope shortWaits(kGuardWaitMs);
    const DevNodeId point = w->Tree().addFreqPoint("layout");
    select(unitOn(silent, 0x77, point));
    auto* tabs = w->PageControl1->ActivePage()->findChild<QTabWidget*>("pgcParam");
    ASSERT_NE(tabs, nullptr);
    QWidget* system = tabs->findChild<QWidget*>("tabSystem");
    ASSERT_NE(system, nullptr);
    tabs->setCurrentWidget(system);
    QApplication::processEvents();

    ASSERT_FALSE(system->findChildren<TIPEdit*>().isEmpty());
    std::string report;
    for (const std::string& fault : faultsOfShownPage())
        report += "\n  " + fault;
    EXPECT_TRUE(report.empty()) << report;
}

TEST_F(PageLayout, TheReportListGivesWayDownToItsLastRowsAndTakesItsRoomBack)
{
    showAtDefaultSize();
    const ShortWaitScope shortWaits(kGuardWaitMs);
    const DevNodeId point = w->Tree().addFreqPoint("layout");
    select(point);
    const int own = w->ListView2->height();

    select(unitOn(silent, 0xA0, point));  // a page taller than the window
    const int lastRows = w->ListView2->header()->height() + 3 * w->ListView2->fontMetrics().height();
    EXPECT_LT(w->ListView2->height(), own) << "the report list gives way to the page";
    EXPECT_GE(w->ListView2->height(), lastRows) << "down to its last rows";

    select(point);
    EXPECT_EQ(w->ListView2->height(), own);
}

TEST_F(PageLayout, APageShownAnewStartsAtItsTopLeft)
{
    showAtDefaultSize();
    const ShortWaitScope shortWaits(kGuardWaitMs);
    const DevNodeId point = w->Tree().addFreqPoint("layout");
    const DevNodeId first = unitOn(silent, 0x77, point);
    const DevNodeId second = unitOn(silent, 0xA0, point);

    // A window too small for the page makes it scroll.
    w->resize(500, 400);
    select(first);
    const std::vector<QScrollBar*> bars = scrollBarsOfShownPage();
    ASSERT_FALSE(bars.empty()) << "the page scrolls in the small window";
    for (QScrollBar* bar : bars)
        bar->setValue(bar->maximum());

    select(second);
    for (QScrollBar* bar : scrollBarsOfShownPage())
        EXPECT_EQ(bar->value(), 0) << "another page";
    select(first);
    for (QScrollBar* bar : bars)
        EXPECT_EQ(bar->value(), 0) << "the first page again";
}

TEST_F(PageLayout, ATallerInnerTabClickedTakesTheRoomItNeeds)
{
    const ShortWaitScope shortWaits(kGuardWaitMs);
    TfmDev& frame = showProbePage();
    // Nothing of the tall tab is pinned: the note under its button ends it.
    const TwoTabs two(/*noteUnderButton=*/true);
    (new QVBoxLayout(&frame))->addWidget(two.tabs);
    settle();
    settle();

    const int own = w->ListView2->height();
    const int least = w->ListView2->header()->height() + 3 * w->ListView2->fontMetrics().height();
    ASSERT_GT(own, least + 20) << "the short tab leaves the report list its room";
    // The tall tab needs halfway between the room it has at the short tab's
    // fit and the room the report list can give it.
    const int aroundTab = w->PageControl1->sizeHint().height() - two.shortTab->sizeHint().height();
    const int needed = pageScroll()->viewport()->height() + (own - least) / 2 - aroundTab;
    two.tallFields->setFixedHeight(needed - two.tallTab->minimumSizeHint().height());

    clickTab(*two.tabs, 1);
    ASSERT_EQ(two.tabs->currentWidget(), two.tallTab);
    EXPECT_LT(w->ListView2->height(), own) << "the report list gives way to the taller tab";
    EXPECT_TRUE(WhollySeen(*two.tallGet)) << Describe(*two.tallGet);
    EXPECT_GE(InWindow(*two.tallGet).top(), InWindow(*two.tallFields).bottom())
        << "the button lies under the fields, not on them";
}

TEST_F(PageLayout, ATabFirstShownInAGroupPinsItsButtonsInView)
{
    const ShortWaitScope shortWaits(kGuardWaitMs);
    TfmDev& frame = showProbePage();
    // Inside a group the tabs are pinned only as they are first shown.
    const TwoTabs two(/*noteUnderButton=*/false);
    two.tallFields->setMinimumHeight(2000);
    auto* group = new QGroupBox("Tabs", &frame);
    (new QVBoxLayout(group))->addWidget(two.tabs);
    auto* column = new QVBoxLayout(&frame);
    column->addWidget(new QLineEdit);
    column->addWidget(group);
    settle();
    settle();

    clickTab(*two.tabs, 1);
    ASSERT_EQ(two.tabs->currentWidget(), two.tallTab);
    EXPECT_TRUE(WhollySeen(*two.tallGet)) << Describe(*two.tallGet);
}

// A group whose own Get and Set write only it keeps them in view with the
// page's buttons, however tall the fields above.
TEST_F(PageLayout, AGroupsOwnGetAndSetStayInView)
{
    showAtDefaultSize();
    const ShortWaitScope shortWaits(kGuardWaitMs);
    ShortWaitScope::WaitForNone(true);
    const DevNodeId point = w->Tree().addFreqPoint("layout");
    struct Case {
        int kind;
        const char* button;
    };
    const Case cases[] = {{0x89, "btnSpeedGet"}, {0x89, "btnSpeedSet"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " of kind " + std::to_string(c.kind));
        select(unitOn(silent, c.kind, point));
        auto* button = w->PageControl1->ActivePage()->findChild<QPushButton*>(c.button);
        ASSERT_NE(button, nullptr);
        // Its tabs shown, outermost first, as the operator opens them.
        std::vector<std::pair<QTabWidget*, QWidget*>> tabs;
        for (QWidget* up = button; up && up != w->PageControl1; up = up->parentWidget())
            if (auto* row = qobject_cast<QTabWidget*>(up->parentWidget() ? up->parentWidget()->parentWidget() : nullptr);
                row && row->indexOf(up) >= 0)
                tabs.emplace_back(row, up);
        for (auto it = tabs.rbegin(); it != tabs.rend(); ++it) {
            it->first->setCurrentWidget(it->second);
            settle();
        }
        settle();
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(WhollySeen(*button)) << Describe(*button);
        select(point);
    }
    ShortWaitScope::WaitForNone(false);
}

// The walk again with each emulated unit answering and read on every tab
// (every Get, Read and Refresh pressed): what a read fills in (lists, names,
// a version's layout) must leave the buttons in view too.
class PageLayoutOfReadUnits : public PageLayout {
protected:
    // Presses every read button of the shown page's tabs, each tab shown.
    void readEveryTab()
    {
        static const QRegularExpression reads(QStringLiteral("get|read|refresh"),
                                              QRegularExpression::CaseInsensitiveOption);
        std::set<const QPushButton*> pressed;
        const auto press = [&](QWidget& scope) {
            std::vector<QPointer<QPushButton>> buttons;
            for (QPushButton* button : scope.findChildren<QPushButton*>())
                if ((button->objectName() + QLatin1Char(' ') + button->text()).contains(reads) &&
                    !SaysItWrites(*button))
                    buttons.emplace_back(button);
            for (const QPointer<QPushButton>& button : buttons)
                if (button && button->isVisible() && button->isEnabled() && pressed.insert(button).second) {
                    button->click();
                    settle();
                }
        };
        for (int i = 0; i < w->PageControl1->PageCount(); ++i) {
            TTabSheet* sheet = w->PageControl1->Page(i);
            if (!sheet->TabVisible())
                continue;
            w->PageControl1->SetActivePage(sheet);
            settle();
            press(*sheet);
            for (QTabWidget* tabs : sheet->findChildren<QTabWidget*>())
                for (int t = 0; t < tabs->count(); ++t) {
                    if (!tabs->isVisible() || !tabs->isTabVisible(t) || !tabs->isTabEnabled(t))
                        continue;
                    tabs->setCurrentIndex(t);
                    settle();
                    press(*tabs->widget(t));
                }
        }
        if (w->PageControl1->PageCount() > 0)
            w->PageControl1->SetActivePage(w->PageControl1->Page(0));
        settle();
    }
};

TEST_F(PageLayoutOfReadUnits, EveryPageReadFromItsUnitShowsItsButtonsAtTheDefaultWindow)
{
    showAtDefaultSize();
    // On a smaller screen the window shrinks and pages scroll as they should:
    // their buttons out of view there are no fault of the default window.
    ASSERT_EQ(w->screen()->geometry().size(), QSize(1280, 800)) << "the tests run on a 1280 x 800 offscreen screen";
    ASSERT_EQ(w->size(), QSize(1100, 720)) << "the default window";
    const ShortWaitScope shortWaits(kGuardWaitMs);
    const DevNodeId point = w->Tree().addFreqPoint("layout");
    std::string report;
    int walked = 0;
    for (const auto& [kind, profile] : EmulatedProfilesByKind()) {
        if (kind == kSerialLineType)
            continue;
        SCOPED_TRACE("kind " + std::to_string(kind));
        HeadEndUnit unit(profile);
        GetDevMange().Add(unit.ip(), kind);
        {
            const WalkAnswerer answers(WalkAnswerer::Decline);
            select(unitOn(unit.device(), kind, point, /*online=*/true));
            if (TfmDev* frame = GetCurDevFrame(); frame && frame->Timer1)
                frame->Timer1->stop();  // the status poll is not what is judged
            if (w->PageControl1->ActivePage()) {
                ++walked;
                readEveryTab();
                for (const std::string& fault : faultsOfEveryTab())
                    report += "\n  kind " + std::to_string(kind) + " (" + DeviceTypeName(kind) + "): " + fault;
            }
            select(point);
        }
        GetDevMange().Remove(unit.ip(), kind);
    }
    EXPECT_GT(walked, 40) << "the walk reached the pages";
    EXPECT_TRUE(report.empty()) << "pages read from their unit that the operator cannot use at the default window:"
                                << report;
}
