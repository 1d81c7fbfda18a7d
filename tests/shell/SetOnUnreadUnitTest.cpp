// A Set on a unit whose values were never read: every write button of every
// tab of every emulated kind's page is pressed on a unit that never answers,
// first in a window that showed only silent units, then after a working unit
// of the kind was read and the silent one selected. Each press sends the
// silent unit nothing and tells the operator why, unless the button is
// disabled: a Set that quietly does nothing leaves the operator believing
// the unit took the values.
#include "MainWindowFixture.h"
#include "WalkAnswerer.h"
#include "PageWalk.h"

#include "frames/TDevMange.h"
#include "frames/TfmDev.h"
#include "shell/mainwindow/TPageControl.h"
#include "support/HeadEndEmulator.h"
#include "support/qt/RunUntilClosed.h"
#include "widgets/progress/TimedProgressDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <chrono>
#include <map>
#include <memory>
#include <set>

using namespace vek;
using namespace vek::test;

namespace {

// Write buttons judged here: those that send values read before. A Modify
// acts on the row the operator selected, a Reset is a command of its own.
bool SendsValuesRead(const QPushButton& button)
{
    static const QRegularExpression others(QStringLiteral("modif|reset"), QRegularExpression::CaseInsensitiveOption);
    return PressedAsAWrite(button) && !(button.objectName() + QLatin1Char(' ') + button.text()).contains(others);
}

// The longest a datagram sent on loopback may take to reach the unit.
constexpr std::chrono::milliseconds kTakenCap{5000};

class SetOnUnreadUnit : public MainWindowFixture {
protected:
    void SetUp() override
    {
        create();
        w->show();
        settle();
        point_ = w->Tree().addFreqPoint("unread");
    }

    void settle() const
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    void select(DevNodeId node)
    {
        click(node);
        settle();
        if (TfmDev* frame = GetCurDevFrame(); frame && frame->Timer1)
            frame->Timer1->stop();  // the status poll is not what is judged
    }

    // Calls visit with every tab of the shown page shown in turn: its sheets,
    // then the tabs inside each, as the operator opens them.
    template <class Visit>
    void everyTab(const Visit& visit)
    {
        EveryTab(*w->PageControl1, [this] { settle(); }, visit);
    }

    // Every read button of the shown tab, as the operator reads a working unit.
    void pressReads(QWidget& sheet, std::set<const QPushButton*>& pressed)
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
                settle();
            }
    }

    // Presses every write button the shown tab shows and has not pressed yet;
    // each press that wrote to the unit or said nothing makes a line.
    void pressWrites(QWidget& sheet, FakeDevice& unit, PressedButtons& pressed,
                     const std::set<Bytes>& reads, std::vector<std::string>& faults)
    {
        // Push buttons: a switch that writes at once is judged elsewhere.
        std::vector<QPointer<QPushButton>> buttons;
        for (QPushButton* button : sheet.findChildren<QPushButton*>())
            buttons.emplace_back(button);
        for (QPushButton* button : {w->BitBtn1, w->BitBtn2})
            buttons.emplace_back(button);  // the encoder pages' Confirm is the window's own
        for (const QPointer<QPushButton>& button : buttons) {
            if (!button || !button->isVisible() || !SendsValuesRead(*button) || !pressed.Insert(*button))
                continue;
            if (!button->isEnabled())
                continue;  // nothing to press: the operator sees it waits for a read
            const std::string name = button->objectName().toStdString() + " \"" + button->text().toStdString() + "\"";
            // What showing the tab sent is the tab's, not the press's, however
            // late a loaded machine hands it to the unit; and what the press
            // sent is its own.
            unit.waitUntilTaken(kTakenCap);
            const std::size_t before = unit.receivedCount();
            const int messagesBefore = answers_.messages;
            QTest::mouseClick(button, Qt::LeftButton);
            settle();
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

    // Every write of every tab of the silent unit's page pressed.
    std::vector<std::string> pressEveryWrite(FakeDevice& silent)
    {
        std::set<Bytes> reads;
        for (const auto& r : silent.received())
            reads.insert(r.bytes);
        PressedButtons pressed;
        std::vector<std::string> faults;
        everyTab([&](QWidget& sheet) { pressWrites(sheet, silent, pressed, reads, faults); });
        return faults;
    }

    WalkAnswerer answers_{WalkAnswerer::Agree};
    const ShortWaitScope shortWaits_{kGuardWaitMs};
    const std::map<int, UnitProfile> emulated_ = EmulatedProfilesByKind();
    FakeDevice silent_{"127.0.0.3"};
    DevNodeId point_ = kNoDevNode;
};

// The faults of every kind, a line each.
std::string Report(const std::map<int, std::vector<std::string>>& byKind)
{
    std::string report;
    for (const auto& [kind, faults] : byKind)
        for (const std::string& fault : faults)
            report += "\n  kind " + std::to_string(kind) + ": " + fault;
    return report;
}

}  // namespace

TEST_F(SetOnUnreadUnit, InAWindowThatShowedOnlySilentUnits)
{
    std::map<int, std::vector<std::string>> faults;
    ShortWaitScope::WaitForNone(true);
    for (const auto& [kind, profile] : emulated_) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        const DevNodeId unit = unitOn(silent_, kind, point_, true);
        if (!w->ItemOfNode(unit))
            continue;  // not a kind of the tree
        GetDevMange().Add(silent_.ip(), kind);
        select(unit);
        if (w->PageControl1->ActivePage())
            faults[kind] = pressEveryWrite(silent_);
        GetDevMange().Remove(silent_.ip(), kind);
        select(point_);
    }
    ShortWaitScope::WaitForNone(false);

    EXPECT_GT(faults.size(), 40u) << "the walk reached the emulated kinds' pages";
    const std::string report = Report(faults);
    EXPECT_TRUE(report.empty()) << "Sets of a silent unit that wrote, or said nothing:" << report;
}

TEST_F(SetOnUnreadUnit, AfterAWorkingUnitOfItsKindWasRead)
{
    std::map<int, std::vector<std::string>> faults;
    for (const auto& [kind, profile] : emulated_) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        HeadEndUnit live(profile);
        const DevNodeId working = unitOn(live.device(), kind, point_, true);
        if (!w->ItemOfNode(working))
            continue;  // not a kind of the tree
        GetDevMange().Add(live.ip(), kind);
        GetDevMange().Add(silent_.ip(), kind);
        select(working);
        std::set<const QPushButton*> read;  // a page's own buttons show on each of its tabs
        everyTab([this, &read](QWidget& sheet) { pressReads(sheet, read); });
        const DevNodeId unit = unitOn(silent_, kind, point_, true);
        ShortWaitScope::WaitForNone(true);
        select(unit);
        if (w->PageControl1->ActivePage())
            faults[kind] = pressEveryWrite(silent_);
        ShortWaitScope::WaitForNone(false);
        GetDevMange().Remove(silent_.ip(), kind);
        GetDevMange().Remove(live.ip(), kind);
        select(point_);
    }

    EXPECT_GT(faults.size(), 40u) << "the walk reached the emulated kinds' pages";
    const std::string report = Report(faults);
    EXPECT_TRUE(report.empty()) << "Sets of a silent unit that wrote, or said nothing:" << report;
}
