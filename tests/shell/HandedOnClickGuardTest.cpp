// The handed-on click guard: a click kept during a poll's wait and handed on
// when the poll ends does what the same click does when made directly.
//
// For each device type with an emulated unit, a fresh window and unit each
// run: the unit selected, then every read and write button of its page that
// the other walks press, clicked through the window as the operator clicks
// it; once directly, once while a poll waits. Per click: the datagrams the
// unit received, the boxes and dialogs shown (with what the operator typed
// into each dialog while it read its unit) and what the page shows afterwards
// must be the same. The main menu's and the toolbar's entries are walked
// likewise, the menu changed (an entry above the clicked one hidden) between
// the click and its hand-on.
//
// The poll fell due during another wait and runs once that is over, as a
// held-back poll does: its end hands the click on from the deferred work.
#include "MainWindowFixture.h"
#include "PageWalk.h"
#include "WalkAnswerer.h"

#include "core/DeviceLink.h"
#include "frames/TDevMange.h"
#include "frames/TfmDev.h"
#include "platform/ReplyWait.h"
#include "platform/WindowSystemEvent.h"
#include "shell/mainwindow/TPageControl.h"
#include "support/HeadEndEmulator.h"
#include "support/emulator/EveryUnit.h"
#include "support/qt/EventWait.h"
#include "support/qt/RunUntilClosed.h"
#include "widgets/progress/TimedProgressDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTreeWidget>
#include <QDialog>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <iomanip>
#include <map>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <sstream>

using namespace vek;
using namespace vek::test;

namespace {
namespace handed_on {

// Emulated units answer well within this even on a loaded machine.
constexpr int kGuardReplyMs = 1000;
// The length of the poll's wait (it takes no real time).
constexpr int kPollWaitMs = 300;
// The random sequences' typing interval, and a pause longer than it; a
// press held longer than a spin box takes to step from one end to the other.
constexpr int kGuardTypingIntervalMs = 150;
constexpr int kGuardPauseMs = 300;
constexpr int kGuardHoldMs = 1800;
// A walk whose clicks differ is walked again before it counts: a reply
// later than its wait on a loaded machine changes a walk by itself.
constexpr int kAttempts = 2;

std::string TypeName(int type)
{
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << std::setw(2) << std::setfill('0') << type;
    return out.str();
}

UnitProfile ProfileOf(int type)
{
    for (UnitProfile& p : EveryEmulatedUnit())
        if (p.kind == type)
            return std::move(p);
    throw std::logic_error("no emulated unit of type " + TypeName(type));
}

// The buttons the walks press: those that read, and those that write.
bool Walked(const QAbstractButton& button)
{
    if (qobject_cast<const QRadioButton*>(&button) || qobject_cast<const QCheckBox*>(&button))
        return false;
    static const QRegularExpression words(
        QStringLiteral("get|read|refresh|pars|query|set|confirm|submit|modify|apply|save to unit|send|write|update"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression others(QStringLiteral("cancel|close|local|load|open"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString name = button.objectName() + QLatin1Char(' ') + button.text();
    return name.contains(words) && !name.contains(others);
}

// The operator clicks the widget (at its middle, or at a point of it)
// through its window, as the window system delivers a click.
// Under a real X server the operator's input goes through the server and its
// window manager (XTest, made by xdotool): which window is active and has the
// keyboard is theirs to say. Elsewhere it goes through Qt's window-system
// interface.
bool UnderRealWindowSystem() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Counts the key and button releases and the wheel turns the window system
// hands to a window, and the window manager's close requests (whose keys it
// keeps for itself).
class ReleaseCounter : public QObject {
public:
    ReleaseCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~ReleaseCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->spontaneous() && watched->isWindowType() &&
            (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease ||
             event->type() == QEvent::Wheel))
            ++count;
        if (event->spontaneous() && watched->isWidgetType() && event->type() == QEvent::Close)
            ++count;
        return false;
    }
    int count = 0;
};

// Input made through the X server during a wait whose releases had not come
// when the wait went on: on a loaded machine they may come after it, and
// then the wait kept nothing of it.
int inputsLateForTheirWait = 0;

// Sends input through the X server, then lets the event loop turn until Qt
// has the releases it makes (a wait keeps them, a window takes them). Made
// during a wait, the wait lasts as long as they take, however loaded the
// machine: what the wait is to keep arrives in it, or is counted late.
void ThroughXServer(const QStringList& args, int releases)
{
    const ReleaseCounter counter;
    QProcess xdotool;
    xdotool.start("xdotool", args);
    if (!xdotool.waitForFinished(5000))
        xdotool.kill();
    const bool duringAWait = ReplyWaitActive();
    const bool came = ProcessEventsUntil([&] { return counter.count >= releases; }, duringAWait ? 15000 : 3000);
    if (!came && duringAWait)
        ++inputsLateForTheirWait;
}

void ClickThroughWindow(QWidget& widget, std::optional<QPoint> at = std::nullopt, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget* top = widget.window();
    if (!top->windowHandle())
        return;
    const QPoint point = at.value_or(widget.rect().center());
    if (UnderRealWindowSystem()) {
        const QPoint global = widget.mapToGlobal(point);
        ThroughXServer({"mousemove", QString::number(global.x()), QString::number(global.y()), "click",
                        button == Qt::RightButton ? "3" : "1"},
                       1);
        return;
    }
    QTest::mouseClick(top->windowHandle(), button, {}, widget.mapTo(top, point));
}

// The operator double-clicks the widget (at its middle, or at a point of it)
// through its window.
void DoubleClickThroughWindow(QWidget& widget, std::optional<QPoint> at = std::nullopt)
{
    QWidget* top = widget.window();
    if (!top->windowHandle())
        return;
    const QPoint point = at.value_or(widget.rect().center());
    if (UnderRealWindowSystem()) {
        const QPoint global = widget.mapToGlobal(point);
        ThroughXServer({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "--repeat",
                        "2", "--delay", "40", "1"},
                       2);
        return;
    }
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, widget.mapTo(top, point));
}

// The operator drags with the left button across the widget, from one point
// of it to another.
void DragThroughWindow(QWidget& widget, QPoint from, QPoint to)
{
    QWidget* top = widget.window();
    if (!top->windowHandle())
        return;
    if (UnderRealWindowSystem()) {
        const QPoint a = widget.mapToGlobal(from);
        const QPoint b = widget.mapToGlobal(to);
        ThroughXServer({"mousemove", QString::number(a.x()), QString::number(a.y()), "mousedown", "1", "mousemove",
                        QString::number((a.x() + b.x()) / 2), QString::number(b.y()), "mousemove",
                        QString::number(b.x()), QString::number(b.y()), "mouseup", "1"},
                       1);
        return;
    }
    QWindow* window = top->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, widget.mapTo(top, from));
    QTest::mouseMove(window, widget.mapTo(top, (from + to) / 2));
    QTest::mouseMove(window, widget.mapTo(top, to));
    QTest::mouseRelease(window, Qt::LeftButton, {}, widget.mapTo(top, to));
}

// The operator turns the wheel one notch (up when up) over the widget (its
// middle, or a point of it), the pointer resting there.
void WheelThroughWindow(QWidget& widget, bool up, std::optional<QPoint> point = std::nullopt)
{
    QWidget* top = widget.window();
    if (!top->windowHandle())
        return;
    const QPoint at = widget.mapTo(top, point.value_or(widget.rect().center()));
    const QPoint global = top->mapToGlobal(at);
    if (UnderRealWindowSystem()) {
        ThroughXServer({"mousemove", QString::number(global.x()), QString::number(global.y()), "click",
                        up ? "4" : "5"},
                       1);
        return;
    }
    QTest::mouseMove(top->windowHandle(), at);
    QWheelEvent turn(at, global, QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    SendAsFromWindowSystem(top->windowHandle(), &turn);
}

// The operator pauses: the event loop runs meanwhile (during a wait, the
// wait keeps what arrives).
void PauseFor(int ms)
{
    ProcessEventsUntil([] { return false; }, ms);
}

// The operator holds the left button down on the widget at a point of it
// for ms, then lets go.
void HoldThroughWindow(QWidget& widget, QPoint at, int ms)
{
    QWidget* top = widget.window();
    if (!top->windowHandle())
        return;
    if (UnderRealWindowSystem()) {
        const QPoint global = widget.mapToGlobal(at);
        ThroughXServer({"mousemove", QString::number(global.x()), QString::number(global.y()), "mousedown", "1"}, 0);
        PauseFor(ms);
        ThroughXServer({"mouseup", "1"}, 1);
        return;
    }
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, widget.mapTo(top, at));
    PauseFor(ms);
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, widget.mapTo(top, at));
}

// The unit's own port, which each run's unit gets anew, as a word.
std::string WithoutPort(std::string text, std::uint16_t port)
{
    const std::string number = std::to_string(port);
    for (std::size_t at = text.find(number); at != std::string::npos; at = text.find(number, at))
        text.replace(at, number.size(), "<port>");
    return text;
}

// What a click opened: every box's text, every dialog with what its edits
// held after the operator clicked into the first and typed while it read
// its unit. Boxes are answered yes or OK, dialogs cancelled once read,
// progress dialogs run until their job closes them, file dialogs cancelled.
class WatchingAnswerer : public WalkAnswerer {
public:
    WatchingAnswerer() : WalkAnswerer(WalkAnswerer::Agree) {}

    QMessageBox::StandardButton answerMessage(const MessageRequest& request) override
    {
        shown.push_back("box \"" + request.text.toStdString() + "\"");
        return WalkAnswerer::answerMessage(request);
    }
    int answerModal(QDialog& dialog) override
    {
        if (qobject_cast<TimedProgressDialog*>(&dialog)) {
            const int result = WalkAnswerer::answerModal(dialog);
            shown.push_back("progress " + std::to_string(result));
            return result;
        }
        std::string line = "dialog " + dialog.objectName().toStdString();
        const QList<QLineEdit*> edits = dialog.findChildren<QLineEdit*>();
        QLineEdit* first = nullptr;
        for (QLineEdit* edit : edits)
            if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly()) {
                first = edit;
                break;
            }
        if (first) {
            // The dialog reads its unit (a wait of its own); the operator
            // clicks into its first edit and types meanwhile, once: a loaded
            // machine fits more of the dialog's waits into the pause.
            {
                WaitTimeScope typing([first, typed = false](int) mutable {
                    if (std::exchange(typed, true))
                        return;
                    ClickThroughWindow(*first, QPoint(first->width() - 2, first->height() / 2));
                    QTest::keyClick(first->window()->windowHandle(), Qt::Key_End);
                    QTest::keyClick(first->window()->windowHandle(), Qt::Key_1);
                });
                PauseOnUiThread(kPollWaitMs);
            }
            // The typing was kept by the pause: it reaches the dialog one
            // event a turn, however slowly a loaded machine turns.
            ProcessEventsUntil([] { return !KeptInputWaits(); });
            QApplication::processEvents();
            for (const QLineEdit* edit : edits)
                line += " \"" + edit->text().toStdString() + "\"";
        }
        shown.push_back(line);
        return QDialog::Rejected;
    }
    QString answerFile(const FileDialogRequest& request) override
    {
        shown.push_back("file " + request.title.toStdString());
        return {};
    }

    std::vector<std::string> shown;
};

// What a page shows: the texts of its edits, combo boxes and labels, the
// check marks of its switches and the items of its views.
std::map<std::string, std::string> ShownOn(const QWidget& page)
{
    std::map<std::string, std::string> shown;
    std::map<std::string, int> seen;
    const auto key = [&](const QObject& o) {
        const std::string name = std::string(o.metaObject()->className()) + " " + o.objectName().toStdString();
        return name + "#" + std::to_string(seen[name]++);
    };
    for (const QWidget* child : page.findChildren<QWidget*>()) {
        if (child->window() != page.window())
            continue;
        if (const auto* edit = qobject_cast<const QLineEdit*>(child)) {
            shown[key(*edit)] = edit->text().toStdString();
        } else if (const auto* combo = qobject_cast<const QComboBox*>(child)) {
            shown[key(*combo)] = combo->currentText().toStdString();
        } else if (const auto* label = qobject_cast<const QLabel*>(child)) {
            shown[key(*label)] = label->text().toStdString();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(child)) {
            if (button->isCheckable())
                shown[key(*button)] = button->isChecked() ? "checked" : "clear";
        } else if (const auto* view = qobject_cast<const QAbstractItemView*>(child)) {
            if (qobject_cast<const QHeaderView*>(view) || !view->model())
                continue;
            const std::string at = key(*view);
            const QAbstractItemModel& model = *view->model();
            std::function<void(const QModelIndex&, const std::string&)> add = [&](const QModelIndex& parent,
                                                                                  const std::string& place) {
                for (int r = 0; r < model.rowCount(parent); ++r)
                    for (int c = 0; c < model.columnCount(parent); ++c) {
                        const QModelIndex index = model.index(r, c, parent);
                        const std::string here = place + "/" + std::to_string(r) + ":" + std::to_string(c);
                        shown[here] = index.data(Qt::DisplayRole).toString().toStdString();
                        if (const QVariant check = index.data(Qt::CheckStateRole); check.isValid())
                            shown[here] += " check " + std::to_string(check.toInt());
                        if (c == 0)
                            add(index, here);
                    }
            };
            add({}, at);
        }
    }
    return shown;
}

// One click and what came of it.
struct Click {
    std::string control;
    std::vector<Bytes> sent;
    std::vector<std::string> shown;  // boxes and dialogs
    std::vector<std::string> triggered;  // menu and toolbar entries
    std::map<std::string, std::string> page;
};

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

template <class T>
std::string Listed(const std::vector<T>& items, const std::function<std::string(const T&)>& show)
{
    std::string text = "{";
    for (const T& item : items)
        text += (text.size() > 1 ? ", " : "") + show(item);
    return text + "}";
}

// How the kept clicks differ from the direct ones, one line a difference.
std::vector<std::string> Differences(const std::vector<Click>& direct, const std::vector<Click>& kept,
                                     const std::string& where)
{
    std::vector<std::string> lines;
    if (direct.size() != kept.size())
        lines.push_back(where + ": " + std::to_string(direct.size()) + " clicks made directly, " +
                        std::to_string(kept.size()) + " kept");
    const auto hex = std::function<std::string(const Bytes&)>([](const Bytes& b) { return "[" + HexBytes(b) + "]"; });
    const auto text = std::function<std::string(const std::string&)>([](const std::string& s) { return s; });
    for (std::size_t i = 0; i < std::min(direct.size(), kept.size()); ++i) {
        const Click& d = direct[i];
        const Click& k = kept[i];
        const std::string head = where + ", " + d.control + ": ";
        if (d.sent != k.sent)
            lines.push_back(head + "sent " + Listed(d.sent, hex) + " directly, " + Listed(k.sent, hex) + " kept");
        if (d.shown != k.shown)
            lines.push_back(head + "showed " + Listed(d.shown, text) + " directly, " + Listed(k.shown, text) +
                            " kept");
        if (d.triggered != k.triggered)
            lines.push_back(head + "ran " + Listed(d.triggered, text) + " directly, " + Listed(k.triggered, text) +
                            " kept");
        for (const auto& [place, was] : d.page) {
            const auto now = k.page.find(place);
            const std::string keptShows = now == k.page.end() ? "(nothing)" : now->second;
            if (keptShows != was)
                lines.push_back(head + place + " shows \"" + was + "\" directly, \"" + keptShows + "\" kept");
        }
    }
    return lines;
}

class HandedOnClickGuard : public MainWindowFixture {
protected:
    HandedOnClickGuard()
    {
        // The monitor rests at the tree's first node, a frequency point: its
        // probes and alarm queries, which come when its thread gets to them,
        // are no part of what a click sends.
        constexpr int kHourMs = 60 * 60 * 1000;
        env.MonitorPauses = {.unitPauseMs = kHourMs, .passPauseMs = kHourMs, .retryWaitMs = kHourMs, .encoderPort = 1000};
    }

    // The operator clicks while a poll waits, and change() (nothing, or the
    // poll's refresh changing the menus) runs before the poll ends and hands
    // the click on. The poll fell due during another wait and runs once that
    // is over.
    static void ClickDuringAPoll(const std::function<void()>& click, const std::function<void()>& change)
    {
        bool polled = false;
        {
            WaitTimeScope otherWait([&](int) {
                RunAfterReplyWait([&] {
                    const PollTickScope poll;
                    {
                        WaitTimeScope pollWait([&](int) { click(); });
                        PauseOnUiThread(kPollWaitMs);
                    }
                    change();
                    polled = true;
                });
            });
            PauseOnUiThread(kPollWaitMs);
        }
        ProcessEventsUntil([&] { return polled; });
        // The kept input goes on one event a turn.
        ProcessEventsUntil([] { return !KeptInputWaits(); });
    }

    // The click, made directly or kept; change() comes after it either way.
    static void ClickAs(bool kept, const std::function<void()>& click, const std::function<void()>& change = [] {})
    {
        if (kept) {
            ClickDuringAPoll(click, change);
        } else {
            click();
            change();
        }
        QApplication::processEvents();
    }

    // The datagrams a unit received from the index from on, once every
    // datagram sent is taken.
    static std::vector<Bytes> SentSince(FakeDevice& unit, std::size_t from)
    {
        do
            unit.waitUntilTaken(std::chrono::milliseconds(5000));
        while (unit.waitForRequests(unit.receivedCount() + 1, std::chrono::milliseconds(10)));
        std::vector<Bytes> sent;
        const auto received = unit.received();
        for (std::size_t i = from; i < received.size(); ++i)
            sent.push_back(received[i].bytes);
        return sent;
    }

    // A fresh window with a fresh unit of type shown, its poll stopped; the
    // shown page, or nullptr.
    QWidget* ShowUnit(HeadEndUnit& unit, int type)
    {
        create();
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        const DevNodeId point = w->Tree().addFreqPoint("guard");
        GetDevMange().Add(unit.ip(), type);
        const DevNodeId node = unitOn(unit.device(), type, point, true);
        if (!w->ItemOfNode(node))
            return nullptr;
        click(node);
        QApplication::processEvents();
        if (TfmDev* frame = GetCurDevFrame()) {
            if (frame->Timer1)
                frame->Timer1->stop();
            return frame;
        }
        return ShownPageOn(w->PageControl1->ActivePage());
    }

    // Brings the control into view as the operator does: its tab picked, its
    // scroll area scrolled to it.
    static void Reveal(QWidget& control)
    {
        for (QWidget* at = &control; at; at = at->parentWidget()) {
            QWidget* parent = at->parentWidget();
            if (auto* stack = qobject_cast<QStackedWidget*>(parent); stack && stack->indexOf(at) >= 0) {
                if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                    tabs->setCurrentWidget(at);
                else
                    stack->setCurrentWidget(at);
            }
        }
        QApplication::processEvents();
        for (QWidget* at = control.parentWidget(); at; at = at->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(at))
                scroll->ensureWidgetVisible(&control);
        QApplication::processEvents();
    }

    // Every button of the type's page the walks press, clicked as kept says.
    std::vector<Click> WalkPage(int type, bool kept, bool* shown)
    {
        HeadEndUnit unit(ProfileOf(type), "127.0.0.71");
        std::vector<Click> clicks;
        {
            WatchingAnswerer answers;
            QWidget* page = ShowUnit(unit, type);
            *shown = page != nullptr;
            if (page) {
                std::vector<QPointer<QAbstractButton>> buttons;
                for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
                    if (Walked(*button))
                        buttons.emplace_back(button);
                if (!w->BitBtn1->isHidden())
                    buttons.emplace_back(w->BitBtn1);  // the window's own Refresh and Confirm for its pages
                if (!w->BitBtn2->isHidden())
                    buttons.emplace_back(w->BitBtn2);
                std::map<std::string, int> seen;
                for (const QPointer<QAbstractButton>& button : buttons) {
                    if (!button)
                        continue;
                    const std::string name = button->objectName().toStdString();
                    Click made{name + "#" + std::to_string(seen[name]++), {}, {}, {}, {}};
                    if (button->isEnabled())
                        Reveal(*button);
                    if (!button->isEnabled() || !button->isVisible()) {
                        made.control += " (not to be clicked)";
                        clicks.push_back(std::move(made));
                        continue;
                    }
                    const std::size_t before = unit.device().receivedCount();
                    answers.shown.clear();
                    ClickAs(kept, [&] { ClickThroughWindow(*button); });
                    made.sent = SentSince(unit.device(), before);
                    for (const std::string& line : answers.shown)
                        made.shown.push_back(WithoutPort(line, unit.port()));
                    for (const auto& [place, text] : ShownOn(*page))
                        made.page[place] = WithoutPort(text, unit.port());
                    clicks.push_back(std::move(made));
                }
            }
        }
        GetDevMange().Remove(unit.ip(), type);
        w.reset();
        return clicks;
    }
};

class HandedOnPageClickGuard : public HandedOnClickGuard, public ::testing::WithParamInterface<int> {};

TEST_P(HandedOnPageClickGuard, AKeptClickOnAPageDoesWhatADirectOneDoes)
{
    const ShortWaitScope shortWaits(kGuardReplyMs);
    std::vector<std::string> caught;
    bool shown = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::vector<Click> direct = WalkPage(GetParam(), false, &shown);
        if (!shown)
            GTEST_SKIP() << "no page of its own, or not shown in the tree";
        const std::vector<Click> kept = WalkPage(GetParam(), true, &shown);
        caught = Differences(direct, kept, "type " + TypeName(GetParam()));
        if (caught.empty())
            break;
    }
    EXPECT_TRUE(caught.empty()) << "clicks handed on after a poll that did not do what a direct click does:"
                                << Lines(caught);
}

std::string NameOfType(const ::testing::TestParamInfo<int>& info)
{
    std::ostringstream out;
    out << "Type" << std::hex << std::uppercase << std::setw(2) << std::setfill('0') << info.param;
    return out.str();
}

INSTANTIATE_TEST_SUITE_P(EveryEmulatedType, HandedOnPageClickGuard, ::testing::ValuesIn(EmulatedUdpKinds()),
                         NameOfType);

// --- the main menu and the toolbar ---------------------------------------------

// Entries that end the session or empty the tree: what follows them would
// walk nothing.
bool Ends(const QAction& entry)
{
    static const std::set<QString> ending = {"N6", "SpeedButton5", "N14", "mnuDeleteEquipment", "SpeedButton2",
                                             "pmiDelete"};
    return ending.count(entry.objectName()) > 0;
}

// The visible entry nearest above (or left of) entry among entries; null
// when none.
QAction* VisibleBefore(const QList<QAction*>& entries, const QAction* entry)
{
    QAction* before = nullptr;
    for (QAction* at : entries) {
        if (at == entry)
            return before;
        if (at->isVisible() && !at->isSeparator())
            before = at;
    }
    return nullptr;
}

class HandedOnMenuClickGuard : public HandedOnClickGuard {
protected:
    // Every entry of the main menu and the toolbar, with a unit of type
    // shown, clicked as kept says; the entry above or left of the clicked one
    // is hidden between the click and its hand-on, and shown again after.
    std::vector<Click> WalkMenus(int type, bool kept)
    {
        HeadEndUnit unit(ProfileOf(type), "127.0.0.72");
        std::vector<Click> clicks;
        {
            WatchingAnswerer answers;
            ShowUnit(unit, type);
            std::vector<std::string> triggered;
            for (QAction* entry : w->findChildren<QAction*>())
                QObject::connect(entry, &QAction::triggered, w.get(),
                                 [&triggered, entry] { triggered.push_back(entry->objectName().toStdString()); });
            const auto clickEach = [&](const std::string& where, const QList<QAction*>& entries,
                                       const std::function<void()>& open, const std::function<void(QAction*)>& press) {
                for (const QPointer<QAction>& entry : std::vector<QPointer<QAction>>(entries.begin(), entries.end())) {
                    if (!entry || entry->isSeparator() || entry->menu() || !entry->isVisible() || Ends(*entry))
                        continue;
                    Click made{where + " " + entry->objectName().toStdString(), {}, {}, {}, {}};
                    if (!entry->isEnabled()) {
                        made.control += " (disabled)";
                        clicks.push_back(std::move(made));
                        continue;
                    }
                    const std::size_t before = unit.device().receivedCount();
                    answers.shown.clear();
                    triggered.clear();
                    open();
                    QPointer<QAction> hidden = VisibleBefore(entries, entry);
                    ClickAs(
                        kept, [&] { press(entry); },
                        [&] {
                            if (hidden)
                                hidden->setVisible(false);
                            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                        });
                    if (hidden)
                        hidden->setVisible(true);
                    while (QWidget* popup = QApplication::activePopupWidget())
                        popup->close();
                    QApplication::processEvents();
                    made.sent = SentSince(unit.device(), before);
                    for (const std::string& line : answers.shown)
                        made.shown.push_back(WithoutPort(line, unit.port()));
                    made.triggered = triggered;
                    clicks.push_back(std::move(made));
                    if (!w || !w->isVisible())
                        return;
                }
            };
            for (QAction* title : w->menuBar()->actions()) {
                QMenu* menu = title->menu();
                if (!menu || !title->isVisible())
                    continue;
                clickEach(
                    menu->objectName().toStdString(), menu->actions(),
                    [&] {
                        const QRect at = w->menuBar()->actionGeometry(title);
                        ClickThroughWindow(*w->menuBar(), at.center());
                        QApplication::processEvents();
                        if (!menu->isVisible())
                            menu->popup(w->menuBar()->mapToGlobal(at.bottomLeft()));
                        QApplication::processEvents();
                    },
                    [menu](QAction* entry) {
                        if (menu->windowHandle())
                            QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {},
                                              menu->actionGeometry(entry).center());
                    });
            }
            QToolBar* toolbar = w->ToolBar1;
            clickEach(
                "toolbar", toolbar->actions(), [] {},
                [toolbar](QAction* entry) {
                    if (QWidget* button = toolbar->widgetForAction(entry))
                        ClickThroughWindow(*button);
                });
        }
        GetDevMange().Remove(unit.ip(), type);
        w.reset();
        return clicks;
    }
};

// With a multiplexer shown (whose File menu has "Read Data" and "Save
// Data") and with an encoder.
TEST_F(HandedOnMenuClickGuard, AKeptClickOnAMenuEntryDoesWhatADirectOneDoes)
{
    const ShortWaitScope shortWaits(kGuardReplyMs);
    std::vector<std::string> caught;
    for (int type : {2, 1}) {
        std::vector<std::string> lines;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            const std::vector<Click> direct = WalkMenus(type, false);
            const std::vector<Click> kept = WalkMenus(type, true);
            EXPECT_GT(direct.size(), 10u) << "the menus' entries were found";
            lines = Differences(direct, kept, "type " + TypeName(type));
            if (lines.empty())
                break;
        }
        caught.insert(caught.end(), lines.begin(), lines.end());
    }
    EXPECT_TRUE(caught.empty()) << "menu clicks handed on after a poll that did not do what a direct click does:"
                                << Lines(caught);
}


// --- mixed sequences ---------------------------------------------------------

// A click that opens a dialog, a menu's entry, a long refresh or a wait,
// followed by clicks and keys: made during a poll's wait (those that follow
// a step that waits, during its own wait), then handed on, they do what the
// same input does when made directly once each step ended.

constexpr int kMixedType = 0xE7;
const Bytes kMixedAsk = B({0x47, 0x4A, 0x31});  // no unit answers it

// A page with a list, a level, a name, a Read (one request), a Refresh
// (three), an Open that opens a dialog (a name and OK, which Enter presses)
// and a menu; and a status poll, ticked by the test.
class MixedPage : public ProbeFrame {
public:
    explicit MixedPage(QWidget* owner) : ProbeFrame(owner, kMixedType)
    {
        lstRows = Named(new QTreeWidget(this), "lstRows");
        lstRows->setHeaderHidden(true);
        for (const char* row : {"a", "b", "c", "d", "e"})
            new QTreeWidgetItem(lstRows, QStringList{row});
        lstRows->setCurrentItem(lstRows->topLevelItem(0));
        spnLevel = Named(new QSpinBox(this), "spnLevel");
        spnLevel->setRange(0, 9);
        spnLevel->setValue(5);
        edtName = Named(new QLineEdit(this), "edtName");
        edtNote = Named(new QLineEdit(this), "edtNote");
        btnRead = Named(new QPushButton("Read", this), "btnRead");
        btnRefresh = Named(new QPushButton("Refresh", this), "btnRefresh");
        btnOpen = Named(new QPushButton("Open", this), "btnOpen");
        auto* layout = new QVBoxLayout(this);
        for (QWidget* control : std::initializer_list<QWidget*>{lstRows, spnLevel, edtName, edtNote, btnRead, btnRefresh, btnOpen})
            layout->addWidget(control);
        QObject::connect(btnRead, &QPushButton::clicked, [this] { Ask(1); });
        QObject::connect(btnRefresh, &QPushButton::clicked, [this] { Ask(3); });
        QObject::connect(btnOpen, &QPushButton::clicked, [this] { OpenDialog(); });
        mnuPage = new QMenu(this);
        QObject::connect(mnuPage->addAction("Mark"), &QAction::triggered, [this] { ++marks; });
        tmrStatus = new QTimer(this);
        tmrStatus->setInterval(3600 * 1000);
        ConnectPollTimer(tmrStatus, this, [this] { Ask(1, false); });
    }
    void Tick() { TickTimer(tmrStatus); }
    // The open dialog's own poll.
    void TickDialog()
    {
        if (tmrDialog)
            TickTimer(tmrDialog);
    }
    // What the page shows and did.
    std::string Shown() const
    {
        const QWidget* focus = QApplication::focusWidget();
        return "row " + (lstRows->currentItem() ? lstRows->currentItem()->text(0).toStdString() : "-") +
               ", level " + std::to_string(spnLevel->value()) + ", name \"" + edtName->text().toStdString() +
               "\", note \"" + edtNote->text().toStdString() + "\", dialog \"" + dialogName + "\" " + dialogKind +
               " " + std::to_string(dialogResult) + (listLeftOpen ? " (its list left open)" : "") + ", marks " +
               std::to_string(marks) + ", asked " + std::to_string(asked) + ", focus " +
               (focus ? focus->objectName().toStdString() : "-") + ", window " +
               (window()->isVisible() ? "open" : "closed") + ", scrolled " + Scrolled() + "pop-up " +
               (QApplication::activePopupWidget() ? "open" : "none") + ", windows" + OpenWindows() +
               (cboKind ? ", kind " + cboKind->currentText().toStdString() : "");
    }

    QTreeWidget* lstRows;
    QSpinBox* spnLevel;
    QLineEdit* edtName;
    QLineEdit* edtNote;
    QPushButton* btnRead;
    QPushButton* btnRefresh;
    QPushButton* btnOpen;
    QMenu* mnuPage;
    QTimer* tmrStatus;
    int marks = 0;
    int asked = 0;
    std::string dialogName;
    std::string dialogKind = "-";
    int dialogResult = -1;
    bool listLeftOpen = false;  // a click on the dialog's list closed it, or not
    QPointer<QComboBox> cboDialogKind;  // while the dialog is open
    QPointer<QTimer> tmrDialog;
    QPointer<QComboBox> cboKind;  // a sequence's own, on the page

private:
    // The windows open, but menus, lists and tips.
    static std::string OpenWindows()
    {
        std::set<std::string> names;
        for (const QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowType() != Qt::Popup && top->windowType() != Qt::ToolTip)
                names.insert(top->objectName().isEmpty() ? std::string(top->metaObject()->className())
                                                          : top->objectName().toStdString());
        std::string open;
        for (const std::string& name : names)
            open += " " + name;
        return open;
    }
    // How far each scroll area around the page is scrolled.
    std::string Scrolled() const
    {
        std::string scrolled;
        for (const QWidget* at = parentWidget(); at; at = at->parentWidget())
            if (const auto* area = qobject_cast<const QAbstractScrollArea*>(at))
                scrolled += std::to_string(area->verticalScrollBar()->value()) + " ";
        return scrolled;
    }
    static void TickTimer(QTimer* timer)
    {
        QTimerEvent tick(timer->timerId());
        QCoreApplication::sendEvent(timer, &tick);
    }
    template <class W>
    static W* Named(W* widget, const char* name)
    {
        widget->setObjectName(name);
        return widget;
    }
    void Ask(int times, bool counted = true)
    {
        for (int i = 0; i < times; ++i) {
            asked += counted ? 1 : 0;
            u8 buf[64] = {};
            std::copy(kMixedAsk.begin(), kMixedAsk.end(), buf);
            UdpRequest(GetIp(), GetPort(), buf, sizeof buf, static_cast<int>(kMixedAsk.size()), kPollWaitMs);
        }
    }
    void OpenDialog()
    {
        QDialog dialog(this);
        dialog.setObjectName("dlgName");
        dialog.setModal(true);
        auto* name = Named(new QLineEdit(&dialog), "edtDialogName");
        auto* kind = Named(new QComboBox(&dialog), "cboDialogKind");
        kind->addItems({"k1", "k2", "k3"});
        auto* ok = Named(new QPushButton("OK", &dialog), "btnOk");
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(name);
        layout->addWidget(kind);
        layout->addWidget(ok);
        // The dialog's own poll, as a lamp probe's.
        QTimer poll(&dialog);
        poll.setInterval(3600 * 1000);
        ConnectPollTimer(&poll, &dialog, [this] { Ask(1, false); });
        tmrDialog = &poll;
        cboDialogKind = kind;
        // The name takes the focus as the first of the dialog's fields once
        // the window system activates it.
        dialogResult = RunModal(dialog);
        dialogName = name->text().toStdString();
        dialogKind = kind->currentText().toStdString();
        tmrDialog = nullptr;
    }
};

// Runs a dialog as its loop would, for as long as the operator needs: the
// input made (or kept) for it reaches it; what is left open is cancelled.
class DialogLoopAnswerer : public DialogAnswerer {
public:
    DialogLoopAnswerer() : previous_(CurrentDialogAnswerer()) { SetDialogAnswerer(this); }
    ~DialogLoopAnswerer() override { SetDialogAnswerer(previous_); }
    QMessageBox::StandardButton answerMessage(const MessageRequest&) override { return QMessageBox::Ok; }
    int answerModal(QDialog& dialog) override
    {
        // The operator types into a dialog once it is up, as the window
        // system shows it.
        ProcessEventsUntil([&] { return dialog.isActiveWindow() && dialog.focusWidget(); }, 3000);
        if (inDialog)
            inDialog();
        // Input kept for it goes on with the gaps it was made with.
        ProcessEventsUntil([&] { return !dialog.isVisible() || !KeptInputWaits(); }, 10000);
        ProcessEventsUntil([&] { return !dialog.isVisible(); }, 100);
        return dialog.isVisible() ? QDialog::Rejected : dialog.result();
    }
    QString answerFile(const FileDialogRequest&) override { return {}; }

    std::function<void()> inDialog;  // the operator, once the dialog is up

private:
    DialogAnswerer* previous_;
};

// Types as the operator does: into the modal dialog on top, if any, else
// into the window.
// The X key name of a key the sequences type.
QString XKeyName(Qt::Key key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar('0' + (key - Qt::Key_0)));
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar('a' + (key - Qt::Key_A)));
    switch (key) {
    case Qt::Key_Return: return "Return";
    case Qt::Key_Up: return "Up";
    case Qt::Key_Down: return "Down";
    case Qt::Key_End: return "End";
    case Qt::Key_Tab: return "Tab";
    case Qt::Key_Escape: return "Escape";
    case Qt::Key_Left: return "Left";
    case Qt::Key_Right: return "Right";
    case Qt::Key_Menu: return "Menu";
    case Qt::Key_F4: return "F4";
    case Qt::Key_Dead_Acute: return "dead_acute";
    default: return QKeySequence(key).toString();
    }
}

void TypeKey(Qt::Key key, QWindow* window, Qt::KeyboardModifiers modifiers = {})
{
    if (UnderRealWindowSystem()) {
        QString chord = XKeyName(key);
        int releases = 1;
        if (modifiers & Qt::ControlModifier) {
            chord = "ctrl+" + chord;
            ++releases;
        }
        if (modifiers & Qt::AltModifier) {
            chord = "alt+" + chord;
            ++releases;
        }
        ThroughXServer({"key", chord}, releases);
        return;
    }
    const QWidget* modal = QApplication::activeModalWidget();
    QWindow* to = modal && modal->windowHandle() ? modal->windowHandle() : window;
    QTest::keyClick(to, key, modifiers);
    // The keyboard's menu key is also the window system's request for the
    // context menu of what has the focus.
    if (key == Qt::Key_Menu) {
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos(), modifiers);
        SendAsFromWindowSystem(to, &request);
    }
}

// The window manager's close of the active window (Alt+F4 under openbox,
// under X only): a close request from the window system.
void CloseActiveWindowAsTheWindowManager() { ThroughXServer({"key", "alt+F4"}, 1); }

// A dead acute typed, then e pressed and held (under X, with dead keys):
// the dead key's release is all the window gets until e is released.
void TypeDeadAcuteAndHoldE() { ThroughXServer({"key", "dead_acute", "keydown", "e"}, 1); }
void ReleaseE() { ThroughXServer({"keyup", "e"}, 1); }

// Whether the X server types with a layout that has dead keys.
bool DeadKeysTyped()
{
    static const bool dead = [] {
        if (!UnderRealWindowSystem())
            return false;
        QProcess layout;
        layout.start("setxkbmap", {"-layout", "us", "-variant", "intl"});
        return layout.waitForFinished(5000) && layout.exitStatus() == QProcess::NormalExit && layout.exitCode() == 0;
    }();
    return dead;
}

// An input method's text, as ibus or fcitx commit it: to the focus.
void CommitText(const QString& text)
{
    QObject* focus = QGuiApplication::focusObject();
    if (!focus)
        return;
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(focus, &commit);
}

// A pop-up is open and, offscreen, its activation has come: the operator
// sees the menu before pressing a key into it. Offscreen, an activation still
// queued when the menu closes would make the closed menu the active window
// and leave the focus nowhere, which no window system does.
bool PopupTakesKeys()
{
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        return false;
    return UnderRealWindowSystem() || QGuiApplication::focusWindow() == popup->windowHandle();
}

// Runs fn once a pop-up is open (a menu's own loop may run by then); gives
// up after a while.
void WhenPopupOpens(std::function<void()> fn)
{
    auto* poll = new QTimer(QCoreApplication::instance());
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, fn = std::move(fn)] {
        if (!PopupTakesKeys() && ++*tries < 200)
            return;
        poll->deleteLater();
        poll->stop();
        if (QApplication::activePopupWidget())
            fn();
    });
    poll->start(10);
}

// The operator right-clicks the level (its own menu opens) and right after
// that, the menu closed, once more: the window system makes the two a
// double click.
void RightClickOnLevel(QSpinBox& level) { ClickThroughWindow(level, QPoint(8, level.height() / 2), Qt::RightButton); }
void RightClickOnLevelAgain(QSpinBox& level)
{
    // The test library spaces its clicks wider than a double click.
    if (!UnderRealWindowSystem())
        QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    RightClickOnLevel(level);
}

// Whether a button is held down, as a key that clicks it holds it for a
// moment before the click.
bool AButtonIsDown()
{
    const QList<QWidget*> widgets = QApplication::allWidgets();
    return std::any_of(widgets.begin(), widgets.end(), [](const QWidget* widget) {
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        return button && button->isVisible() && button->isDown();
    });
}

// A second window with a field of its own, in front of the page's, typed
// into.
void OpenSecondWindowInFront(MixedPage& p)
{
    auto* other = new QWidget(&p, Qt::Window);
    other->setObjectName("frmOther");
    other->setAttribute(Qt::WA_DeleteOnClose);
    auto* field = new QLineEdit(other);
    field->setObjectName("edtOther");
    new QVBoxLayout(other);
    other->layout()->addWidget(field);
    other->resize(200, 60);
    other->move(p.window()->geometry().topLeft() + QPoint(300, 300));
    other->show();
    other->activateWindow();
    (void)QTest::qWaitForWindowActive(other, 3000);
    ProcessEventsUntil([field] { return field->hasFocus(); }, 1000);
}

bool IsWithinPage(const QWidget* widget, const QWidget* page)
{
    for (const QWidget* at = widget; at; at = at->parentWidget())
        if (at == page)
            return true;
    return false;
}

class HandedOnSequenceGuard : public MainWindowFixture {
protected:
    struct Sequence {
        const char* what;
        std::function<void(MixedPage&)> setUp;  // made directly, before
        std::function<void(MixedPage&)> step;
        bool stepWaits;  // what follows is made during the step's own wait
        std::function<void(MixedPage&, QWindow*)> then;
        // Made directly, the step opens a menu's own loop: what follows goes into it.
        bool stepOpensMenu = false;
        // What the operator does in the dialog the step opened, once it is
        // up; duringWait(tick, input) makes input during the wait a tick
        // starts (kept), or once that wait ended (directly).
        using DuringWait = std::function<void(const std::function<void()>& tick, const std::function<void()>& input)>;
        std::function<void(MixedPage&, QWindow*, const DuringWait&)> inDialog;
    };

    // Each sequence made directly, then kept: the ones that ended otherwise.
    std::vector<std::string> KeptUnlikeDirect(std::span<const Sequence> sequences)
    {
        std::vector<std::string> caught;
        for (const Sequence& sequence : sequences) {
            const std::string direct = Run(sequence, false);
            std::string kept = Run(sequence, true);
            // A run whose input came after the wait compared direct input
            // with direct input: it is made again, and told if it never kept.
            for (int again = 0; kept == kNotKept && again < 2; ++again)
                kept = Run(sequence, true);
            if (kept != direct)
                caught.push_back(std::string(sequence.what) + ":\n    directly: " + direct + "\n    kept:     " + kept);
        }
        return caught;
    }

    // What a kept run shows when its input was not all made during the
    // wait: not kept, nothing to compare.
    static constexpr const char* kNotKept = "input made during the wait came after it: nothing kept to compare";

    // The sequence on a fresh window with a silent unit's page shown; what
    // the page shows afterwards.
    std::string Run(const Sequence& sequence, bool kept)
    {
        FakeDevice unit;
        unit.silentTo(kMixedAsk);
        MixedPage* page = nullptr;
        RegisterDeviceType(kMixedType, "Mixed",
                           [&page](QWidget* owner) {
                               page = new MixedPage(owner);
                               return page;
                           },
                           true);
        LoadDevTypeList();
        create();
        w->resize(900, 700);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()) ||
            (UnderRealWindowSystem() && !QTest::qWaitForWindowActive(w.get(), 3000)))
            return "window not shown";
        QWindow* window = w->windowHandle();
        const DevNodeId node = unitOn(unit, kMixedType, w->Tree().addFreqPoint("P"));
        click(node);
        if (!ProcessEventsUntil([&] { return page && page->isVisible() && !ReplyWaitActive(); }))
            return "page not shown";
        ProcessEventsUntil([] { return false; }, 30);  // laid out
        DialogLoopAnswerer dialogs;
        // A menu left open (its own loop never ending) is closed in the end.
        QTimer closeMenus;
        int menuTurns = 0;
        QObject::connect(&closeMenus, &QTimer::timeout, [&menuTurns] {
            if (!QApplication::activePopupWidget())
                menuTurns = 0;
            else if (++menuTurns > 30)
                QApplication::activePopupWidget()->close();
        });
        closeMenus.start(100);
        std::string shown;
        {
            int waits = 0;
            bool directly = !kept;
            std::function<void()> duringNextWait;
            const Sequence::DuringWait duringWait = [&](const std::function<void()>& tick,
                                                        const std::function<void()>& input) {
                if (kept) {
                    duringNextWait = input;
                    tick();
                } else {
                    tick();
                    input();
                }
            };
            // Made during a wait, the input is all there before the wait
            // ends, and the wait kept it.
            const int lateBefore = inputsLateForTheirWait;
            bool nothingKept = false;
            WaitTimeScope clock([&](int) {
                if (const std::function<void()> input = std::exchange(duringNextWait, nullptr)) {
                    input();
                    return;
                }
                ++waits;
                if (!kept)
                    return;
                if (waits == 1) {
                    sequence.step(*page);
                    if (!sequence.stepWaits)
                        sequence.then(*page, window);
                    nothingKept = !KeptInputWaits();
                } else if (waits == 2 && sequence.stepWaits) {
                    sequence.then(*page, window);
                }
            });
            if (sequence.setUp)
                sequence.setUp(*page);
            QApplication::processEvents();
            dialogs.inDialog = [&] {
                if (std::exchange(directly, false))
                    sequence.then(*page, window);
                if (sequence.inDialog)
                    sequence.inDialog(*page, window, duringWait);
            };
            if (kept) {
                page->Tick();
            } else {
                if (sequence.stepOpensMenu)
                    WhenPopupOpens([&] {
                        if (std::exchange(directly, false))
                            sequence.then(*page, window);
                    });
                sequence.step(*page);
                ProcessEventsUntil([] { return !ReplyWaitActive(); });
                // A button a key clicked is down until its click came.
                ProcessEventsUntil([] { return !AButtonIsDown(); }, 1000);
                ProcessEventsUntil([] { return false; }, 30);
                if (std::exchange(directly, false))
                    sequence.then(*page, window);
            }
            // Until every kept event went on: under a real window system
            // the input made during a step's waits takes real time.
            ProcessEventsUntil([] { return !ReplyWaitActive() && !KeptInputWaits(); }, 10000);
            ProcessEventsUntil([] { return false; }, 50);
            // A window manager activates the window beneath one that closed
            // in its own time: the focus is read once it did.
            if (UnderRealWindowSystem())
                ProcessEventsUntil([] { return QApplication::activeWindow() != nullptr; }, 2000);
            shown = page->Shown() + ", unit " + (GetCurDevPort() == unit.port() ? "kept" : "changed");
            if (kept && (nothingKept || inputsLateForTheirWait != lateBefore))
                shown = kNotKept;
        }
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        w.reset();
        return shown;
    }
};

TEST_F(HandedOnSequenceGuard, InputKeptAfterEachStepDoesWhatItDoesMadeOnceTheStepEnded)
{
    const auto clickOn = [](QWidget* widget, std::optional<QPoint> at = std::nullopt) {
        ClickThroughWindow(*widget, at);
    };
    const Sequence sequences[] = {
        {"a click that opens a dialog, then keys", nullptr, [&](MixedPage& p) { clickOn(p.btnOpen); }, false,
         [](MixedPage&, QWindow* window) {
             for (Qt::Key key : {Qt::Key_4, Qt::Key_2, Qt::Key_Return})
                 TypeKey(key, window);
         },
         false, nullptr},
        {"a click on a menu's entry, then keys",
         [&](MixedPage& p) {
             clickOn(p.edtName);
             p.mnuPage->popup(p.btnRead->mapToGlobal(QPoint(0, 0)));
             (void)QTest::qWaitForWindowExposed(p.mnuPage);
         },
         [&](MixedPage& p) { clickOn(p.mnuPage, p.mnuPage->actionGeometry(p.mnuPage->actions().front()).center()); },
         false,
         [](MixedPage&, QWindow* window) {
             for (Qt::Key key : {Qt::Key_7, Qt::Key_8})
                 TypeKey(key, window);
         },
         false, nullptr},
        {"a long refresh, then a click on a row and Down", nullptr, [&](MixedPage& p) { clickOn(p.btnRefresh); },
         true,
         [&](MixedPage& p, QWindow* window) {
             clickOn(p.lstRows->viewport(), p.lstRows->visualItemRect(p.lstRows->topLevelItem(1)).center());
             TypeKey(Qt::Key_Down, window);
         },
         false, nullptr},
        {"a wait, then clicks on the level and the name, each with keys", nullptr,
         [&](MixedPage& p) { clickOn(p.btnRead); }, true,
         [&](MixedPage& p, QWindow* window) {
             clickOn(p.spnLevel, QPoint(8, p.spnLevel->height() / 2));
             TypeKey(Qt::Key_Down, window);
             clickOn(p.edtName);
             TypeKey(Qt::Key_End, window);
             TypeKey(Qt::Key_9, window);
         },
         false, nullptr},
        {"a click on a row whose reads wait, then a click on the level and Down during them",
         [](MixedPage& p) {
             QObject::connect(p.lstRows, &QTreeWidget::currentItemChanged, p.btnRead, &QPushButton::click);
         },
         [&](MixedPage& p) {
             clickOn(p.lstRows->viewport(), p.lstRows->visualItemRect(p.lstRows->topLevelItem(2)).center());
             clickOn(p.spnLevel, QPoint(8, p.spnLevel->height() / 2));
         },
         true, [](MixedPage&, QWindow* window) { TypeKey(Qt::Key_Down, window); }, false, nullptr},
        {"a click into the name, then Ctrl+A and Ctrl+X (the window's Exit elsewhere), then Ctrl+V in the note",
         [&](MixedPage& p) {
             clickOn(p.edtName);
             QTest::keyClicks(p.edtName, "abc");
             clickOn(p.lstRows->viewport(), p.lstRows->visualItemRect(p.lstRows->topLevelItem(0)).center());
         },
         [&](MixedPage& p) { clickOn(p.edtName); }, false,
         [&](MixedPage& p, QWindow* window) {
             TypeKey(Qt::Key_A, window, Qt::ControlModifier);
             TypeKey(Qt::Key_X, window, Qt::ControlModifier);
             clickOn(p.edtNote);
             TypeKey(Qt::Key_V, window, Qt::ControlModifier);
         },
         false, nullptr},
        {"a click into the note, then an input method's text and a key", [&](MixedPage& p) { clickOn(p.edtName); },
         [&](MixedPage& p) { clickOn(p.edtNote); }, false,
         [](MixedPage&, QWindow* window) {
             CommitText("xy");
             TypeKey(Qt::Key_1, window);
         },
         false, nullptr},
        {"a right-click on the level, then keys into its menu",
         nullptr,
         [](MixedPage& p) { ClickThroughWindow(*p.spnLevel, QPoint(8, p.spnLevel->height() / 2), Qt::RightButton); },
         false,
         [](MixedPage&, QWindow* window) {
             for (Qt::Key key : {Qt::Key_Up, Qt::Key_Return, Qt::Key_Down})
                 TypeKey(key, window);
         },
         true, nullptr},
        {"a right-click on the level right after another (a double click), then keys into its menu",
         [](MixedPage& p) {
             WhenPopupOpens([] { QApplication::activePopupWidget()->close(); });
             RightClickOnLevel(*p.spnLevel);
         },
         [](MixedPage& p) { RightClickOnLevelAgain(*p.spnLevel); }, false,
         [](MixedPage&, QWindow* window) {
             for (Qt::Key key : {Qt::Key_Up, Qt::Key_Return, Qt::Key_Down})
                 TypeKey(key, window);
         },
         true, nullptr},
        {"a click that opens a dialog with a poll, a click on its list's item during the poll",
         nullptr, [&](MixedPage& p) { clickOn(p.btnOpen); }, false, [](MixedPage&, QWindow*) {}, false,
         [&](MixedPage& p, QWindow* window, const Sequence::DuringWait& duringWait) {
             if (!p.cboDialogKind)
                 return;
             clickOn(p.cboDialogKind);
             duringWait([&] { p.TickDialog(); },
                        [&] {
                            auto* list = p.cboDialogKind ? p.cboDialogKind->view() : nullptr;
                            if (list && list->isVisible())
                                clickOn(list->viewport(), list->visualRect(list->model()->index(2, 0)).center());
                        });
             // The operator presses Return once the list closed and the
             // dialog is the window typed into again.
             ProcessEventsUntil([] { return !KeptInputWaits(); });
             ProcessEventsUntil([] { return !QApplication::activePopupWidget(); }, 300);
             p.listLeftOpen = QApplication::activePopupWidget() != nullptr;
             if (UnderRealWindowSystem() && p.cboDialogKind)
                 (void)QTest::qWaitForWindowActive(p.cboDialogKind->window(), 3000);
             TypeKey(Qt::Key_Return, window);
         }},
        {"a click into the name, then a wheel turn on the level and Down", nullptr,
         [&](MixedPage& p) { clickOn(p.edtName); }, false,
         [](MixedPage& p, QWindow* window) {
             WheelThroughWindow(*p.spnLevel, true);
             TypeKey(Qt::Key_Down, window);
         },
         false, nullptr},
        {"a wheel turn on the row list of a page taller than its area",
         [](MixedPage& p) {
             p.setMinimumHeight(2000);
             ProcessEventsUntil([] { return false; }, 30);
         },
         [](MixedPage& p) { WheelThroughWindow(*p.lstRows->viewport(), false, QPoint(20, 20)); }, false,
         [](MixedPage&, QWindow*) {}, false,
         nullptr},
        {"a wheel turn on the level while the page's menu is open",
         [&](MixedPage& p) {
             clickOn(p.edtName);
             p.mnuPage->popup(p.btnRead->mapToGlobal(QPoint(0, 0)));
             (void)QTest::qWaitForWindowExposed(p.mnuPage);
         },
         [](MixedPage& p) { WheelThroughWindow(*p.spnLevel, true); }, false, [](MixedPage&, QWindow*) {}, false,
         nullptr},
    };
    const std::vector<std::string> caught = KeptUnlikeDirect(sequences);
    EXPECT_TRUE(caught.empty()) << "input kept and handed on that did not do what it does made directly:"
                                << Lines(caught);
    EXPECT_EQ(NestedReplyWaits(), 0);
}

// Keys that move the focus, close a dialog or click a button by its letter:
// kept after a step, they do what they do typed once the step ended.
TEST_F(HandedOnSequenceGuard, KeysKeptAfterEachStepDoWhatTheyDoTypedOnceTheStepEnded)
{
    const auto clickOn = [](QWidget* widget) { ClickThroughWindow(*widget); };
    // The keys are copied: a captured initializer_list would outlive its array.
    const auto type = [](std::initializer_list<Qt::Key> typed) {
        return [keys = std::vector<Qt::Key>(typed)](MixedPage&, QWindow* window) {
            for (Qt::Key key : keys)
                TypeKey(key, window);
        };
    };
    // Return in the name runs a read, whose end turns the name off (as a
    // field the unit lacks): the keys typed meanwhile go where the focus went.
    const auto nameReadsOnReturn = [&](std::function<void(QLineEdit*)> off) {
        return [&clickOn, off](MixedPage& p) {
            clickOn(p.edtName);
            QObject::connect(p.edtName, &QLineEdit::returnPressed, p.edtName, [&p, off] {
                p.btnRead->click();
                off(p.edtName);
            });
        };
    };
    const Sequence sequences[] = {
        {"a click into the name, then Tab and keys", nullptr, [&](MixedPage& p) { clickOn(p.edtName); }, false,
         type({Qt::Key_Tab, Qt::Key_5, Qt::Key_6}), false, nullptr},
        {"a click that opens a dialog, then a key, Escape and a key", nullptr,
         [&](MixedPage& p) { clickOn(p.btnOpen); }, false, type({Qt::Key_4, Qt::Key_Escape, Qt::Key_7}), false,
         nullptr},
        {"Return in the name whose read turns it off, then keys",
         nameReadsOnReturn([](QLineEdit* name) { name->setEnabled(false); }),
         [](MixedPage& p) { TypeKey(Qt::Key_Return, p.window()->windowHandle()); }, true,
         type({Qt::Key_9, Qt::Key_8}), false, nullptr},
        {"Return in the name whose read hides it, then keys", nameReadsOnReturn([](QLineEdit* name) { name->hide(); }),
         [](MixedPage& p) { TypeKey(Qt::Key_Return, p.window()->windowHandle()); }, true,
         type({Qt::Key_9, Qt::Key_8}), false, nullptr},
        {"Alt and a button's letter that opens a dialog, then keys into it",
         [&](MixedPage& p) {
             p.btnOpen->setText("&Open");
             clickOn(p.edtNote);
         },
         [](MixedPage& p) { TypeKey(Qt::Key_O, p.window()->windowHandle(), Qt::AltModifier); }, false,
         type({Qt::Key_4, Qt::Key_2, Qt::Key_Return}), false, nullptr},
    };
    const std::vector<std::string> caught = KeptUnlikeDirect(sequences);
    EXPECT_TRUE(caught.empty()) << "keys kept and handed on that did not do what they do typed directly:"
                                << Lines(caught);
    EXPECT_EQ(NestedReplyWaits(), 0);
}

// Input whose effect depends on the time between its events or on what a
// handler posted: a typed search a pause apart, Home, End and Ctrl+A in a
// field, an arrow held, keys after a click whose handler posts the focus
// elsewhere. Kept after a step, each does what it does made once the step
// ended.
TEST_F(HandedOnSequenceGuard, InputWhoseTimingCountsKeptAfterAStepDoesWhatItDoesMadeOnceTheStepEnded)
{
    const int typingInterval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(kGuardTypingIntervalMs);
    const auto clickOn = [](QWidget* widget) { ClickThroughWindow(*widget); };
    const auto keys = [](std::vector<Qt::Key> typed, Qt::KeyboardModifiers modifiers = {}) {
        return [typed, modifiers](MixedPage&, QWindow* window) {
            for (Qt::Key key : typed)
                TypeKey(key, window, modifiers);
        };
    };
    const Sequence sequences[] = {
        {"a click into the rows, then c, a pause and d", nullptr, [&](MixedPage& p) { clickOn(p.lstRows->viewport()); },
         false,
         [](MixedPage&, QWindow* window) {
             TypeKey(Qt::Key_C, window);
             PauseFor(kGuardPauseMs);
             TypeKey(Qt::Key_D, window);
         },
         false, nullptr},
        {"a click into the name, then keys, Home, a key, End, a key, Ctrl+A and a key", nullptr,
         [&](MixedPage& p) { clickOn(p.edtName); }, false,
         [keys](MixedPage& p, QWindow* window) {
             keys({Qt::Key_K, Qt::Key_4, Qt::Key_Home, Qt::Key_A, Qt::Key_End, Qt::Key_K})(p, window);
             keys({Qt::Key_A}, Qt::ControlModifier)(p, window);
             keys({Qt::Key_4})(p, window);
         },
         false, nullptr},
        {"a click into the name, then the level's up arrow held", nullptr, [&](MixedPage& p) { clickOn(p.edtName); },
         false,
         [](MixedPage& p, QWindow*) {
             HoldThroughWindow(*p.spnLevel, QPoint(p.spnLevel->width() - 6, p.spnLevel->height() / 4), kGuardHoldMs);
         },
         false, nullptr},
        {"a click on a button whose handler clears the note and posts the focus to it, then keys",
         [](MixedPage& p) {
             p.edtNote->setText("old");
             QObject::disconnect(p.btnRefresh, &QPushButton::clicked, nullptr, nullptr);
             QObject::connect(p.btnRefresh, &QPushButton::clicked, p.edtNote, [&p] {
                 p.edtNote->clear();
                 QMetaObject::invokeMethod(
                     p.edtNote, [&p] { p.edtNote->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
             });
         },
         [&](MixedPage& p) { clickOn(p.edtName); }, false,
         [](MixedPage& p, QWindow* window) {
             ClickThroughWindow(*p.btnRefresh);
             PauseFor(10);  // made directly, what the click posted runs
             TypeKey(Qt::Key_K, window);
             TypeKey(Qt::Key_4, window);
         },
         false, nullptr},
    };
    const std::vector<std::string> caught = KeptUnlikeDirect(sequences);
    QApplication::setKeyboardInputInterval(typingInterval);
    EXPECT_TRUE(caught.empty()) << "input kept and handed on that did not do what it does made directly:"
                                << Lines(caught);
    EXPECT_EQ(NestedReplyWaits(), 0);
}

// The menu key opens the context menu of what has the focus, keys typed
// after a window closed go to the window that has the focus then, and a dead
// key typed after a click into a field composes in it: kept, they do what
// they do typed once the step ended.
TEST_F(HandedOnSequenceGuard, MenuKeysKeysAfterAClosedWindowAndDeadKeysKeptDoWhatTheyDoTypedOnceTheStepEnded)
{
    const auto type = [](std::initializer_list<Qt::Key> typed) {
        return [keys = std::vector<Qt::Key>(typed)](MixedPage&, QWindow* window) {
            for (Qt::Key key : keys)
                TypeKey(key, window);
        };
    };
    const auto menuKey = [](MixedPage& p) { TypeKey(Qt::Key_Menu, p.window()->windowHandle()); };
    const auto secondWindowInFront = [](MixedPage& p) {
        ClickThroughWindow(*p.edtName);
        OpenSecondWindowInFront(p);
    };
    // Once a window closed directly, the window manager activates the one
    // beneath before the operator types on (kept, the close waits its turn).
    // Offscreen no window manager does.
    const auto afterAClose = [](QWindow* window) {
        if (!UnderRealWindowSystem())
            return;
        ProcessEventsUntil(
            [window] {
                const QWidget* active = QApplication::activeWindow();
                return KeptInputWaits() || (active && active->windowHandle() == window);
            },
            3000);
    };
    std::vector<Sequence> sequences = {
        {"Menu in the name holding abc, then Up, Return (Select All) and a key",
         [](MixedPage& p) {
             ClickThroughWindow(*p.edtName);
             p.edtName->setText("abc");
         },
         menuKey, false, type({Qt::Key_Up, Qt::Key_Return, Qt::Key_Z}), true, nullptr},
        {"Menu in the unit tree, then Down and Escape",
         [](MixedPage& p) {
             if (auto* tree = p.window()->findChild<QTreeWidget*>("TreeView1"))
                 tree->setFocus(Qt::OtherFocusReason);
         },
         menuKey, false, type({Qt::Key_Down, Qt::Key_Escape}), true, nullptr},
        {"a click that opens a dialog with a poll, Escape and a key during the poll",
         [](MixedPage& p) {
             ClickThroughWindow(*p.edtName);
             p.btnOpen->setFocusPolicy(Qt::NoFocus);
         },
         [](MixedPage& p) { ClickThroughWindow(*p.btnOpen); }, false, [](MixedPage&, QWindow*) {}, false,
         [afterAClose](MixedPage& p, QWindow* window, const Sequence::DuringWait& duringWait) {
             duringWait([&] { p.TickDialog(); },
                        [&] {
                            TypeKey(Qt::Key_Escape, window);
                            afterAClose(window);
                            TypeKey(Qt::Key_K, window);
                        });
         }},
    };
    // Under X a window manager closes a window (Alt+F4) and activates the
    // one beneath, and the keyboard gets a layout with dead keys.
    if (UnderRealWindowSystem())
        sequences.push_back({"the window manager's close of a second window, then a key", secondWindowInFront,
                             [afterAClose](MixedPage& p) {
                                 CloseActiveWindowAsTheWindowManager();
                                 afterAClose(p.window()->windowHandle());
                             },
                             false, type({Qt::Key_K}), false, nullptr});
    if (DeadKeysTyped())
        sequences.push_back({"a click into the name from a button, then c, a, f, a dead acute and e",
                             [](MixedPage& p) { ClickThroughWindow(*p.btnRead); },
                             [](MixedPage& p) { ClickThroughWindow(*p.edtName); }, false,
                             type({Qt::Key_C, Qt::Key_A, Qt::Key_F, Qt::Key_Dead_Acute, Qt::Key_E}), false, nullptr});
    const std::vector<std::string> caught = KeptUnlikeDirect(sequences);
    EXPECT_TRUE(caught.empty()) << "keys kept and handed on that did not do what they do typed directly:"
                                << Lines(caught);
    EXPECT_EQ(NestedReplyWaits(), 0);
}

// A dead key and a letter typed into a widget that takes no text (the list,
// which finds a row by the letters typed; a combo box that is no edit; a
// menu, which takes a letter for its entry) reach it as the keys they are,
// also when input kept before them moved the focus there while the keyboard
// composed them for the focus of their arrival: kept, they do what they do
// typed once the step ended.
TEST_F(HandedOnSequenceGuard, DeadKeysKeptForAWidgetThatTakesNoTextDoWhatTheyDoTypedOnceTheStepEnded)
{
    if (!DeadKeysTyped())
        GTEST_SKIP() << "needs a real window system with a layout that has dead keys";
    const auto type = [](std::initializer_list<Qt::Key> typed) {
        return [keys = std::vector<Qt::Key>(typed)](MixedPage&, QWindow* window) {
            for (Qt::Key key : keys)
                TypeKey(key, window);
        };
    };
    const auto onTheFirstRow = [](MixedPage& p) {
        ClickThroughWindow(*p.lstRows->viewport(), p.lstRows->visualItemRect(p.lstRows->topLevelItem(0)).center());
    };
    const auto onRowB = [](MixedPage& p) {
        ClickThroughWindow(*p.lstRows->viewport(), p.lstRows->visualItemRect(p.lstRows->topLevelItem(1)).center());
    };
    const auto nothing = [](MixedPage&) {};
    // A combo box of letters after the note, which has the focus.
    const auto kindsAfterTheNote = [](MixedPage& p) {
        p.cboKind = new QComboBox(&p);
        p.cboKind->setObjectName("cboKind");
        p.cboKind->addItems({"a", "b", "c", "d", "e"});
        p.layout()->addWidget(p.cboKind);
        QWidget::setTabOrder(p.edtNote, p.cboKind);
        ProcessEventsUntil([] { return false; }, 30);
        ClickThroughWindow(*p.edtNote);
    };
    const std::vector<Sequence> sequences = {
        {"e in the list", onTheFirstRow, nothing, false, type({Qt::Key_E}), false, nullptr},
        {"a dead acute and e in the list", onTheFirstRow, nothing, false, type({Qt::Key_Dead_Acute, Qt::Key_E}),
         false, nullptr},
        {"a click on row b from the name, then a dead acute and e",
         [](MixedPage& p) { ClickThroughWindow(*p.edtName); }, onRowB, false, type({Qt::Key_Dead_Acute, Qt::Key_E}),
         false, nullptr},
        {"Tab from the note into a combo box, then a dead acute and e", kindsAfterTheNote,
         [](MixedPage& p) { TypeKey(Qt::Key_Tab, p.window()->windowHandle()); }, false,
         type({Qt::Key_Dead_Acute, Qt::Key_E}), false, nullptr},
        {"a dead acute and e into the name, a click on row b before e is released",
         [](MixedPage& p) { ClickThroughWindow(*p.edtName); }, nothing, false,
         [=](MixedPage& p, QWindow*) {
             TypeDeadAcuteAndHoldE();
             onRowB(p);
             ReleaseE();
         },
         false, nullptr},
        {"Down in the page's menu, then a dead acute and e (an entry's letter)",
         [](MixedPage& p) {
             QObject::connect(p.mnuPage->addAction("&Entry"), &QAction::triggered, [&p] { p.marks += 10; });
             ClickThroughWindow(*p.edtName);
             p.mnuPage->popup(p.btnRead->mapToGlobal(QPoint(0, 0)));
             (void)QTest::qWaitForWindowExposed(p.mnuPage);
         },
         [](MixedPage& p) { TypeKey(Qt::Key_Down, p.window()->windowHandle()); }, false,
         type({Qt::Key_Dead_Acute, Qt::Key_E}), false, nullptr},
    };
    const std::vector<std::string> caught = KeptUnlikeDirect(sequences);
    EXPECT_TRUE(caught.empty()) << "keys kept and handed on that did not do what they do typed directly:"
                                << Lines(caught);
}

// A click on row b from the name, then a dead acute and e with a click back
// into the name before e is released. Directly the list gets the e and
// finds row e; kept, the text composed for the name while the click was
// kept goes to the list as the press of e, and e's release to the name.
TEST_F(HandedOnSequenceGuard, DeadKeysKeptWithAClickBeforeTheLettersReleaseDoWhatTheyDoTypedOnceTheStepEnded)
{
    if (!DeadKeysTyped())
        GTEST_SKIP() << "needs a real window system with a layout that has dead keys";
    const Sequence sequences[] = {
        {"a click on row b from the name, a dead acute and e, a click into the name before e is released",
         [](MixedPage& p) { ClickThroughWindow(*p.edtName); },
         [](MixedPage& p) {
             ClickThroughWindow(*p.lstRows->viewport(),
                                p.lstRows->visualItemRect(p.lstRows->topLevelItem(1)).center());
         },
         false,
         [](MixedPage& p, QWindow*) {
             TypeDeadAcuteAndHoldE();
             ClickThroughWindow(*p.edtName);
             ReleaseE();
         },
         false, nullptr},
    };
    const std::vector<std::string> caught = KeptUnlikeDirect(sequences);
    EXPECT_TRUE(caught.empty()) << "keys kept and handed on that did not do what they do typed directly:"
                                << Lines(caught);
}

// Double and triple clicks, and drags: kept after a step, they do what they do made
// once the step ended; the window system tells a double click by the time
// between the presses, a widget a triple click by the time since the double
// click.
TEST_F(HandedOnSequenceGuard, DoubleClicksAndDragsKeptAfterEachStepDoWhatTheyDoMadeOnceTheStepEnded)
{
    const auto read = [](MixedPage& p) { ClickThroughWindow(*p.btnRead); };
    const auto type = [](std::initializer_list<Qt::Key> typed) {
        return [keys = std::vector<Qt::Key>(typed)](QWindow* window) {
            for (Qt::Key key : keys)
                TypeKey(key, window);
        };
    };
    // A point in the name's second word, "def" of "abc def".
    const auto inSecondWord = [](const QLineEdit& name) {
        return QPoint(name.fontMetrics().horizontalAdvance(QStringLiteral("abc de")) + 4, name.height() / 2);
    };
    const auto named = [](MixedPage& p) {
        p.edtName->setText(QStringLiteral("abc def"));
        p.edtName->setCursorPosition(0);
    };
    const auto editableRows = [](MixedPage& p) {
        for (int row = 0; row < p.lstRows->topLevelItemCount(); ++row)
            p.lstRows->topLevelItem(row)->setFlags(p.lstRows->topLevelItem(row)->flags() | Qt::ItemIsEditable);
        p.lstRows->setEditTriggers(QAbstractItemView::DoubleClicked);
    };
    const auto rowRect = [](MixedPage& p, int row) {
        return p.lstRows->visualItemRect(p.lstRows->topLevelItem(row)).center();
    };
    std::vector<Sequence> sequences = {
        {"a wait, then a double click on a row (it opens its editor) and keys", editableRows, read, true,
         [&](MixedPage& p, QWindow* window) {
             DoubleClickThroughWindow(*p.lstRows->viewport(), rowRect(p, 2));
             type({Qt::Key_Z, Qt::Key_Return})(window);
         },
         false, nullptr},
        {"a wait, then a double click on the name's second word and a key", named, read, true,
         [&](MixedPage& p, QWindow* window) {
             DoubleClickThroughWindow(*p.edtName, inSecondWord(*p.edtName));
             type({Qt::Key_9})(window);
         },
         false, nullptr},
        {"a wait, then a triple click on the name and a key", named, read, true,
         [&](MixedPage& p, QWindow* window) {
             DoubleClickThroughWindow(*p.edtName, inSecondWord(*p.edtName));
             // The test library spaces its clicks wider than a triple click.
             if (!UnderRealWindowSystem())
                 QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
             ClickThroughWindow(*p.edtName, inSecondWord(*p.edtName));
             type({Qt::Key_9})(window);
         },
         false, nullptr},
        {"a wait, then a double click on the name, a pause, a click on the same spot and a key", named, read, true,
         [&](MixedPage& p, QWindow* window) {
             DoubleClickThroughWindow(*p.edtName, inSecondWord(*p.edtName));
             ProcessEventsUntil([] { return false; }, QApplication::doubleClickInterval() + 150);
             ClickThroughWindow(*p.edtName, inSecondWord(*p.edtName));
             type({Qt::Key_9})(window);
         },
         false, nullptr},
        {"a wait, then a drag across the name's first word and a key", named, read, true,
         [&](MixedPage& p, QWindow* window) {
             DragThroughWindow(*p.edtName, QPoint(2, p.edtName->height() / 2),
                               QPoint(p.edtName->fontMetrics().horizontalAdvance(QStringLiteral("abc")) + 3,
                                      p.edtName->height() / 2));
             type({Qt::Key_9})(window);
         },
         false, nullptr},
        {"a wait, then a double click on the level's up arrow", nullptr, read, true,
         [](MixedPage& p, QWindow*) { DoubleClickThroughWindow(*p.spnLevel, QPoint(p.spnLevel->width() - 6, 4)); },
         false, nullptr},
        {"a wait, then a double click on a button that marks (two clicks)",
         [](MixedPage& p) {
             QObject::disconnect(p.btnRefresh, &QPushButton::clicked, nullptr, nullptr);
             QObject::connect(p.btnRefresh, &QPushButton::clicked, [&p] { ++p.marks; });
         },
         read, true, [](MixedPage& p, QWindow*) { DoubleClickThroughWindow(*p.btnRefresh); }, false, nullptr},
        {"a double click on Open (its first click opens the dialog), then keys", nullptr,
         [](MixedPage& p) { ClickThroughWindow(*p.btnOpen); }, false,
         [&](MixedPage& p, QWindow* window) {
             // The second click of the double click comes while the dialog is up.
             if (!UnderRealWindowSystem())
                 QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
             ClickThroughWindow(*p.btnOpen);
             type({Qt::Key_4, Qt::Key_Return})(window);
         },
         false, nullptr},
        {"a click that opens a dialog with a poll, a double click on its combo box during the poll, then Down and "
         "Return",
         nullptr, [](MixedPage& p) { ClickThroughWindow(*p.btnOpen); }, false, [](MixedPage&, QWindow*) {}, false,
         [&](MixedPage& p, QWindow* window, const Sequence::DuringWait& duringWait) {
             if (!p.cboDialogKind)
                 return;
             duringWait([&] { p.TickDialog(); },
                        [&] {
                            if (p.cboDialogKind)
                                DoubleClickThroughWindow(*p.cboDialogKind);
                        });
             ProcessEventsUntil([] { return !KeptInputWaits(); });
             ProcessEventsUntil([] { return false; }, 100);
             p.listLeftOpen = QApplication::activePopupWidget() != nullptr;
             type({Qt::Key_Down, Qt::Key_Return})(window);
         }},
    };
    // Under a real window system the second click made directly comes the
    // read's own time after the first: no double click.
    if (!UnderRealWindowSystem())
        sequences.push_back(
        {"a click on a row whose read waits, then a second click on it (a double click with the first)",
         [&](MixedPage& p) {
             editableRows(p);
             QObject::connect(p.lstRows, &QTreeWidget::currentItemChanged, p.btnRead, &QPushButton::click);
         },
         [&](MixedPage& p) { ClickThroughWindow(*p.lstRows->viewport(), rowRect(p, 3)); }, true,
         [&](MixedPage& p, QWindow* window) {
             if (!UnderRealWindowSystem())
                 QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
             ClickThroughWindow(*p.lstRows->viewport(), rowRect(p, 3));
             type({Qt::Key_Y, Qt::Key_Return})(window);
         },
         false, nullptr});
    const std::vector<std::string> caught = KeptUnlikeDirect(sequences);
    EXPECT_TRUE(caught.empty()) << "double clicks kept and handed on that did not do what they do made directly:"
                                << Lines(caught);
    EXPECT_EQ(NestedReplyWaits(), 0);
}

// A context menu's own loop takes what follows the click that opened it:
// kept, what dismisses the menu does so, and the rest goes where it went.
TEST_F(HandedOnSequenceGuard, InputKeptBehindAContextMenuDoesWhatItDoesMadeIntoTheMenu)
{
    const auto rightClickOnLevel = [](MixedPage& p) {
        ClickThroughWindow(*p.spnLevel, QPoint(8, p.spnLevel->height() / 2), Qt::RightButton);
    };
    const Sequence sequences[] = {
        {"a right-click on the level, then Escape and Down", nullptr, rightClickOnLevel, false,
         [](MixedPage&, QWindow* window) {
             for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Down})
                 TypeKey(key, window);
         },
         true, nullptr},
        {"a right-click on the level, then a click into the name and a key", nullptr, rightClickOnLevel, false,
         [](MixedPage& p, QWindow* window) {
             ClickThroughWindow(*p.edtName);
             TypeKey(Qt::Key_9, window);
         },
         true, nullptr},
        {"a right-click on the level, then a click on Read", nullptr, rightClickOnLevel, false,
         [](MixedPage& p, QWindow*) { ClickThroughWindow(*p.btnRead); }, true, nullptr},
    };
    const std::vector<std::string> caught = KeptUnlikeDirect(sequences);
    EXPECT_TRUE(caught.empty()) << "input kept behind a context menu that did not do what it does made directly:"
                                << Lines(caught);
    EXPECT_EQ(NestedReplyWaits(), 0);
}

// --- random sequences ---------------------------------------------------------

// One input of a random sequence, as the operator makes it.
struct RandomInput {
    std::string what;
    std::function<void(MixedPage&, QWindow*)> make;
    bool pointer = false;      // where it lands depends on what lies under it then
    bool opensDialog = false;  // a modal dialog takes what follows
    bool opensMenu = false;    // a menu may take what follows, in its own loop
};

// Made directly, the next input waits for what the window system does of
// the last one first (a window active again once one closed) and for the
// click of a button a key holds down a moment, as the operator sees it.
// Made during a wait, nothing changes meanwhile.
void SettleDirectInput()
{
    ProcessEventsUntil([] { return ReplyWaitActive() || (QApplication::activeWindow() && !AButtonIsDown()); },
                       2000);
}

// Makes inputs[from..] in turn. Made directly, what follows a key that
// opens a menu goes into the menu's own loop once it is up, as the operator
// types into a menu he sees.
void MakeInTurn(MixedPage& p, QWindow* window, const std::shared_ptr<const std::vector<RandomInput>>& inputs,
                std::size_t from)
{
    for (std::size_t i = from; i < inputs->size(); ++i) {
        const RandomInput& input = (*inputs)[i];
        const bool direct = !ReplyWaitActive();
        if (direct && input.opensMenu) {
            auto restDue = std::make_shared<bool>(true);
            const QPointer<MixedPage> page = &p;
            WhenPopupOpens([=] {
                if (page && std::exchange(*restDue, false))
                    MakeInTurn(*page, window, inputs, i + 1);
            });
            input.make(p, window);
            ProcessEventsUntil([] { return false; }, 30);
            if (std::exchange(*restDue, false))
                MakeInTurn(p, window, inputs, i + 1);
            return;
        }
        input.make(p, window);
        if (direct)
            SettleDirectInput();
    }
}

class RandomSequences {
public:
    explicit RandomSequences(unsigned seed) : random_(seed) {}

    // A second window in front, typed into and closed by the window manager,
    // or the page alone; then keys, clicks, wheel turns and drags over it.
    std::vector<RandomInput> Next(bool* secondWindow)
    {
        std::vector<RandomInput> inputs;
        *secondWindow = Pick(4) == 0;
        if (*secondWindow) {
            for (int n = Pick(3); n > 0; --n)
                inputs.push_back(Key(Pick(2) ? Qt::Key_K : Qt::Key_Left));
            inputs.push_back({"Alt+F4", [](MixedPage&, QWindow*) {
                                  CloseActiveWindowAsTheWindowManager();
                              }});
        }
        // After a dialog or a menu opened, a pointer lands on what lies
        // there then, which differs from what lay there when it was kept:
        // keys only. One dialog a sequence: its answerer runs one.
        bool keysOnly = *secondWindow;
        bool dialogOpened = false;
        for (int n = 3 + Pick(5); n > 0; --n) {
            RandomInput input = Any(keysOnly, dialogOpened);
            keysOnly = keysOnly || input.opensDialog || input.opensMenu;
            dialogOpened = dialogOpened || input.opensDialog;
            inputs.push_back(std::move(input));
        }
        return inputs;
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    static RandomInput Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        std::string what = std::string(modifiers & Qt::ControlModifier ? "Ctrl+" : "") +
                           (modifiers & Qt::AltModifier ? "Alt+" : "") + XKeyName(key).toStdString();
        return {what, [key, modifiers](MixedPage&, QWindow* window) { TypeKey(key, window, modifiers); }, false,
                key == Qt::Key_O && (modifiers & Qt::AltModifier), key == Qt::Key_Menu};
    }

    RandomInput Any(bool keysOnly, bool dialogOpened)
    {
        std::vector<RandomInput> choices;
        for (Qt::Key key : {Qt::Key_A, Qt::Key_K, Qt::Key_4, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Escape,
                            Qt::Key_Return, Qt::Key_Up, Qt::Key_Down, Qt::Key_Menu, Qt::Key_Home, Qt::Key_End,
                            Qt::Key_C, Qt::Key_D})
            choices.push_back(Key(key));
        choices.push_back(Key(Qt::Key_R, Qt::AltModifier));
        choices.push_back(Key(Qt::Key_A, Qt::ControlModifier));
        // Longer than the typing interval: a typed search starts anew.
        choices.push_back({"a pause", [](MixedPage&, QWindow*) { PauseFor(kGuardPauseMs); }});
        if (!dialogOpened)
            choices.push_back(Key(Qt::Key_O, Qt::AltModifier));
        if (DeadKeysTyped())
            choices.push_back({"dead acute, e", [](MixedPage&, QWindow* window) {
                                   TypeKey(Qt::Key_Dead_Acute, window);
                                   TypeKey(Qt::Key_E, window);
                               }});
        if (!keysOnly) {
            const int row = Pick(5);
            const int notch = Pick(2);
            choices.push_back({"a click into the name", [](MixedPage& p, QWindow*) { ClickThroughWindow(*p.edtName); },
                               true});
            choices.push_back({"a click into the note", [](MixedPage& p, QWindow*) { ClickThroughWindow(*p.edtNote); },
                               true});
            choices.push_back({"a click on the level",
                               [](MixedPage& p, QWindow*) {
                                   ClickThroughWindow(*p.spnLevel, QPoint(8, p.spnLevel->height() / 2));
                               },
                               true});
            choices.push_back({"a click on row " + std::to_string(row),
                               [row](MixedPage& p, QWindow*) {
                                   ClickThroughWindow(*p.lstRows->viewport(),
                                                      p.lstRows->visualItemRect(p.lstRows->topLevelItem(row)).center());
                               },
                               true});
            choices.push_back({"a click on Read", [](MixedPage& p, QWindow*) { ClickThroughWindow(*p.btnRead); }, true});
            if (!dialogOpened)
                choices.push_back({"a click on Open", [](MixedPage& p, QWindow*) { ClickThroughWindow(*p.btnOpen); },
                                   true, true});
            choices.push_back({std::string("a wheel turn on the level ") + (notch ? "up" : "down"),
                               [notch](MixedPage& p, QWindow*) { WheelThroughWindow(*p.spnLevel, notch == 1); }, true});
            choices.push_back({std::string("the level's ") + (notch ? "up" : "down") + " arrow held",
                               [notch](MixedPage& p, QWindow*) {
                                   // At the arrow's end of the box, held until the level
                                   // went all the way.
                                   const int y = notch ? p.spnLevel->height() / 4 : p.spnLevel->height() * 3 / 4;
                                   HoldThroughWindow(*p.spnLevel, QPoint(p.spnLevel->width() - 6, y), kGuardHoldMs);
                               },
                               true});
            choices.push_back({"a wheel turn on the rows",
                               [](MixedPage& p, QWindow*) { WheelThroughWindow(*p.lstRows->viewport(), false); }, true});
            choices.push_back({"a drag across the name's first letters",
                               [](MixedPage& p, QWindow*) {
                                   DragThroughWindow(*p.edtName, QPoint(2, p.edtName->height() / 2),
                                                     QPoint(p.edtName->width() / 3, p.edtName->height() / 2));
                               },
                               true});
        }
        return choices[static_cast<std::size_t>(Pick(static_cast<int>(choices.size())))];
    }

    std::mt19937 random_;
};

// The seed of this run's new sequences: VEK_KEPT_INPUT_SEED replays one.
unsigned NewSeed()
{
    bool given = false;
    const unsigned seed = qEnvironmentVariable("VEK_KEPT_INPUT_SEED").toUInt(&given);
    return given ? seed : static_cast<unsigned>(std::random_device{}());
}

// Random sequences of the operator's input over a page whose poll waits:
// made during the poll's wait and handed on, each ends as the same input
// made directly (the texts, the focus, the unit on screen, the windows open).
// A fixed set of seeds, and a new one each run, printed for a replay.
// Under X only: there a window manager activates windows and closes them
// (Alt+F4) and the keyboard composes dead keys, as for the operator.
TEST_F(HandedOnSequenceGuard, RandomInputKeptDuringAPollEndsAsTheSameInputMadeDirectly)
{
    if (!UnderRealWindowSystem())
        GTEST_SKIP() << "needs a real window system (tests/support/x11/with-x-server.sh)";
    // Seeds whose sequences between them make every kind of input above;
    // VEK_KEPT_INPUT_SEEDS=n runs the seeds 1 to n instead (the long run).
    std::vector<unsigned> seeds = {1, 7, 13, 23, 30, 59};
    if (const int many = qEnvironmentVariableIntValue("VEK_KEPT_INPUT_SEEDS"); many > 0) {
        seeds.clear();
        for (int seed = 1; seed <= many; ++seed)
            seeds.push_back(static_cast<unsigned>(seed));
    }
    const unsigned newSeed = NewSeed();
    seeds.push_back(newSeed);
    const int typingInterval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(kGuardTypingIntervalMs);
    std::cout << "random kept-input sequences: new seed " << newSeed << " (VEK_KEPT_INPUT_SEED=" << newSeed
              << " replays it)" << std::endl;
    std::vector<std::string> caught;
    for (const unsigned seed : seeds) {
        RandomSequences random(seed);
        bool secondWindow = false;
        const auto inputs = std::make_shared<const std::vector<RandomInput>>(random.Next(&secondWindow));
        std::string what = "seed " + std::to_string(seed) + (seed % 2 == 0 ? " (from Read):" : " (from the name):");
        for (const RandomInput& input : *inputs)
            what += " " + input.what + ";";
        // The inputs up to the one that opens a dialog are the step: made
        // directly, the rest goes into the dialog once it is up.
        std::size_t stepEnds = inputs->size();
        for (std::size_t i = 0; i < inputs->size(); ++i)
            if ((*inputs)[i].opensDialog)
                stepEnds = i + 1;
        const Sequence sequence{
            what.c_str(),
            [secondWindow, onAButton = seed % 2 == 0](MixedPage& p) {
                // The page's own widgets alone take the focus; Open only by a
                // click or its letter.
                for (QWidget* widget : p.window()->findChildren<QWidget*>())
                    if (!IsWithinPage(widget, &p))
                        widget->setFocusPolicy(Qt::NoFocus);
                p.btnOpen->setFocusPolicy(Qt::NoFocus);
                p.btnOpen->setText("&Open");
                p.btnRead->setText("&Read");
                // The focus in a field, or on a button that takes no text
                // (given, not clicked: its read would be the wait).
                ClickThroughWindow(*p.edtName);
                if (onAButton)
                    p.btnRead->setFocus(Qt::OtherFocusReason);
                if (secondWindow)
                    OpenSecondWindowInFront(p);
            },
            [inputs, stepEnds](MixedPage& p) {
                const auto step = std::make_shared<const std::vector<RandomInput>>(inputs->begin(),
                                                                                   inputs->begin() + stepEnds);
                MakeInTurn(p, p.window()->windowHandle(), step, 0);
            },
            false,
            [inputs, stepEnds](MixedPage& p, QWindow* window) { MakeInTurn(p, window, inputs, stepEnds); },
            false,
            nullptr};
        const std::vector<std::string> lines = KeptUnlikeDirect(std::span(&sequence, 1));
        caught.insert(caught.end(), lines.begin(), lines.end());
    }
    QApplication::setKeyboardInputInterval(typingInterval);
    EXPECT_TRUE(caught.empty()) << "random input kept and handed on that did not end as made directly:"
                                << Lines(caught);
    EXPECT_EQ(NestedReplyWaits(), 0);
}

}  // namespace handed_on
}  // namespace
