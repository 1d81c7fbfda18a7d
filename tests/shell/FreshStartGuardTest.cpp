// A page held against a fresh start: for every emulated kind, every tab the
// page shows (its sheets, the tabs inside them, the sub-pages and sheets they
// host) shows a silent unit alike
//   (a) in a fresh window that opened the silent unit first, and
//   (b) after a working unit of the kind was read on every tab (every Get,
//       Read and Refresh pressed, its polls run), then the silent unit
//       selected and each tab shown again, its polls run.
// The window is shown at its default size, as the operator has it, so each
// tab shows what lies on it and only that is pressed. Whatever a person reads
// counts: texts, labels, lamps and their colours, track and scroll bars,
// switches, radio buttons, list and tree rows and their selection, chart
// captions and lines, whether a control is enabled, and the rows of the
// dialogs a page opens for its lists (opened through their buttons, looked
// at and declined). What (b) shows and (a) does not was left by the working
// unit.
#include "MainWindowFixture.h"
#include "PageLooks.h"
#include "PageWalk.h"
#include "WalkAnswerer.h"

#include "frames/TDevMange.h"
#include "frames/TfmDev.h"
#include "platform/DialogGate.h"
#include "platform/ReplyWait.h"
#include "shell/mainwindow/PinnedButtons.h"
#include "shell/mainwindow/TPageControl.h"
#include "support/HeadEndEmulator.h"
#include "support/qt/EventWait.h"
#include "support/qt/FramePoll.h"
#include "support/qt/RunUntilClosed.h"
#include "widgets/LineChart.h"
#include "widgets/progress/TimedProgressDialog.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QItemSelectionModel>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace vek;
using namespace vek::test;

namespace {

// What a tab shows, by control; every tab by the tabs it lies on. A dialog
// opened from a tab counts as a tab of its own: "tab > button".
using Looks = std::map<QString, QString>;
using TabLooks = std::map<QString, Looks>;

// Controls the operator works: whether each is enabled counts even while it
// shows nothing.
bool TakesInput(QWidget* widget)
{
    return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
           qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
           qobject_cast<QAbstractSlider*>(widget) || qobject_cast<RadioGroup*>(widget) ||
           qobject_cast<TIPEdit*>(widget) || qobject_cast<TExtrScrollBar*>(widget);
}

// A chart's captions and whether each line holds points; where a track or
// scroll bar stands within its range; a list's rows, check marks and the rows
// chosen; a choice list's entries; the rest of a widget as a walk reads it,
// with whether the operator may use it.
QString FullLookOf(QWidget* widget)
{
    // A scroll area's own bars follow what it holds, which is counted there;
    // a tab row's scroll buttons and a table's corner follow the window's size.
    if (const QWidget* up = widget->parentWidget();
        up && (up->objectName().startsWith("qt_scrollarea") || qobject_cast<const QTabBar*>(up) ||
               qobject_cast<const QAbstractItemView*>(up)))
        return {};
    QString look;
    if (auto* chart = qobject_cast<TChartView*>(widget)) {
        look = chart->title() + '|' + chart->leftAxis()->titleText() + '|' + chart->bottomAxis()->titleText();
        // How many points a line holds follows how often it was polled; whether it holds any does not.
        for (const ChartSeries* series : chart->series())
            look += '|' + series->name() + (series->count() > 0 ? ": drawn" : ": empty");
    } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        look = LookOf(widget);
        QStringList checks;
        const QAbstractItemModel* model = view->model();
        for (int r = 0; model && r < model->rowCount() && r < 500; ++r)
            if (const QVariant check = model->index(r, 0).data(Qt::CheckStateRole); check.isValid())
                checks << QString::number(check.toInt());
        if (!checks.isEmpty())
            look += " checks " + checks.join(',');
        if (const QItemSelectionModel* chosen = view->selectionModel(); chosen && chosen->hasSelection()) {
            QStringList rows;
            for (const QModelIndex& row : chosen->selectedRows())
                rows << QString::number(row.row());
            look += " chosen " + rows.join(',');
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // A choice list offers its unit's entries as well as showing one.
        QStringList items;
        for (int i = 0; i < combo->count() && i < 100; ++i)
            items << combo->itemText(i);
        look = LookOf(widget);
        if (look.isEmpty())
            look = QStringLiteral("-");
        look += " of " + items.join('|');
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(widget)) {
        // A track bar shows a value by where it stands within its range.
        look = QStringLiteral("%1 in %2..%3").arg(slider->value()).arg(slider->minimum()).arg(slider->maximum());
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        look = label->text();
        if (!label->styleSheet().isEmpty())
            look += " style " + label->styleSheet();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
        // Every spin box shows its value as text: a number, a date, a time.
        look = spin->text();
    } else {
        look = LookOf(widget);
    }
    if (look.isEmpty() && TakesInput(widget))
        look = QStringLiteral("-");
    if (!look.isEmpty() && !widget->isEnabled())
        look += " (disabled)";
    if (!look.isEmpty() && widget->isHidden())
        look += " (hidden)";
    return look;
}

// What every widget in root shows, by its place: the names of the named
// widgets it lies in, then its own name (its class when it has none). The
// looks of widgets sharing a place are told in order of their text, as a
// page may make such widgets in another order once a unit has been read.
// shownOnly: only the widgets in sight, not those of the tabs behind.
Looks LooksOf(QWidget& root, bool shownOnly = false)
{
    std::map<QString, QStringList> byPlace;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        // A header shows its table's rows again; a combo box's parts are the box's.
        if (qobject_cast<QComboBox*>(widget->parentWidget()) || qobject_cast<QHeaderView*>(widget) ||
            widget->objectName().startsWith("qt_") || (shownOnly && !widget->isVisible()))
            continue;
        const QString look = FullLookOf(widget);
        if (look.isEmpty())
            continue;
        QString place = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                       : widget->objectName();
        // A page's body scrolls apart from its buttons once it has been laid out
        // so; it is no place of its own.
        for (QWidget* up = widget->parentWidget(); up && up != &root; up = up->parentWidget())
            if (!up->objectName().isEmpty() && !up->objectName().startsWith("qt_") && !qobject_cast<PageBody*>(up))
                place = up->objectName() + '/' + place;
        byPlace[place] << look;
    }
    Looks looks;
    for (auto& [place, shown] : byPlace) {
        shown.sort();
        looks[place] = shown.join(QStringLiteral(" ; "));
    }
    return looks;
}

// Answers what a walk opens as a walk that only looks and, while told
// where, keeps what each shows: a box's text, every control of a dialog.
class LookingAnswerer : public WalkAnswerer {
public:
    LookingAnswerer() : WalkAnswerer(WalkAnswerer::Decline) {}

    // What is shown from now on goes into looks (nullptr: kept nowhere).
    void keepIn(Looks* looks)
    {
        looks_ = looks;
        boxes_ = 0;
    }

    QMessageBox::StandardButton answerMessage(const MessageRequest& request) override
    {
        if (looks_)
            (*looks_)[QStringLiteral("box#%1").arg(boxes_++)] = request.text;
        return WalkAnswerer::answerMessage(request);
    }
    int answerModal(QDialog& dialog) override
    {
        if (!qobject_cast<TimedProgressDialog*>(&dialog)) {
            SettleUnitWaits();
            if (looks_) {
                const QString name = dialog.objectName().isEmpty() ? dialog.windowTitle() : dialog.objectName();
                (*looks_)[name] = dialog.windowTitle();
                for (const auto& [control, look] : LooksOf(dialog))
                    (*looks_)[name + '.' + control] = look;
            }
        }
        return WalkAnswerer::answerModal(dialog);
    }

private:
    Looks* looks_ = nullptr;
    int boxes_ = 0;
};

// A unit the monitor sees online while one lives.
class SilentUnitOnline {
public:
    SilentUnitOnline(std::string ip, int kind) : ip_(std::move(ip)), kind_(kind) { GetDevMange().Add(ip_, kind_); }
    ~SilentUnitOnline() { GetDevMange().Remove(ip_, kind_); }
    SilentUnitOnline(const SilentUnitOnline&) = delete;
    SilentUnitOnline& operator=(const SilentUnitOnline&) = delete;

private:
    std::string ip_;
    int kind_;
};

class FreshStartGuard : public MainWindowFixture, public ::testing::WithParamInterface<int> {
protected:
    FreshStartGuard()
    {
        // The monitor walks the tree once, when the window shows (before any
        // unit is in it), and then rests: its probes are not the pages' asks,
        // and a pass in the middle of a walk would change what one walk shows.
        constexpr int kHourMs = 60 * 60 * 1000;
        env.MonitorPauses = {.unitPauseMs = 1, .passPauseMs = kHourMs, .retryWaitMs = kHourMs, .encoderPort = 1000};
    }

    int kind() const { return GetParam(); }

    // A fresh window, shown at its default size; false when it never showed.
    bool showWindow()
    {
        create();
        w->show();
        const bool exposed = QTest::qWaitForWindowExposed(w.get());
        ProcessEventsUntil([this] { return !w->MonitorBusy(); });
        return exposed;
    }

    // Selects the unit as the operator does; its status poll then keeps
    // still until the walk runs it, on every tab, as it runs for a unit the
    // monitor sees online.
    void select(DevNodeId node)
    {
        click(node);
        SettleUnitWaits();
        if (TfmDev* frame = GetCurDevFrame(); frame && frame->Timer1)
            frame->Timer1->stop();
    }

    // The frame's status poll and the page's own polls, once each.
    void runPolls()
    {
        TfmDev* frame = GetCurDevFrame();
        if (frame && frame->Timer1)
            QMetaObject::invokeMethod(frame->Timer1, "timeout");
        if (QWidget* sheet = w->PageControl1->ActivePage())
            for (QTimer* timer : sheet->findChildren<QTimer*>())
                if (timer->isActive() && timer->property(kPollTimerProperty).isValid())
                    QMetaObject::invokeMethod(timer, "timeout");
        SettleUnitWaits();
        // A poll that asks off the UI thread has run once its answer shows.
        SettlePollAsks();
    }

    // Every button of the shown tab that chosen picks and the operator can
    // press, pressed as they lay when the tab was shown; pressed hears the
    // name of each before it is pressed.
    void press(const std::function<bool(const QAbstractButton&)>& chosen,
               const std::function<void(const QString&)>& pressed = {})
    {
        QWidget* sheet = w->PageControl1->ActivePage();
        if (!sheet)
            return;
        std::vector<std::pair<QPointer<QAbstractButton>, QString>> buttons;
        std::map<QString, int> seen;
        for (QAbstractButton* button : sheet->findChildren<QAbstractButton*>()) {
            const QString name = button->objectName().isEmpty() ? button->text() : button->objectName();
            const int n = seen[name]++;
            if (chosen(*button))
                buttons.emplace_back(button, n > 0 ? name + '#' + QString::number(n) : name);
        }
        for (const auto& [button, name] : buttons)
            if (button && button->isVisible() && button->isEnabled()) {
                if (pressed)
                    pressed(name);
                button->click();
                SettleUnitWaits();
            }
    }

    // Shows every tab of the page in turn and hands each to onTab: the
    // window's sheets, then the tab rows on each, the tabs inside a tab as
    // they are shown. Each tab row shows its first tab again after.
    void walkTabs(const std::function<void(const QString&)>& onTab)
    {
        for (int i = 0; i < w->PageControl1->PageCount(); ++i) {
            TTabSheet* sheet = w->PageControl1->Page(i);
            if (!sheet->TabVisible())
                continue;
            w->PageControl1->SetActivePage(sheet);
            SettleUnitWaits();
            shownSheet_ = i;
            shownTabs_.clear();
            const QString where = sheet->Caption();
            onTab(where);
            walkTabsIn(*sheet, where, onTab);
        }
        if (w->PageControl1->PageCount() > 0)
            w->PageControl1->SetActivePage(w->PageControl1->Page(0));
        SettleUnitWaits();
    }

    // The tab rows shown in scope, not those within another tab of it.
    static std::vector<QTabBar*> OuterTabRows(QWidget& scope)
    {
        std::vector<QTabBar*> outer;
        for (QTabBar* tabs : scope.findChildren<QTabBar*>()) {
            bool nested = false;
            for (QWidget* up = tabs->parentWidget()->parentWidget(); up && up != &scope; up = up->parentWidget())
                nested = nested || qobject_cast<QTabWidget*>(up);
            if (!nested && tabs->isVisible())
                outer.push_back(tabs);
        }
        return outer;
    }

    void walkTabsIn(QWidget& scope, const QString& where, const std::function<void(const QString&)>& onTab)
    {
        for (QTabBar* tabs : OuterTabRows(scope)) {
            const QPointer<QTabBar> row(tabs);
            auto* holder = qobject_cast<QTabWidget*>(tabs->parentWidget());
            for (int i = 0; row && i < row->count(); ++i) {
                if (!row->isTabVisible(i) || !row->isTabEnabled(i))
                    continue;
                const QString here = where + " / " + row->tabText(i);
                row->setCurrentIndex(i);
                SettleUnitWaits();
                shownTabs_.emplace_back(row, i);
                onTab(here);
                if (holder && row && holder->widget(i))
                    walkTabsIn(*holder->widget(i), here, onTab);
                shownTabs_.pop_back();
            }
            if (row && row->count() > 0) {
                row->setCurrentIndex(0);
                SettleUnitWaits();
            }
        }
    }

    // Shows again the tab the walk stands on, as the operator would go back
    // to it, each tab row in turn.
    void showWalkedTabAgain()
    {
        if (shownSheet_ < 0 || shownSheet_ >= w->PageControl1->PageCount())
            return;
        w->PageControl1->SetActivePage(w->PageControl1->Page(shownSheet_));
        SettleUnitWaits();
        for (const auto& [row, index] : shownTabs_)
            if (row && row->currentIndex() != index && index < row->count()) {
                row->setCurrentIndex(index);
                SettleUnitWaits();
            }
    }

    // Whether the tab the walk stands on is the one shown.
    bool walkedTabShown() const
    {
        if (shownSheet_ < 0 || shownSheet_ >= w->PageControl1->PageCount() ||
            w->PageControl1->ActivePage() != w->PageControl1->Page(shownSheet_))
            return false;
        for (const auto& [row, index] : shownTabs_)
            if (!row || !row->isVisible() || row->currentIndex() != index)
                return false;
        return true;
    }

    // What the shown tab shows once its polls ran, the boxes they raise too;
    // inSight, when given, takes what is in sight of it alone.
    Looks looksOfShownTab(Looks* inSight = nullptr)
    {
        Looks here;
        answers_.keepIn(&here);
        runPolls();
        answers_.keepIn(nullptr);
        const Looks boxes = here;
        if (QWidget* sheet = w->PageControl1->ActivePage()) {
            for (const auto& [control, look] : LooksOf(*sheet))
                here[control] = look;
            if (inSight) {
                *inSight = boxes;
                for (const auto& [control, look] : LooksOf(*sheet, true))
                    (*inSight)[control] = look;
            }
        }
        return here;
    }

    // Every tab with its polls run, then the dialogs its view buttons open;
    // inSight, when given, takes what is in sight of each tab alone.
    TabLooks looksOfEveryTab(TabLooks* inSight = nullptr)
    {
        TabLooks looks;
        walkTabs([&](const QString& where) {
            looks[where] = looksOfShownTab(inSight ? &(*inSight)[where] : nullptr);
            press(OpensAView, [&](const QString& button) { answers_.keepIn(&looks[where + " > " + button]); });
            answers_.keepIn(nullptr);
        });
        for (auto it = looks.begin(); it != looks.end();)
            it = it->second.empty() ? looks.erase(it) : std::next(it);
        return looks;
    }

    // (a): a fresh window, the silent unit opened first.
    TabLooks freshStart()
    {
        if (!showWindow())
            return {};
        const DevNodeId point = w->Tree().addFreqPoint("fresh");
        const DevNodeId node = unitOn(silent_, kind(), point, true);
        if (!w->ItemOfNode(node))
            return {};
        ShortWaitScope::WaitForNone(true);
        select(node);
        TabLooks looks = looksOfEveryTab(&freshInSight_);
        ShortWaitScope::WaitForNone(false);
        w.reset();
        return looks;
    }

    // (b): the working unit read on every tab, then the silent unit.
    TabLooks afterWorkingUnit(std::vector<std::string>& reachedWorking)
    {
        if (!showWindow())
            return {};
        const DevNodeId point = w->Tree().addFreqPoint("after");
        HeadEndUnit working(EmulatedProfilesByKind().at(kind()));
        GetDevMange().Add(working.ip(), kind());
        const DevNodeId workingNode = unitOn(working.device(), kind(), point, true);
        const DevNodeId silentNode = unitOn(silent_, kind(), point, true);
        select(workingNode);
        walkTabs([&](const QString&) {
            press(ReadsTheUnit);
            runPolls();
            press(OpensAView);
        });
        ShortWaitScope::WaitForNone(true);
        select(silentNode);
        // What the working unit was sent before the silent one was selected
        // may still be on its way: it counts as sent before.
        working.device().waitUntilTaken(std::chrono::milliseconds(2000));
        const std::size_t before = working.device().receivedCount();
        TabLooks looks = looksOfEveryTab();
        ShortWaitScope::WaitForNone(false);
        working.device().waitUntilTaken(std::chrono::milliseconds(2000));
        const auto received = working.device().received();
        for (std::size_t i = before; i < received.size(); ++i)
            reachedWorking.push_back("[" + HexBytes(received[i].bytes) + "]");
        GetDevMange().Remove(working.ip(), kind());
        w.reset();  // no page asks the working unit once it is gone
        return looks;
    }

    // (c): on every tab, the working unit read there, then the silent unit
    // selected while the tab stays shown, as the operator goes from one unit
    // to the next; the tab is looked at as it stands, never shown again. The
    // working unit is selected again before the walk goes on.
    TabLooks silentWhereShown()
    {
        if (!showWindow())
            return {};
        const DevNodeId point = w->Tree().addFreqPoint("shown");
        HeadEndUnit working(EmulatedProfilesByKind().at(kind()));
        GetDevMange().Add(working.ip(), kind());
        const DevNodeId workingNode = unitOn(working.device(), kind(), point, true);
        const DevNodeId silentNode = unitOn(silent_, kind(), point, true);
        select(workingNode);
        TabLooks looks;
        walkTabs([&](const QString& where) {
            press(ReadsTheUnit);
            runPolls();
            ShortWaitScope::WaitForNone(true);
            select(silentNode);
            // A page that turned to another tab for the new unit is turned
            // back by the operator, as in a fresh window.
            if (!walkedTabShown())
                showWalkedTabAgain();
            looksOfShownTab(&looks[where]);
            ShortWaitScope::WaitForNone(false);
            select(workingNode);
            showWalkedTabAgain();
        });
        GetDevMange().Remove(working.ip(), kind());
        w.reset();
        return looks;
    }

    LookingAnswerer answers_;
    FakeDevice silent_{"127.0.0.3"};
    // What the fresh start showed in sight of each tab.
    TabLooks freshInSight_;
    // Where the walk stands: the window's sheet, then each tab row's tab.
    int shownSheet_ = -1;
    std::vector<std::pair<QPointer<QTabBar>, int>> shownTabs_;
};

// Lines for what (b) shows that (a) does not, one a control; a control
// that differs alike on several tabs is told once, with its first tab.
std::vector<std::string> Differences(const TabLooks& fresh, const TabLooks& after)
{
    std::vector<std::string> lines;
    std::set<QString> tabs;
    for (const auto& [tab, looks] : fresh)
        tabs.insert(tab);
    for (const auto& [tab, looks] : after)
        tabs.insert(tab);
    std::map<std::string, int> alike;  // line without its tab -> index in lines
    std::vector<int> moreTabs;
    for (const QString& tab : tabs) {
        const auto a = fresh.find(tab);
        const auto b = after.find(tab);
        if (a == fresh.end() || b == after.end()) {
            lines.push_back("\"" + tab.toStdString() + "\" shown only " + (a == fresh.end() ? "after" : "fresh"));
            moreTabs.push_back(0);
            continue;
        }
        std::set<QString> names;
        for (const auto& [name, look] : a->second)
            names.insert(name);
        for (const auto& [name, look] : b->second)
            names.insert(name);
        for (const QString& name : names) {
            const QString was = a->second.count(name) ? a->second.at(name) : QString();
            const QString is = b->second.count(name) ? b->second.at(name) : QString();
            if (was == is)
                continue;
            const std::string what = name.toStdString() + "=\"" + is.left(100).toStdString() +
                                     "\" where a fresh start shows \"" + was.left(100).toStdString() + "\"";
            if (const auto seen = alike.find(what); seen != alike.end()) {
                ++moreTabs[static_cast<std::size_t>(seen->second)];
                continue;
            }
            alike[what] = static_cast<int>(lines.size());
            lines.push_back("\"" + tab.toStdString() + "\" " + what);
            moreTabs.push_back(0);
        }
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (moreTabs[i] > 0)
            lines[i] += " (and on " + std::to_string(moreTabs[i]) + " more tabs)";
    return lines;
}

}  // namespace

TEST_P(FreshStartGuard, EveryTabShowsASilentUnitAsAFreshStartDoes)
{
    const ShortWaitScope shortWaits(kGuardWaitMs);
    // The silent unit answers the monitor, so its page reads and polls it as it would a working one.
    const SilentUnitOnline online(silent_.ip(), kind());
    const TabLooks fresh = freshStart();
    if (fresh.empty())
        GTEST_SKIP() << "no page of its own for " << KindName(kind());
    std::vector<std::string> reachedWorking;
    const TabLooks after = afterWorkingUnit(reachedWorking);

    std::string report;
    for (const std::string& line : Differences(fresh, after))
        report += "\n  " + line;
    EXPECT_TRUE(report.empty()) << KindName(kind()) << " shows the last unit's values for a silent one:" << report;
    // A tab the fresh window never showed (its card unlaid, say) has nothing to hold it to.
    TabLooks switched = silentWhereShown();
    for (auto it = switched.begin(); it != switched.end();)
        it = freshInSight_.count(it->first) ? std::next(it) : switched.erase(it);
    TabLooks freshSheets;
    for (auto& [tab, looks] : switched) {
        freshSheets[tab] = freshInSight_.at(tab);
        // The first poll after each selection tells a silent unit's failure
        // on every tab here, on the first alone in the fresh start; the walk
        // after the working unit holds what the polls tell.
        for (Looks* some : {&looks, &freshSheets[tab]})
            for (auto it = some->begin(); it != some->end();)
                it = it->first.startsWith(QLatin1String("box#")) ? some->erase(it) : std::next(it);
    }
    std::string whereShown;
    for (const std::string& line : Differences(freshSheets, switched))
        whereShown += "\n  " + line;
    EXPECT_TRUE(whereShown.empty()) << KindName(kind())
                                    << " shows a silent unit selected while its tab was shown unlike a fresh start:"
                                    << whereShown;
    std::string sent;
    for (const std::string& request : reachedWorking)
        sent += " " + request;
    EXPECT_TRUE(reachedWorking.empty()) << KindName(kind())
                                        << ": the silent unit's page still asks the last unit:" << sent;
}

INSTANTIATE_TEST_SUITE_P(EveryEmulatedKind, FreshStartGuard, ::testing::ValuesIn(EmulatedUdpKinds()),
                         [](const ::testing::TestParamInfo<int>& info) { return KindName(info.param); });
