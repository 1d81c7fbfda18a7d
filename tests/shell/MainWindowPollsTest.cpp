// A minute of polls against a shown unit that never answers them, with the
// operator clicking and typing in the main window between and during the
// polls: nothing the operator does is lost.
#include "support/qt/EventWait.h"
#include "MainWindowFixture.h"

#include "core/DeviceLink.h"
#include "core/Selection.h"
#include "platform/ReplyWait.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kPolledType = 0xE4;
const Bytes kPolledStatus = B({0x47, 0x4A, 0x21});  // the unit never answers it
constexpr int kPolledPeriodMs = 1000;
constexpr int kPolledWaitMs = 1000;

// A page that polls its unit's status, with a button and an edit.
class PollingFrame : public ProbeFrame {
public:
    PollingFrame(QWidget* owner, const FakeDevice& dev) : ProbeFrame(owner, kPolledType), dev_(dev)
    {
        btnCount = new QPushButton("Count", this);
        edtDigits = new QLineEdit(this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(btnCount);
        layout->addWidget(edtDigits);
        QObject::connect(btnCount, &QPushButton::clicked, [this] { ++clicks; });
        tmrStatus = new QTimer(this);
        tmrStatus->setInterval(3600 * 1000);  // ticked by the test's clock
        ConnectPollTimer(tmrStatus, this, [this] {
            ++polls;
            u8 buf[64] = {};
            std::copy(kPolledStatus.begin(), kPolledStatus.end(), buf);
            UdpRequest(dev_.ip(), dev_.port(), buf, sizeof buf, static_cast<int>(kPolledStatus.size()), kPolledWaitMs);
        });
    }
    void Tick()
    {
        QTimerEvent tick(tmrStatus->timerId());
        QCoreApplication::sendEvent(tmrStatus, &tick);
    }

    QPushButton* btnCount;
    QLineEdit* edtDigits;
    QTimer* tmrStatus;
    int clicks = 0;
    int polls = 0;

private:
    const FakeDevice& dev_;
};

class MainWindowPolls : public MainWindowFixture {
protected:
    MainWindowPolls()
    {
        dev.silentTo(kPolledStatus);
        RegisterDeviceType(kPolledType, "Polling",
                           [this](QWidget* owner) {
                               frame = new PollingFrame(owner, dev);
                               return frame;
                           },
                           true);
        LoadDevTypeList();
    }

    // The window shown, with three silent units of type under one point;
    // false when it never showed.
    bool showThreeSilentUnits(int type)
    {
        env.SelectionSettleMs = 0;
        create();
        w->resize(900, 700);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return false;
        const DevNodeId point = w->Tree().addFreqPoint("P");
        for (FakeDevice& unit : units) {
            unit.silentTo(kPolledStatus);
            nodes.push_back(unitOn(unit, type, point));
        }
        return true;
    }
    // Where a click on node's row lands, in the window.
    QPoint rowAt(DevNodeId node)
    {
        QTreeWidgetItem* item = w->ItemOfNode(node);
        w->TreeView1->scrollToItem(item);
        return w->TreeView1->viewport()->mapTo(w.get(), w->TreeView1->visualItemRect(item).center());
    }

    FakeDevice dev;
    PollingFrame* frame = nullptr;
    FakeDevice units[3];
    std::vector<DevNodeId> nodes;
};

}  // namespace

TEST_F(MainWindowPolls, AMinuteOfPollsOfASilentUnitLosesNoClickAndNoKey)
{
    create();
    w->resize(900, 700);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QWindow* window = w->windowHandle();
    const DevNodeId unit = unitOn(dev, kPolledType, w->Tree().addFreqPoint("P"));
    QTreeWidgetItem* item = w->ItemOfNode(unit);
    ASSERT_NE(item, nullptr);
    w->TreeView1->scrollToItem(item);
    QTest::mouseClick(window, Qt::LeftButton, {},
                      w->TreeView1->viewport()->mapTo(w.get(), w->TreeView1->visualItemRect(item).center()));
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame && frame->isVisible() && !ReplyWaitActive(); }));
    frame->tmrStatus->start();
    const auto at = [&](QWidget* widget) { return widget->mapTo(w.get(), widget->rect().center()); };

    // The operator acts every 230 ms: a click on the button, or a click into
    // the edit and a digit at its end.
    int now = 0;
    int nextAction = 100;
    int action = 0;
    int clicksMade = 0;
    QString typed;
    int actionsDuringPolls = 0;
    const auto actUntil = [&](int until, bool duringPoll) {
        for (; nextAction < until; nextAction += 230, ++action) {
            actionsDuringPolls += duringPoll ? 1 : 0;
            if (action % 2 == 0) {
                QTest::mouseClick(window, Qt::LeftButton, {}, at(frame->btnCount));
                ++clicksMade;
            } else {
                const QChar digit = QChar('0' + action % 10);
                QTest::mouseClick(window, Qt::LeftButton, {}, at(frame->edtDigits));
                QTest::keyClick(window, Qt::Key_End);
                QTest::keyClick(window, digit.toLatin1());
                typed += digit;
            }
        }
    };
    WaitTimeScope clock([&](int ms) {
        actUntil(now + ms, true);
        now += ms;
    });
    for (int poll = 0; poll < 30; ++poll) {
        actUntil(now + kPolledPeriodMs, false);
        now += kPolledPeriodMs;
        frame->Tick();
        // What the poll kept is all handed on before its timer ticks again.
        ASSERT_TRUE(ProcessEventsUntil([] { return !KeptInputWaits(); }));
    }
    // The window goes on turning: what is still kept goes on.
    ASSERT_TRUE(ProcessEventsUntil([] { return !KeptInputWaits(); }));

    EXPECT_EQ(frame->polls, 30);
    EXPECT_GE(now, 59000) << "a minute";
    EXPECT_GT(actionsDuringPolls, 100) << "half of the minute was spent in polls";
    EXPECT_EQ(frame->clicks, clicksMade);
    EXPECT_EQ(frame->edtDigits->text(), typed);
    EXPECT_EQ(NestedReplyWaits(), 0);
}

namespace {

constexpr int kReadingType = 0xE5;

// A page that reads its unit each time it is shown, as the family pages do.
class ReadOnShowFrame : public ProbeFrame {
public:
    explicit ReadOnShowFrame(QWidget* owner) : ProbeFrame(owner, kReadingType) {}
    void SetActive(bool active) override
    {
        ProbeFrame::SetActive(active);
        if (!active)
            return;
        u8 buf[64] = {};
        std::copy(kPolledStatus.begin(), kPolledStatus.end(), buf);
        UdpRequest(GetIp(), GetPort(), buf, sizeof buf, static_cast<int>(kPolledStatus.size()), 3000);
    }
};

}  // namespace

// Arriving on a silent unit with the arrow key, the next Down and a click on
// the tree during the page's reads take effect once the reads are over.
TEST_F(MainWindowPolls, KeysAndClicksDuringASilentUnitsReadsOnShowingTakeEffect)
{
    RegisterDeviceType(kReadingType, "Reading", [](QWidget* owner) { return new ReadOnShowFrame(owner); }, true);
    LoadDevTypeList();
    ASSERT_TRUE(showThreeSilentUnits(kReadingType));
    QWindow* window = w->windowHandle();
    const auto shownPort = [&] { return GetCurDevPort(); };
    // Down onto the second unit; during its reads, Down again, then (during
    // the third unit's reads) a click back on the first.
    std::vector<int> readsOn;
    bool acting = false;
    WaitTimeScope clock([&](int) {
        if (!acting)
            return;
        readsOn.push_back(GetCurDevPort());
        if (readsOn.size() == 1) {
            QTest::keyClick(window, Qt::Key_Down);
        } else if (readsOn.size() == 2) {
            QTest::mouseClick(window, Qt::LeftButton, {}, rowAt(nodes[0]));
        }
    });
    click(nodes[0]);
    ASSERT_TRUE(ProcessEventsUntil([&] { return shownPort() == units[0].port() && !ReplyWaitActive(); }));
    acting = true;
    w->TreeView1->setFocus();
    QTest::keyClick(window, Qt::Key_Down);
    ASSERT_TRUE(ProcessEventsUntil([&] { return readsOn.size() >= 3 && !ReplyWaitActive(); }));
    QApplication::processEvents();

    EXPECT_EQ(readsOn, (std::vector<int>{units[1].port(), units[2].port(), units[0].port()}));
    EXPECT_EQ(shownPort(), units[0].port());
    EXPECT_EQ(NestedReplyWaits(), 0);
}

namespace {

constexpr int kLevelType = 0xE6;

// A page with a level, that reads its unit each time it is shown and polls
// it (ticked by the test).
class LevelFrame : public ProbeFrame {
public:
    explicit LevelFrame(QWidget* owner) : ProbeFrame(owner, kLevelType)
    {
        spnLevel = new QSpinBox(this);
        spnLevel->setRange(0, 9);
        spnLevel->setValue(5);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(spnLevel);
        tmrStatus = new QTimer(this);
        tmrStatus->setInterval(3600 * 1000);
        ConnectPollTimer(tmrStatus, this, [this] { AskSilent(); });
    }
    void SetActive(bool active) override
    {
        ProbeFrame::SetActive(active);
        if (active)
            AskSilent();
    }
    void Tick()
    {
        QTimerEvent tick(tmrStatus->timerId());
        QCoreApplication::sendEvent(tmrStatus, &tick);
    }

    QSpinBox* spnLevel;
    QTimer* tmrStatus;

private:
    void AskSilent()
    {
        u8 buf[64] = {};
        std::copy(kPolledStatus.begin(), kPolledStatus.end(), buf);
        UdpRequest(GetIp(), GetPort(), buf, sizeof buf, static_cast<int>(kPolledStatus.size()), 1000);
    }
};

}  // namespace

// During a poll the operator picks another unit in the tree and clicks the
// page's level; during that unit's reads, Down: it was meant for the level,
// where the click left the focus, not for the tree.
TEST_F(MainWindowPolls, AKeyTypedDuringTheReadsOfAPickedUnitGoesWhereTheLaterClickLeftTheFocus)
{
    LevelFrame* levels = nullptr;
    RegisterDeviceType(kLevelType, "Level",
                       [&levels](QWidget* owner) {
                           levels = new LevelFrame(owner);
                           return levels;
                       },
                       true);
    LoadDevTypeList();
    ASSERT_TRUE(showThreeSilentUnits(kLevelType));
    QWindow* window = w->windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, {}, rowAt(nodes[0]));
    ASSERT_TRUE(ProcessEventsUntil([&] { return levels && levels->isVisible() && !ReplyWaitActive(); }));
    ASSERT_EQ(GetCurDevPort(), units[0].port());
    ASSERT_TRUE(w->TreeView1->hasFocus());

    int waits = 0;
    WaitTimeScope clock([&](int) {
        if (++waits == 1) {
            // The poll's wait.
            QTest::mouseClick(window, Qt::LeftButton, {}, rowAt(nodes[1]));
            QTest::mouseClick(window, Qt::LeftButton, {}, levels->spnLevel->mapTo(w.get(), QPoint(8, 8)));
        } else if (waits == 2) {
            // The second unit's reads, handed on from the click on its row.
            QTest::keyClick(window, Qt::Key_Down);
        }
    });
    levels->Tick();
    ASSERT_TRUE(ProcessEventsUntil([&] { return waits >= 2 && !ReplyWaitActive(); }));
    ProcessEventsUntil([] { return false; }, 50);

    EXPECT_EQ(GetCurDevPort(), units[1].port()) << "the tree stays on the unit picked";
    EXPECT_EQ(levels->spnLevel->value(), 4) << "the Down stepped the level";
    EXPECT_TRUE(levels->spnLevel->hasFocus());
    EXPECT_EQ(NestedReplyWaits(), 0);
}
