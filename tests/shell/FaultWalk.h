#pragma once
// A walk over the page of one emulated unit, in a fresh window: the unit is
// read on every tab of its page (every Get, Read and Refresh pressed), then
// every write, route and table button of every tab is pressed with nothing
// changed (the first row of each list and tree selected). What each tab
// showed and every write are kept, to hold a walk over a faulty wire to one
// over a clean one.
#include "MainWindowFixture.h"
#include "PageLooks.h"
#include "PageWalk.h"
#include "WalkAnswerer.h"

#include "frames/TDevMange.h"
#include "frames/TfmDev.h"
#include "platform/CatalogText.h"
#include "platform/ReplyWait.h"
#include "shell/mainwindow/TPageControl.h"
#include "support/HeadEndEmulator.h"
#include "support/emulator/RequestKinds.h"

#include "support/qt/EventWait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <iomanip>
#include <map>
#include <optional>
#include <set>
#include <sstream>


// Named, so the unity build keeps these apart from the other guards' helpers.
namespace fault_walk {

using namespace vek;
using namespace vek::test;

inline constexpr std::chrono::milliseconds kTakenCap{5000};
// A held-back datagram comes well after the longest wait of the walk.
inline constexpr std::chrono::milliseconds kLate{kGuardWaitMs + 250};

using Looks = std::map<QString, QString>;

// The writes that send values read before (a Modify acts on a row the
// operator edited, a Reset is a command of its own), the buttons that route
// the selected program (a route writes the table it read back whole), and
// those that open a table, whose dialog, accepted, sends it.
inline bool SendsWhatWasRead(const QAbstractButton& button)
{
    static const QRegularExpression others(QStringLiteral("modif|reset"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression routes(QStringLiteral("^btn(Un)?Sel(ect)?(Ch[ab]Prg|Prg)?$"));
    return (SaysItWrites(button) && !Says(button).contains(others)) || routes.match(button.objectName()).hasMatch() ||
           OpensAView(button);
}

// The first row of every view on the tab chosen; in a tree the first row two
// levels down, or the deepest its first branch reaches (a program under its
// channel under its input).
inline void ChooseFirstRows(QWidget& sheet)
{
    for (QAbstractItemView* view : sheet.findChildren<QAbstractItemView*>()) {
        if (!view->isVisible() || !view->model() || qobject_cast<QHeaderView*>(view))
            continue;
        if (auto* tree = qobject_cast<QTreeWidget*>(view)) {
            QTreeWidgetItem* item = tree->topLevelItem(0);
            for (int level = 0; level < 2 && item && item->childCount() > 0; ++level)
                item = item->child(0);
            if (item)
                ClickTreeRow(*tree, *item);
            continue;
        }
        if (const QModelIndex first = view->model()->index(0, 0); first.isValid()) {
            view->setCurrentIndex(first);
            emit view->clicked(first);
        }
    }
    SettleUnitWaits();
}

// A row the view keeps but does not show (a grid's rows past its list).
inline bool RowHidden(const QAbstractItemView& view, int row, const QModelIndex& parent)
{
    if (const auto* table = qobject_cast<const QTableView*>(&view))
        return table->isRowHidden(row);
    if (const auto* tree = qobject_cast<const QTreeView*>(&view))
        return tree->isRowHidden(row, parent);
    if (const auto* list = qobject_cast<const QListView*>(&view))
        return list->isRowHidden(row);
    return false;
}

// What a widget shows; a list, table or tree one line a shown row: the texts
// of the rows above it, then its cells; a list box its choice, then its items.
inline QString RowsOrLook(QWidget* widget)
{
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // What it shows, then what it offers (an AC choice list: the table's
        // rows); one that shows no choice shows nothing read.
        QStringList rows{LookOf(widget)};
        if (rows.front().isEmpty() || rows.front() == QLatin1String("unknown"))
            return rows.front();
        for (int i = 0; i < combo->count() && rows.size() < 5000; ++i)
            rows << combo->itemText(i);
        return rows.join('\n');
    }
    auto* view = qobject_cast<QAbstractItemView*>(widget);
    if (!view || !view->model())
        return LookOf(widget);
    QStringList rows;
    const QAbstractItemModel& model = *view->model();
    std::vector<std::pair<QModelIndex, QString>> parents{{QModelIndex(), QString()}};
    while (!parents.empty() && rows.size() < 5000) {
        const auto [parent, above] = parents.back();
        parents.pop_back();
        for (int r = 0; r < model.rowCount(parent); ++r) {
            if (RowHidden(*view, r, parent))
                continue;
            QStringList cells;
            for (int c = 0; c < model.columnCount(parent); ++c)
                cells << model.index(r, c, parent).data().toString();
            rows << above + cells.join('|');
            if (const QModelIndex first = model.index(r, 0, parent); model.hasChildren(first))
                parents.emplace_back(first, above + first.data().toString() + " > ");
        }
    }
    return rows.join('\n');
}

// Where the walk stands: the sheet's caption, then the tab shown on each tab row.
inline QString Where(TTabSheet& sheet)
{
    QString where = sheet.Caption();
    for (const QTabBar* row : sheet.findChildren<QTabBar*>())
        if (row->isVisible() && row->currentIndex() >= 0)
            where += " / " + row->tabText(row->currentIndex());
    return where;
}

// While one lives, the poll timers of the window's pages do not tick: the
// status polls are not what is judged. A selection whose reads meet late
// datagrams would otherwise run into a tick that the clean wire's quicker
// one does not, and show a status the clean walk never asked for.
class PagePollsHeld : public QObject {
public:
    explicit PagePollsHeld(const QObject& pages) : pages_(pages) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Timer || !watched->property(kPollTimerProperty).toBool())
            return false;
        for (const QObject* at = watched; at; at = at->parent())
            if (at == &pages_)
                return true;
        return false;
    }

private:
    const QObject& pages_;
};

struct Walked {
    bool shown = false;
    std::map<QString, Looks> tabs;  // what each tab showed once read
    std::set<Bytes> sent;           // every datagram the unit received
    std::vector<std::pair<std::string, Bytes>> writes;  // each press's writes, by its button
};

class FaultWalkFixture : public MainWindowFixture, public ::testing::WithParamInterface<int> {
protected:
    FaultWalkFixture()
    {
        // The monitor walks the tree once, when the window shows, then rests.
        constexpr int kHourMs = 60 * 60 * 1000;
        env.MonitorPauses = {.unitPauseMs = 1, .passPauseMs = kHourMs, .retryWaitMs = kHourMs, .encoderPort = 1000};
    }

    int kind() const { return GetParam(); }

    void select(DevNodeId node)
    {
        click(node);
        SettleUnitWaits();
        if (TfmDev* frame = GetCurDevFrame(); frame && frame->Timer1)
            frame->Timer1->stop();  // the status poll is not what is judged
    }

    template <class Visit>
    void everyTab(const Visit& visit)
    {
        EveryTab(*w->PageControl1, SettleUnitWaits, visit);
        if (w->PageControl1->PageCount() > 0)
            w->PageControl1->SetActivePage(w->PageControl1->Page(0));
        SettleUnitWaits();
    }

    // Presses the buttons of the tab that chosen picks, each once in the walk.
    template <class Chosen, class Pressed>
    void press(QWidget& sheet, std::set<const QAbstractButton*>& done, const Chosen& chosen, const Pressed& pressed)
    {
        std::vector<QPointer<QPushButton>> buttons;
        for (QPushButton* button : sheet.findChildren<QPushButton*>())
            buttons.emplace_back(button);
        for (QPushButton* button : {w->BitBtn1, w->BitBtn2})
            buttons.emplace_back(button);  // the encoder pages' Confirm is the window's own
        for (const QPointer<QPushButton>& button : buttons)
            if (button && button->isVisible() && button->isEnabled() && chosen(*button) && done.insert(button).second)
                pressed(*button);
    }

    // The unit walked: the kind's emulated one.
    virtual UnitProfile profile() const { return EmulatedProfilesByKind().at(kind()); }

    // Each write pressed on every tab it shows on, not only on the first.
    bool writesOnEveryTab_ = false;

    // A fresh window, the unit of the kind read on every tab, then every
    // write and route pressed; over wire from the start (one that meets no
    // reply with a fault is a clean one).
    Walked walk(RequestJudge& wire)
    {
        Walked walked;
        create();
        w->show();
        SettleUnitWaits();
        HeadEndUnit unit(profile());
        unit.SetJudge(&wire);
        GetDevMange().Add(unit.ip(), kind());
        FakeDevice& device = unit.device();
        const DevNodeId node = unitOn(device, kind(), w->Tree().addFreqPoint("wire"), true);
        if (w->ItemOfNode(node)) {
            WalkAnswerer answers(WalkAnswerer::Agree);
            const PagePollsHeld held(*w->PageControl1);
            select(node);
            walked.shown = w->PageControl1->ActivePage() != nullptr;
            std::set<const QAbstractButton*> done;
            if (walked.shown) {
                everyTab([&](TTabSheet& sheet) {
                    press(sheet, done, ReadsTheUnit, [](QAbstractButton& button) {
                        QTest::mouseClick(&button, Qt::LeftButton);
                        SettleUnitWaits();
                    });
                    walked.tabs[Where(sheet)] = LookOfPage(sheet, RowsOrLook);
                });
                const std::set<const QAbstractButton*> read = done;
                everyTab([&](TTabSheet& sheet) {
                    ChooseFirstRows(sheet);
                    // A write shared by the tabs of a tab row (each output's)
                    // acts on the one shown: pressed on each when asked.
                    if (writesOnEveryTab_)
                        done = read;
                    press(sheet, done, SendsWhatWasRead, [&](QAbstractButton& button) {
                        device.waitUntilTaken(kTakenCap);
                        const std::size_t before = device.receivedCount();
                        QTest::mouseClick(&button, Qt::LeftButton);
                        SettleUnitWaits();
                        device.waitUntilTaken(kTakenCap);
                        const auto received = device.received();
                        for (std::size_t i = before; i < received.size(); ++i)
                            if (received[i].bytes.size() > kLongestBareRead)
                                walked.writes.emplace_back(button.objectName().toStdString(), received[i].bytes);
                    });
                });
            }
            device.waitUntilTaken(kTakenCap);
            for (const auto& received : device.received())
                walked.sent.insert(received.bytes);
        }
        GetDevMange().Remove(unit.ip(), kind());
        w.reset();  // no page asks the unit once it is gone
        unit.SetJudge(nullptr);
        return walked;
    }
};

// The rows of a list the faulty wire shows that the clean wire does not
// (or not as often), the first few; none when it shows only rows the clean
// wire shows (a list whose read of some part failed shows the rest), or
// where a row shows less: a node's name alone ("CH5") where the clean wire
// shows what its read adds ("CH5 Program Count1"). A control of one value
// is one row.
inline QStringList RowsNotShown(const QString& look, const QString& clean)
{
    QStringList unlike;
    if (look == clean)
        return unlike;
    std::map<QString, int> known;
    for (const QString& row : clean.split('\n'))
        ++known[row];
    const QStringList cleanRows = clean.split('\n');
    const auto unread = [&](const QString& row) {
        // "Network_id" of an empty tree where a read shows "network_id: 0x0001".
        return std::any_of(cleanRows.begin(), cleanRows.end(), [&](const QString& full) {
            return full.startsWith(row + QLatin1Char(' ')) || full.startsWith(row + QLatin1Char(':'), Qt::CaseInsensitive);
        });
    };
    for (const QString& row : look.split('\n'))
        if (--known[row] < 0 && !unread(row) && unlike.size() < 3)
            unlike << row.left(80);
    return unlike;
}

// What a tab shows over the faulty wire that the clean wire does not show
// there, one line a control (told once, with its first tab).
inline std::vector<std::string> Mixed(const Walked& clean, const Walked& faulty)
{
    std::vector<std::string> lines;
    std::set<QString> told;
    for (const auto& [where, looks] : faulty.tabs) {
        const auto cleanTab = clean.tabs.find(where);
        if (cleanTab == clean.tabs.end()) {
            lines.push_back("\"" + where.toStdString() + "\" shown only over the faulty wire");
            continue;
        }
        for (const auto& [control, look] : looks) {
            const auto was = cleanTab->second.find(control);
            const QString cleanLook = was == cleanTab->second.end() ? QString() : was->second;
            const QStringList rows = RowsNotShown(look, cleanLook);
            // "unknown", or a page's own line telling that a read failed.
            const bool toldUnread = look == QLatin1String("unknown") || look == CatalogText(MsgId::GettingFailure);
            if (rows.isEmpty() || toldUnread || !told.insert(control).second)
                continue;
            lines.push_back("\"" + where.toStdString() + "\" " + control.toStdString() + " shows \"" +
                            rows.join(QStringLiteral("\", \"")).toStdString() + "\" (of " +
                            std::to_string(look.count('\n') + 1) + " rows) where the clean wire shows \"" +
                            cleanLook.left(80).toStdString() + "\" (" +
                            std::to_string(cleanLook.isEmpty() ? 0 : cleanLook.count('\n') + 1) + " rows)");
        }
    }
    return lines;
}

// The writes over the faulty wire the clean walk never sent, one line each.
inline std::vector<std::string> Unlike(const Walked& clean, const Walked& faulty)
{
    std::vector<std::string> lines;
    for (const auto& [button, write] : faulty.writes) {
        if (clean.sent.count(write))
            continue;
        std::string line = button + " wrote [" + HexBytes(write) + "] (" + std::to_string(write.size()) + " bytes)";
        for (const auto& [cleanButton, cleanWrite] : clean.writes)
            if (cleanButton == button && KindOf(cleanWrite) == KindOf(write)) {
                const auto at = std::mismatch(write.begin(), write.end(), cleanWrite.begin(), cleanWrite.end());
                const auto from = static_cast<std::size_t>(at.first - write.begin());
                line += " where the clean wire wrote " + std::to_string(cleanWrite.size()) + " bytes, first unlike at " +
                        std::to_string(from) + ": " + HexBytes(write, from, 6) + " for " + HexBytes(cleanWrite, from, 6);
                break;
            }
        lines.push_back(line);
    }
    return lines;
}

inline std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

}  // namespace fault_walk
