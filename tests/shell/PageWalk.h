#pragma once
// What the walks over every page share: the one wait cut short, the emulated
// unit of each kind, and a datagram written out for a failure line.
//
//   const ShortWaitScope shortWaits(150);   // no request waits longer
//   std::map<int, UnitProfile> units = EmulatedProfilesByKind();
//   "[" + HexBytes(write) + "]"             // "47 85 08 01 ..."
#include "core/DeviceLink.h"
#include "frames/TMainPage.h"
#include "shell/mainwindow/TPageControl.h"
#include "platform/ReplyWait.h"
#include "support/FakeDevice.h"
#include "support/emulator/EveryUnit.h"
#include "support/qt/EventWait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QRegularExpression>
#include <QTabBar>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iomanip>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vek::test {

// The analog modulator talks over a serial line; headend-sim emulates it on a
// pseudo-terminal, outside the UDP units walked here.
inline constexpr int kSerialLineType = 10;

// Silent units time out at once; emulated ones answer well within this, and a
// lost request costs no more.
inline constexpr int kGuardWaitMs = 150;

// A request is a read when the page sent it while only reading, or when it
// carries nothing beyond a command head (a write carries its data).
inline constexpr std::size_t kLongestBareRead = 4;

// A row clicked as the operator clicks it: its branch opened, scrolled into
// view, a click on it (the tree takes the focus and the press). A view on a
// tab never shown has laid out no rows to click: its row is made current, as
// the click would.
inline void ClickTreeRow(QTreeWidget& tree, QTreeWidgetItem& item)
{
    for (QTreeWidgetItem* above = item.parent(); above; above = above->parent())
        above->setExpanded(true);
    tree.scrollToItem(&item);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualItemRect(&item).center());
    if (tree.currentItem() != &item) {
        tree.setCurrentItem(&item);
        emit tree.itemClicked(&item, 0);
    }
}

// While one lives, every request of the UI thread waits at most capMs (silent
// units time out at once; emulated ones answer well within it); the real
// wait is put back after.
class ShortWaitScope {
public:
    explicit ShortWaitScope(int capMs)
    {
        CapMs() = capMs;
        SetReplyWaitHook(&Wait);
    }
    ~ShortWaitScope()
    {
        LostKind().clear();
        NoneAnswered() = false;
        WaitNotWhen(nullptr);
        TakeWaits();
        InstallReplyWait();
    }
    ShortWaitScope(const ShortWaitScope&) = delete;
    ShortWaitScope& operator=(const ShortWaitScope&) = delete;

    // Requests beginning with kind (empty: none) are known to go unanswered:
    // their waits end at once instead of running out.
    static void WaitNotFor(const Bytes& kind) { LostKind() = kind; }
    // While set, no request is answered: every wait ends at once.
    static void WaitForNone(bool none) { NoneAnswered() = none; }
    // While set, a request it holds unanswered (by its head, up to four
    // bytes) ends its wait at once; empty: none known.
    static void WaitNotWhen(std::function<bool(const Bytes&)> unanswered)
    {
        std::lock_guard lock(WaitsMutex());
        Unanswered() = std::move(unanswered);
    }

    // A wait for a reply: the unit asked, the head of the request, whether
    // it ran to its end without the reply, and whether a poll asked (no
    // action of the operator's).
    struct Waited {
        std::string ip;
        Bytes head;
        bool timedOut = false;
        bool poll = false;
    };
    // The waits since the last call, oldest first.
    static std::vector<Waited> TakeWaits()
    {
        std::lock_guard lock(WaitsMutex());
        return std::exchange(Waits(), {});
    }

private:
    // Any thread that asks a unit may wait here.
    static std::mutex& WaitsMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<Waited>& Waits()
    {
        static std::vector<Waited> waits;
        return waits;
    }
    static int& CapMs()
    {
        static int ms = 0;
        return ms;
    }
    static Bytes& LostKind()
    {
        static Bytes kind;
        return kind;
    }
    static std::atomic<bool>& NoneAnswered()
    {
        static std::atomic<bool> none = false;
        return none;
    }
    static std::function<bool(const Bytes&)>& Unanswered()
    {
        static std::function<bool(const Bytes&)> unanswered;
        return unanswered;
    }
    static bool KnownUnanswered(const ReplyWait& wait)
    {
        std::lock_guard lock(WaitsMutex());
        return Unanswered() && wait.requestLen > 0 &&
               Unanswered()(Bytes(wait.request, wait.request + wait.requestLen));
    }
    static int Wait(const ReplyWait& wait)
    {
        const bool poll = PollTickRunning();
        const auto note = [&wait, poll](bool timedOut) {
            std::lock_guard lock(WaitsMutex());
            Waits().push_back(
                {wait.ip, Bytes(wait.request, wait.request + std::clamp(wait.requestLen, 0, 4)), timedOut, poll});
        };
        const Bytes& lost = LostKind();
        if (NoneAnswered() || KnownUnanswered(wait) ||
            (!lost.empty() && lost.size() <= static_cast<std::size_t>(wait.requestLen) &&
             std::equal(lost.begin(), lost.end(), wait.request))) {
            if (poll)
                note(false);  // a poll's request is told from a press's by its wait
            return 0;
        }
        const int ready = PollReadable(wait.handle, std::min(wait.timeoutMs, CapMs()));
        note(ready == 0);
        return ready;
    }
};

// Every poll timer under root stopped (a device frame's Timer1, a main
// page's status monitor): a guard that judges what a page shows or writes
// after the operator's actions leaves the status polls out. A tab shown or a
// press may start one again.
inline void StopPollTimers(QObject& root)
{
    for (QTimer* timer : root.findChildren<QTimer*>())
        if (timer->property(kPollTimerProperty).toBool())
            timer->stop();
}

// Settles the UI thread: posted work run, no wait for a unit left.
inline void SettleUnitWaits()
{
    QApplication::processEvents();
    ProcessEventsUntil([] { return !ReplyWaitActive(); });
    QApplication::processEvents();
}

// A kind as its two hex digits: "0x4A".
inline std::string KindName(int kind)
{
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << std::setw(2) << std::setfill('0') << kind;
    return out.str();
}

// Buttons whose names or captions say they send something to the unit.
inline bool SaysItWrites(const QAbstractButton& button)
{
    static const QRegularExpression writes(
        QStringLiteral("set|confirm|submit|modify|apply|save to unit|send|write|update|ok"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression reads(QStringLiteral("get|read|refresh|load|open|cancel|close|local"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString name = button.objectName() + QLatin1Char(' ') + button.text();
    return name.contains(writes) && !name.contains(reads);
}

inline QString Says(const QAbstractButton& button) { return button.objectName() + QLatin1Char(' ') + button.text(); }

// The buttons that read the unit: Get, Read, Refresh.
inline bool ReadsTheUnit(const QAbstractButton& button)
{
    static const QRegularExpression reads(QStringLiteral("get|read|refresh|refreash"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression writes(QStringLiteral("set|confirm|submit|modify|apply|save|send|write|update"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString says = Says(button);
    return says.contains(reads) && !says.contains(writes);
}

// The words a button's name and caption say: "btnTableAC AC Table" gives
// "btn Table AC AC Table", "btnSfn_add_out1 +" gives "btn Sfn add out1 +".
inline QString WordsOf(const QAbstractButton& button)
{
    static const QRegularExpression camel(QStringLiteral("([a-z0-9])([A-Z])"));
    return QString(button.objectName()).replace(camel, QStringLiteral("\\1 \\2")).replace(QLatin1Char('_'), QLatin1Char(' ')) +
           QLatin1Char(' ') + button.text();
}

// The buttons that open a view of what the page holds (a table, a pass
// list, a program's entries): push buttons that neither read nor write,
// nor change the page's lists, nor reach for files, tools or the unit's
// running state.
inline bool OpensAView(const QAbstractButton& button)
{
    if (button.isCheckable() || button.text().trimmed().isEmpty() || ReadsTheUnit(button) || SaysItWrites(button))
        return false;
    static const QRegularExpression acts(
        QStringLiteral("\\b(add|new|insert|del|remove|clear|default|reset|reboot|restart|factory|restore|open|load|"
                       "save|import|export|upgrade|file|browse|ping|start|stop|search|scan|editor|pars|log|close|"
                       "cancel|exit|help|about|move|copy|paste|select|up\\b|down\\b|ok\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return !WordsOf(button).contains(acts);
}

// Buttons that open an editor of something the unit holds, whose OK sends
// it (an AC Table, a row's Edit): pressed as writes, since the dialog's OK
// is. A tool that edits on its own ("SI Edit") is not one.
inline bool OpensAnEditorThatWrites(const QAbstractButton& button)
{
    static const QRegularExpression edits(QStringLiteral("^\\s*edit\\b|\\btable\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression reads(QStringLiteral("get|read|refresh|load|open|cancel|close|local"),
                                          QRegularExpression::CaseInsensitiveOption);
    return button.text().contains(edits) && !button.text().contains(reads);
}

// What a walk that presses every write presses.
inline bool PressedAsAWrite(const QAbstractButton& button)
{
    return SaysItWrites(button) || OpensAnEditorThatWrites(button);
}

// A tab bar of its own (an output's, a card's), not the bar of a tab widget
// or of the window's page control: its tabs change what the same controls
// show and send.
inline bool IsOwnTabBar(const QWidget& widget)
{
    return qobject_cast<const QTabBar*>(&widget) && !qobject_cast<const QTabWidget*>(widget.parentWidget()) &&
           !dynamic_cast<const TPageControl*>(widget.parentWidget());
}

// The buttons a walk pressed, each under the tabs of the tab bars of its
// window shown at the time: the same button under another output's tab acts
// on another output, and is pressed there again.
class PressedButtons {
public:
    // True the first time button is pressed under the tabs shown now.
    bool Insert(const QAbstractButton& button)
    {
        std::vector<int> tabs;
        for (const QTabBar* bar : button.window()->findChildren<QTabBar*>())
            if (IsOwnTabBar(*bar) && bar->isVisible())
                tabs.push_back(bar->currentIndex());
        return pressed_.emplace(&button, std::move(tabs)).second;
    }

private:
    std::set<std::pair<const QAbstractButton*, std::vector<int>>> pressed_;
};

// The tab rows in scope, not within another of them, each tab shown in turn
// and handed to visit with the sheet it is on, then the tab rows inside it.
// A tab bar of its own (outputs, cards) is turned last, each of its tabs
// handed to visit: it shows the same controls for another output.
template <class Settle, class Visit>
void EveryTabIn(QWidget& scope, TTabSheet& sheet, const Settle& settle, const Visit& visit)
{
    const auto nested = [&scope](const QWidget& row) {
        for (QWidget* up = row.parentWidget(); up && up != &scope; up = up->parentWidget())
            if (qobject_cast<QTabWidget*>(up))
                return true;
        return false;
    };
    std::vector<QPointer<QTabWidget>> outer;
    for (QTabWidget* tabs : scope.findChildren<QTabWidget*>())
        if (!nested(*tabs) && tabs->isVisible())
            outer.emplace_back(tabs);
    std::vector<QPointer<QTabBar>> bars;
    for (QTabBar* bar : scope.findChildren<QTabBar*>())
        if (IsOwnTabBar(*bar) && !nested(*bar) && bar->isVisible())
            bars.emplace_back(bar);
    for (const QPointer<QTabWidget>& tabs : outer)
        for (int i = 0; tabs && i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                continue;
            if (tabs->currentIndex() != i) {  // the tab shown was visited with its page
                tabs->setCurrentIndex(i);
                settle();
                visit(sheet);
            }
            if (QWidget* tab = tabs->widget(i))
                EveryTabIn(*tab, sheet, settle, visit);
        }
    for (const QPointer<QTabBar>& bar : bars)
        for (int i = 0; bar && i < bar->count(); ++i)
            if (bar->isTabVisible(i) && bar->isTabEnabled(i) && bar->currentIndex() != i) {
                bar->setCurrentIndex(i);
                settle();
                visit(sheet);
            }
}

// Every tab of the shown page, shown in turn as the operator opens them: its
// sheets, then the tabs inside each; visit gets the sheet each is on.
template <class Settle, class Visit>
void EveryTab(TPageControl& pages, const Settle& settle, const Visit& visit)
{
    for (int i = 0; i < pages.PageCount(); ++i) {
        TTabSheet* sheet = pages.Page(i);
        if (!sheet->TabVisible())
            continue;
        pages.SetActivePage(sheet);
        settle();
        visit(*sheet);
        EveryTabIn(*sheet, *sheet, settle, visit);
    }
}

// The kinds of the emulated units a walk reaches by address (not the
// serial-line unit), each once, in order.
inline std::vector<int> EmulatedUdpKinds()
{
    std::set<int> kinds;
    for (const UnitProfile& p : EveryEmulatedUnit())
        if (p.kind != kSerialLineType)
            kinds.insert(p.kind);
    return {kinds.begin(), kinds.end()};
}

// The first emulated unit of each device kind.
inline std::map<int, UnitProfile> EmulatedProfilesByKind(int variant = 0)
{
    std::map<int, UnitProfile> byKind;
    for (UnitProfile& p : EveryEmulatedUnit(variant))
        byKind.emplace(p.kind, std::move(p));
    return byKind;
}

// The main window's own page on a sheet. TMainPage has no meta-object of its
// own, so findChild<TMainPage*> would take any widget for one.
inline TMainPage* MainPageOn(const QWidget* sheet)
{
    if (!sheet)
        return nullptr;
    for (QWidget* child : sheet->findChildren<QWidget*>())
        if (auto* page = dynamic_cast<TMainPage*>(child))
            return page;
    return nullptr;
}

// What a sheet shows: its main-window page, else the frame it hosts.
inline QWidget* ShownPageOn(const QWidget* sheet)
{
    if (TMainPage* page = MainPageOn(sheet))
        return page;
    return sheet ? sheet->findChild<QWidget*>() : nullptr;
}

// count bytes from `from` as two-digit hex, " ..." where the datagram goes on.
inline std::string HexBytes(const Bytes& bytes, std::size_t from = 0, std::size_t count = 12)
{
    std::ostringstream out;
    out << std::hex << std::setfill('0');
    const std::size_t to = std::min(bytes.size(), from + count);
    for (std::size_t i = from; i < to; ++i)
        out << (i > from ? " " : "") << std::setw(2) << int(bytes[i]);
    if (to < bytes.size())
        out << " ...";
    return out.str();
}

}  // namespace vek::test
