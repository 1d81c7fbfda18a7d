// A page held against a fresh start: for every emulated kind, every tab the
// page shows (its sheets, the tabs inside them, the sub-pages and sheets they
// host) shows a silent unit alike
//   (a) in a fresh window that opened the silent unit first, and
//   (b) after a working unit of the kind was read on every tab, then the
//       silent unit selected and each tab shown again, its polls run.
// Whatever a person reads counts: texts, labels, lamps and their colours,
// sliders, switches, list and tree rows, chart captions and lines, and
// whether a control is enabled. What (b) shows and (a) does not was left by
// the working unit.
#include "MainWindowFixture.h"
#include "WalkAnswerer.h"
#include "PageLooks.h"
#include "PageWalk.h"

#include "frames/TDevMange.h"
#include "frames/TfmDev.h"
#include "platform/DialogGate.h"
#include "platform/ReplyWait.h"
#include "shell/mainwindow/TPageControl.h"
#include "support/HeadEndEmulator.h"
#include "support/qt/EventWait.h"
#include "support/qt/RunUntilClosed.h"
#include "widgets/LineChart.h"
#include "widgets/progress/TimedProgressDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace vek;
using namespace vek::test;

namespace {

// What a tab shows, by control; every tab by the tabs it lies on.
using TabLooks = std::map<QString, std::map<QString, QString>>;

// The buttons that read the unit: Get, Read, Refresh.
bool ReadsTheUnit(const QAbstractButton& button)
{
    static const QRegularExpression reads(QStringLiteral("get|read|refresh|refreash"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression writes(QStringLiteral("set|confirm|submit|modify|apply|save|send|write|update"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString says = button.objectName() + QLatin1Char(' ') + button.text();
    return says.contains(reads) && !says.contains(writes);
}

// A chart's captions and how many points each line holds; the rest of a
// widget as a walk reads it, with whether the operator may use it.
QString FullLookOf(QWidget* widget)
{
    QString look;
    if (auto* chart = qobject_cast<TChartView*>(widget)) {
        look = chart->title() + '|' + chart->leftAxis()->titleText() + '|' + chart->bottomAxis()->titleText();
        for (const ChartSeries* series : chart->series())
            look += '|' + series->name() + ':' + QString::number(series->count());
    } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        look = LookOf(widget);
        QStringList checks;
        const QAbstractItemModel* model = view->model();
        for (int r = 0; model && r < model->rowCount() && r < 500; ++r)
            if (const QVariant check = model->index(r, 0).data(Qt::CheckStateRole); check.isValid())
                checks << QString::number(check.toInt());
        if (!checks.isEmpty())
            look += " checks " + checks.join(',');
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
        // A track bar shows a value by where it stands within its range.
        look = QStringLiteral("%1 in %2..%3").arg(slider->value()).arg(slider->minimum()).arg(slider->maximum());
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        look = label->text();
        if (!label->styleSheet().isEmpty())
            look += " style " + label->styleSheet();
    } else {
        look = LookOf(widget);
    }
    if (!look.isEmpty() && !widget->isEnabled())
        look += " (disabled)";
    if (!look.isEmpty() && widget->isHidden())
        look += " (hidden)";
    return look;
}

std::string KindName(int kind)
{
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << std::setw(2) << std::setfill('0') << kind;
    return out.str();
}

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

std::vector<int> EmulatedKinds()
{
    std::set<int> kinds;
    for (const UnitProfile& p : EveryEmulatedUnit())
        if (p.kind != kSerialLineType)
            kinds.insert(p.kind);
    return {kinds.begin(), kinds.end()};
}

class FreshStartGuard : public MainWindowFixture, public ::testing::WithParamInterface<int> {
protected:
    int kind() const { return GetParam(); }

    // Selects the unit as the operator does; its status poll then keeps
    // still until the walk runs it.
    void select(DevNodeId node)
    {
        click(node);
        settle();
        // The status poll keeps still; the walk runs it on every tab, as it
        // runs for a unit the monitor sees online.
        if (TfmDev* frame = GetCurDevFrame(); frame && frame->Timer1)
            frame->Timer1->stop();
    }

    static void settle()
    {
        QApplication::processEvents();
        ProcessEventsUntil([] { return !ReplyWaitActive(); });
        QApplication::processEvents();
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
        settle();
    }

    // Every read button of the shown tab, as the operator presses Get.
    void pressReads()
    {
        QWidget* sheet = w->PageControl1->ActivePage();
        if (!sheet)
            return;
        std::vector<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton* button : sheet->findChildren<QAbstractButton*>())
            if (ReadsTheUnit(*button))
                buttons.emplace_back(button);
        for (const QPointer<QAbstractButton>& button : buttons)
            if (button && button->isVisible() && button->isEnabled()) {
                button->click();
                settle();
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
            settle();
            const QString where = sheet->Caption();
            onTab(where);
            walkTabsIn(*sheet, where, onTab);
        }
        if (w->PageControl1->PageCount() > 0)
            w->PageControl1->SetActivePage(w->PageControl1->Page(0));
        settle();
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
                settle();
                onTab(here);
                if (holder && row && holder->widget(i))
                    walkTabsIn(*holder->widget(i), here, onTab);
            }
            if (row && row->count() > 0) {
                row->setCurrentIndex(0);
                settle();
            }
        }
    }

    TabLooks looksOfEveryTab()
    {
        TabLooks looks;
        walkTabs([&](const QString& where) {
            runPolls();
            if (QWidget* sheet = w->PageControl1->ActivePage())
                looks[where] = LookOfPage(*sheet, FullLookOf);
        });
        return looks;
    }

    // (a): a fresh window, the silent unit opened first.
    TabLooks freshStart()
    {
        create();
        const DevNodeId point = w->Tree().addFreqPoint("fresh");
        const DevNodeId node = unitOn(silent_, kind(), point, true);
        if (!w->ItemOfNode(node))
            return {};
        select(node);
        ShortWaitScope::WaitForNone(true);
        TabLooks looks = looksOfEveryTab();
        ShortWaitScope::WaitForNone(false);
        return looks;
    }

    // (b): the working unit read on every tab, then the silent unit.
    TabLooks afterWorkingUnit(std::vector<std::string>& reachedWorking)
    {
        create();
        const DevNodeId point = w->Tree().addFreqPoint("after");
        HeadEndUnit working(EmulatedProfilesByKind().at(kind()));
        GetDevMange().Add(working.ip(), kind());
        const DevNodeId workingNode = unitOn(working.device(), kind(), point, true);
        const DevNodeId silentNode = unitOn(silent_, kind(), point, true);
        select(workingNode);
        walkTabs([&](const QString&) {
            pressReads();
            runPolls();
        });
        select(silentNode);
        ShortWaitScope::WaitForNone(true);
        const std::size_t before = working.device().receivedCount();
        TabLooks looks = looksOfEveryTab();
        ShortWaitScope::WaitForNone(false);
        const auto received = working.device().received();
        for (std::size_t i = before; i < received.size(); ++i)
            reachedWorking.push_back("[" + HexBytes(received[i].bytes) + "]");
        GetDevMange().Remove(working.ip(), kind());
        w.reset();  // no page asks the working unit once it is gone
        return looks;
    }

    FakeDevice silent_{"127.0.0.3"};
};

// Lines for what (b) shows that (a) does not, one a control.
std::vector<std::string> Differences(const TabLooks& fresh, const TabLooks& after)
{
    std::vector<std::string> lines;
    std::set<QString> tabs;
    for (const auto& [tab, looks] : fresh)
        tabs.insert(tab);
    for (const auto& [tab, looks] : after)
        tabs.insert(tab);
    static const std::map<QString, QString> none;
    for (const QString& tab : tabs) {
        const auto a = fresh.find(tab);
        const auto b = after.find(tab);
        if (a == fresh.end() || b == after.end()) {
            lines.push_back("\"" + tab.toStdString() + "\" shown only " + (a == fresh.end() ? "after" : "fresh"));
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
            lines.push_back("\"" + tab.toStdString() + "\" " + name.toStdString() + "=\"" +
                                is.left(80).toStdString() + "\" where a fresh start shows \"" +
                                was.left(80).toStdString() + "\"");
        }
    }
    return lines;
}

}  // namespace

TEST_P(FreshStartGuard, EveryTabShowsASilentUnitAsAFreshStartDoes)
{
    const ShortWaitScope shortWaits(kGuardWaitMs);
    const WalkAnswerer answers(WalkAnswerer::Decline);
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
    std::string sent;
    for (const std::string& request : reachedWorking)
        sent += " " + request;
    EXPECT_TRUE(reachedWorking.empty()) << KindName(kind())
                                        << ": the silent unit's page still asks the last unit:" << sent;
}

INSTANTIATE_TEST_SUITE_P(EveryEmulatedKind, FreshStartGuard, ::testing::ValuesIn(EmulatedKinds()),
                         [](const ::testing::TestParamInfo<int>& info) { return KindName(info.param); });
