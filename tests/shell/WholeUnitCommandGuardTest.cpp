// A page held to what its unit gave, across the commands that make a unit
// change itself: for every emulated kind, the unit is read on every tab
// (every Get, Read and Refresh pressed), then each entry of the toolbar and
// the menus that acts on the unit shown runs, as the operator chooses it.
// While it runs the unit answers nothing but the common commands (remote
// load and save, factory setting, restart) and a configuration upload, so
// nothing the page holds afterwards was given since; each entry runs once
// answered and once with its answer lost (the unit took it, its reply never
// came). An entry that made the unit change itself (it took a command that
// loads, resets or restarts it, or an upload) is then judged: every
// write of every tab and every output tab, and every editor whose OK writes,
// is pressed, and each sends the unit nothing and tells the operator why,
// unless the button is disabled. A write that goes out carries values from
// before the command: the unit's configuration as it was undone without a
// word. An entry that only copies what the unit holds (remote save, a
// download to a file) leaves the page's reads standing for the next one.
//
// A page that loads a file of its own format writes what the file holds: its
// Local Load is the operator's change, not judged here; so is the encoder's
// Factory Setting, its page's defaults sent by Confirm.
//
// The operator's other way back to a unit is judged alike: the unit read
// whole, a unit of another kind chosen, the unit chosen again while it
// answers nothing. Its page then holds what a window that showed only silent
// units holds (SetOnUnreadUnit): every write sends nothing and tells why.
#include "MainWindowFixture.h"
#include "PageWalk.h"
#include "WalkAnswerer.h"

#include "frames/TDevMange.h"
#include "frames/TfmDev.h"
#include "shell/mainwindow/TPageControl.h"
#include "core/CommonCommands.h"
#include "support/HeadEndEmulator.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <fstream>
#include <iomanip>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

using namespace vek;
using namespace vek::test;

// Named, so the unity build keeps these apart from the other guards' helpers.
namespace whole_unit_guard {

constexpr std::chrono::milliseconds kTakenCap{5000};

// While armed, the unit answers only the common commands (47 09, 47 0A,
// 47 0B and 47 15 echoed) and a configuration upload (47 B1, its blocks,
// its end) taken block by block, as any unit takes it. Everything else goes
// unanswered. With the answer lost, the unit takes the command (or the
// upload's first block) but its reply never arrives. It notes the requests
// by which the unit changed itself: a command that loads, resets or
// restarts it, or an upload.
class CommandOnly : public RequestJudge {
public:
    void Arm(bool armed, bool answerLost = false)
    {
        std::lock_guard lock(mutex_);
        armed_ = armed;
        lost_ = answerLost;
        changes_.clear();
    }
    // The heads of the requests, while armed, by which the unit changed
    // itself; empty when it only copied what it holds.
    std::string Changes() const
    {
        std::lock_guard lock(mutex_);
        std::string heads;
        for (const Bytes& head : changes_)
            heads += (heads.empty() ? "" : ", ") + HexBytes(head);
        return heads;
    }

    RequestFate Judge(const Bytes& request, bool silent) override
    {
        std::lock_guard lock(mutex_);
        if (armed_ && ChangesTheUnit(request))
            changes_.insert(Bytes(request.begin(), request.begin() + 2));
        if (silent)
            return RequestFate::Silenced;
        if (!armed_)
            return RequestFate::Answered;
        if (lost_ && (IsCommand(request) || (IsUpload(request) && request[0] != 0x47)))
            return RequestFate::ReplyLost;
        return IsCommand(request) || IsUpload(request) ? RequestFate::Answered : RequestFate::Silenced;
    }
    void Deliver(const Bytes& request, std::vector<FakeDevice::Reply>& replies) override
    {
        std::lock_guard lock(mutex_);
        if (!armed_)
            return;
        if (IsCommand(request)) {
            replies = {{request, {}, {}}};
            return;
        }
        if (!IsUpload(request))
            return;
        replies.clear();
        if (request[0] == 0x47) {
            block_ = 0;
        } else if (request[0] == 0x01) {
            ++block_;
        } else {
            return;  // the end: nothing to answer
        }
        Bytes want = {std::uint8_t(block_ >> 8), std::uint8_t(block_)};
        want.insert(want.end(), kTransfer.begin(), kTransfer.end());
        replies.push_back({want, {}, {}});
    }

    // A request the armed judge leaves unanswered, told by its head alone:
    // every 47 request but a command's and an upload's start.
    static bool UnansweredByItsHead(const Bytes& head)
    {
        return head.size() >= 2 && head[0] == 0x47 && !IsCommand(Bytes(head.begin(), head.begin() + 2)) &&
               head[1] != 0xB1;
    }
    // The same with the command's answer lost: its own wait ends at once too.
    static bool UnansweredWhenLost(const Bytes& head)
    {
        return UnansweredByItsHead(head) || IsCommand(head);
    }

private:
    static bool IsCommand(const Bytes& r)
    {
        return r.size() == 2 && r[0] == 0x47 &&
               (r[1] == kCmdRemoteSave || r[1] == kCmdRemoteLoad || r[1] == kCmdFactorySetting || r[1] == kCmdRestart);
    }
    static bool IsUpload(const Bytes& r)
    {
        if (r.size() == 8 && r[0] == 0x47 && r[1] == 0xB1)
            return true;
        return r.size() >= 5 && (r[0] == 0x01 || r[0] == 0x02) && Bytes(r.begin() + 1, r.begin() + 5) == kTransfer;
    }
    // Remote save copies what the unit holds; every other command and an
    // upload's start make it change itself.
    static bool ChangesTheUnit(const Bytes& r)
    {
        return (IsCommand(r) && r[1] != kCmdRemoteSave) || (r.size() == 8 && r[0] == 0x47 && r[1] == 0xB1);
    }

    inline static const Bytes kTransfer = {0x5E, 0x11, 0x0C, 0x07};
    mutable std::mutex mutex_;
    bool armed_ = false;
    bool lost_ = false;
    std::set<Bytes> changes_;
    int block_ = 0;
};

// Agrees to every box and dialog, and offers the file to every file dialog.
class CommandAnswerer : public WalkAnswerer {
public:
    explicit CommandAnswerer(QString file) : WalkAnswerer(WalkAnswerer::Agree), file_(std::move(file)) {}
    QString answerFile(const FileDialogRequest&) override { return file_; }

private:
    QString file_;
};

std::string KindName(int kind)
{
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << std::setw(2) << std::setfill('0') << kind;
    return out.str();
}

class WholeUnitCommandGuard : public MainWindowFixture, public ::testing::WithParamInterface<int> {
protected:
    WholeUnitCommandGuard()
    {
        // The monitor walks the tree once, when the window shows, then rests.
        constexpr int kHourMs = 60 * 60 * 1000;
        env.MonitorPauses = {.unitPauseMs = 1, .passPauseMs = kHourMs, .retryWaitMs = kHourMs, .encoderPort = 1000};
        std::ofstream(file_.toStdString(), std::ios::binary) << std::string(700, '\x5A');
    }

    int kind() const { return GetParam(); }

    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    void select(DevNodeId node)
    {
        click(node);
        Settle();
        if (TfmDev* frame = GetCurDevFrame(); frame && frame->Timer1)
            frame->Timer1->stop();  // the status poll is not what is judged
    }

    // Calls visit with every tab of the shown page shown in turn: its sheets,
    // then the tabs inside each, as the operator opens them.
    template <class Visit>
    void everyTab(const Visit& visit)
    {
        EveryTab(*w->PageControl1, [this] { Settle(); }, visit);
        if (w->PageControl1->PageCount() > 0)
            w->PageControl1->SetActivePage(w->PageControl1->Page(0));
        Settle();
    }

    // Every read button of the shown tab, as the operator reads a working unit:
    // each once, so an output the walk turns to later stays unread.
    static void PressReads(QWidget& sheet, std::set<const QPushButton*>& pressed)
    {
        static const QRegularExpression reads(QStringLiteral("get|read|refresh"),
                                              QRegularExpression::CaseInsensitiveOption);
        std::vector<QPointer<QPushButton>> buttons;
        for (QPushButton* button : sheet.findChildren<QPushButton*>())
            if ((button->objectName() + QLatin1Char(' ') + button->text()).contains(reads) && !SaysItWrites(*button))
                buttons.emplace_back(button);
        for (const QPointer<QPushButton>& button : buttons)
            if (button && button->isVisible() && button->isEnabled() && pressed.insert(button).second) {
                QTest::mouseClick(button, Qt::LeftButton);
                Settle();
            }
    }

    // Write buttons that send values read before: a Modify acts on the row
    // the operator selected, a Reset is a command of its own.
    static bool SendsValuesRead(const QPushButton& button)
    {
        static const QRegularExpression others(QStringLiteral("modif|reset"), QRegularExpression::CaseInsensitiveOption);
        return PressedAsAWrite(button) && !(button.objectName() + QLatin1Char(' ') + button.text()).contains(others);
    }

    // Presses every write button the shown tab shows and has not pressed yet;
    // each press that wrote or said nothing makes a line.
    void pressWrites(QWidget& sheet, PressedButtons& pressed, const std::set<Bytes>& reads,
                     std::vector<std::string>& faults)
    {
        std::vector<QPointer<QPushButton>> buttons;
        for (QPushButton* button : sheet.findChildren<QPushButton*>())
            buttons.emplace_back(button);
        for (QPushButton* button : {w->BitBtn1, w->BitBtn2})
            buttons.emplace_back(button);  // the encoder pages' Confirm is the window's own
        FakeDevice& unit = unit_->device();
        for (const QPointer<QPushButton>& button : buttons) {
            if (!button || !button->isVisible() || !SendsValuesRead(*button) || !button->isEnabled() ||
                !pressed.Insert(*button))
                continue;
            const std::string name = button->objectName().toStdString() + " \"" + button->text().toStdString() + "\"";
            unit.waitUntilTaken(kTakenCap);
            const std::size_t before = unit.receivedCount();
            const int messagesBefore = answers_.messages;
            QTest::mouseClick(button, Qt::LeftButton);
            Settle();
            unit.waitUntilTaken(kTakenCap);
            std::string wrote;
            const auto received = unit.received();
            for (std::size_t i = before; i < received.size(); ++i)
                if (!reads.count(received[i].bytes) && received[i].bytes.size() > kLongestBareRead)
                    wrote += " [" + HexBytes(received[i].bytes) + "]";
            if (!wrote.empty())
                faults.push_back(name + " wrote" + wrote);
            else if (answers_.messages == messagesBefore)
                faults.push_back(name + " sent nothing and said nothing");
        }
    }

    // The entries of the toolbar and of every menu, in the window's order,
    // that act on the unit shown.
    std::vector<QPointer<QAction>> unitCommands() const
    {
        std::vector<QPointer<QAction>> entries;
        const auto take = [&](const QList<QAction*>& from) {
            for (QAction* entry : from)
                if (!entry->isSeparator() && !entry->menu() && entry->isVisible() && w->ActsOnShownUnit(*entry) &&
                    std::find(entries.begin(), entries.end(), entry) == entries.end())
                    entries.emplace_back(entry);
        };
        take(w->ToolBar1->actions());
        for (QAction* title : w->menuBar()->actions())
            if (QMenu* menu = title->menu(); menu && title->isVisible())
                take(menu->actions());
        return entries;
    }

    // Every write of every tab pressed, judged against what the unit received
    // from datagram from on (the page's reads, a command's own datagrams).
    void pressEveryWriteAfter(std::size_t from, std::vector<std::string>& faults)
    {
        FakeDevice& unit = unit_->device();
        unit.waitUntilTaken(kTakenCap);
        std::set<Bytes> reads;
        const auto received = unit.received();
        for (std::size_t i = from; i < received.size(); ++i)
            reads.insert(received[i].bytes);
        PressedButtons pressed;
        everyTab([&](QWidget& sheet) { pressWrites(sheet, pressed, reads, faults); });
    }

    // The unit read on every tab; what it received from then on counts as
    // what the page asked.
    std::size_t readWhole()
    {
        FakeDevice& unit = unit_->device();
        unit_->WaitAwake();  // a restart's quiet moment is over
        unit.waitUntilTaken(kTakenCap);
        const std::size_t from = unit.receivedCount();
        std::set<const QPushButton*> read;
        everyTab([&read](QWidget& sheet) { PressReads(sheet, read); });
        return from;
    }

    // The entry chosen with the unit answering only the commands: the heads
    // of the requests by which the unit changed itself (none when it did not).
    std::string runEntry(QAction& entry, bool answerLost)
    {
        judge_.Arm(true, answerLost);
        // Every request but the command and its upload goes unanswered: its
        // wait ends at once instead of running out.
        ShortWaitScope::WaitNotWhen(answerLost ? &CommandOnly::UnansweredWhenLost : &CommandOnly::UnansweredByItsHead);
        entry.trigger();
        Settle();
        unit_->device().waitUntilTaken(kTakenCap);
        return judge_.Changes();
    }

    // The window shown and the unit of this kind, online, on a point of its
    // own, judged: the point and the unit's node.
    std::pair<DevNodeId, DevNodeId> placeUnit(const char* pointName)
    {
        create();
        w->show();
        Settle();
        unit_ = std::make_unique<HeadEndUnit>(EmulatedProfilesByKind().at(kind()));
        unit_->SetJudge(&judge_);
        const DevNodeId point = w->Tree().addFreqPoint(pointName);
        return {point, unitOn(unit_->device(), kind(), point, true)};
    }
    // The unit listed online and chosen; false, and no longer listed, when
    // the window shows no page of its own for it.
    bool selectOwnPage(DevNodeId node)
    {
        GetDevMange().Add(unit_->ip(), kind());
        select(node);
        if (w->PageControl1->ActivePage())
            return true;
        GetDevMange().Remove(unit_->ip(), kind());
        return false;
    }

    const QTemporaryDir fileDir_;
    const QString file_ = fileDir_.filePath("another.cfg");
    CommandAnswerer answers_{file_};
    const ShortWaitScope shortWaits_{kGuardWaitMs};
    CommandOnly judge_;
    std::unique_ptr<HeadEndUnit> unit_;
};

TEST_P(WholeUnitCommandGuard, AfterAWholeUnitCommandNoWriteSendsWhatTheUnitGaveBefore)
{
    const DevNodeId node = placeUnit("whole").second;
    if (!w->ItemOfNode(node))
        GTEST_SKIP() << "not a kind of the tree";
    if (!selectOwnPage(node))
        GTEST_SKIP() << "no page of its own for " << KindName(kind());
    std::string report;
    std::vector<std::string> ran;
    // Two entries that change the unit by the same requests (a toolbar button
    // and its menu entry) reach it alike: the writes are pressed after the
    // first of them.
    std::set<std::string> judged;
    for (const bool answerLost : {false, true}) {
        std::optional<std::size_t> readFrom;
        for (const QPointer<QAction>& entry : unitCommands()) {
            if (!entry || !entry->isEnabled())
                continue;
            if (!readFrom)
                readFrom = readWhole();
            const std::string changes = runEntry(*entry, answerLost);
            const std::string name = entry->objectName().toStdString() + " \"" + entry->text().toStdString() + "\"" +
                                     (answerLost ? " (its answer lost)" : "");
            ran.push_back(name + (changes.empty() ? "" : " changed the unit by " + changes));
            std::vector<std::string> faults;
            if (!changes.empty() && judged.insert(changes + (answerLost ? " lost" : "")).second)
                pressEveryWriteAfter(*readFrom, faults);
            ShortWaitScope::WaitNotWhen(nullptr);
            judge_.Arm(false);
            if (!changes.empty())
                readFrom.reset();  // the page reads the unit afresh before the next entry
            for (const std::string& fault : faults)
                report += "\n  after " + name + ": " + fault;
        }
    }
    GetDevMange().Remove(unit_->ip(), kind());
    w.reset();  // no page asks the unit once it is gone
    unit_->SetJudge(nullptr);
    std::string entries;
    for (const std::string& line : ran)
        entries += "\n  " + line;
    EXPECT_TRUE(report.empty()) << KindName(kind()) << " wrote what the unit gave before a command that changed it, "
                                                       "or refused without a word:"
                                << report << "\nentries run:" << entries;
}

// The unit read whole, a unit of another kind chosen (its own page shown),
// then the unit chosen again while it answers nothing: the page shown again
// holds nothing the unit gave before, as a fresh window that opened it first.
TEST_P(WholeUnitCommandGuard, ComeBackToAfterAnotherKindNoWriteSendsWhatTheUnitGaveBefore)
{
    const auto [point, node] = placeUnit("way back");
    if (!w->ItemOfNode(node))
        GTEST_SKIP() << "not a kind of the tree";
    // Another kind with a page of its own: the single-output multiplexer,
    // or the QAM modulator for the multiplexer itself.
    FakeDevice other("127.0.0.3");
    const int otherKind = kind() == 2 ? 3 : 2;
    const DevNodeId elsewhere = unitOn(other, otherKind, point, true);
    if (!selectOwnPage(node))
        GTEST_SKIP() << "no page of its own for " << KindName(kind());
    FakeDevice& unit = unit_->device();
    std::set<const QPushButton*> read;
    everyTab([&read](QWidget& sheet) { PressReads(sheet, read); });
    unit.waitUntilTaken(kTakenCap);
    const std::size_t from = unit.receivedCount();

    ShortWaitScope::WaitForNone(true);
    select(elsewhere);
    judge_.Arm(true);  // from here on the unit answers no read
    select(node);
    std::vector<std::string> faults;
    if (w->PageControl1->ActivePage()) {
        pressEveryWriteAfter(from, faults);
    }
    ShortWaitScope::WaitForNone(false);
    judge_.Arm(false);
    GetDevMange().Remove(unit_->ip(), kind());
    w.reset();
    unit_->SetJudge(nullptr);
    std::string report;
    for (const std::string& fault : faults)
        report += "\n  " + fault;
    EXPECT_TRUE(report.empty()) << KindName(kind()) << ", come back to after a unit of another kind, wrote what "
                                                       "it gave before, or refused without a word:"
                                << report;
}

INSTANTIATE_TEST_SUITE_P(EveryEmulatedKind, WholeUnitCommandGuard, ::testing::ValuesIn(EmulatedUdpKinds()),
                         [](const ::testing::TestParamInfo<int>& info) { return KindName(info.param); });

}  // namespace whole_unit_guard
