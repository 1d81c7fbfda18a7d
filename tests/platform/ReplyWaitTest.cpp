#include "platform/ReplyWait.h"

#include "platform/KeptInput.h"

#include "core/DeviceLink.h"
#include "support/FakeDevice.h"
#include "support/qt/EventWait.h"
#include "platform/UiThreadCall.h"
#include "support/qt/DialogScript.h"
#include "support/qt/RunUntilClosed.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <QDialog>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <thread>
#include <vector>

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;

namespace {

const Bytes kSilent = B({0x47, 0x4A, 0x01});
const Bytes kAnswered = B({0x47, 0x4A, 0x03});
const Bytes kLater = B({0x47, 0x4A, 0x05});

// One request from the UI thread, as a page handler sends it.
int Ask(const FakeDevice& dev, const Bytes& request, int timeoutMs)
{
    u8 buf[64] = {};
    std::copy(request.begin(), request.end(), buf);
    return UdpRequest(dev.ip(), dev.port(), buf, sizeof buf, static_cast<int>(request.size()), timeoutMs);
}

std::vector<Bytes> Heads(const FakeDevice& dev)
{
    std::vector<Bytes> out;
    for (const auto& r : dev.received())
        out.push_back(r.bytes);
    return out;
}

QWidget* Indicator()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == kReplyIndicatorName && w->isVisible())
            return w;
    return nullptr;
}

// Runs the event loop for ms, and for at least as many turns: kept input is
// handed on one event a turn, and a loaded machine fits few turns into ms.
void SpinEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    for (int turns = 0; t.elapsed() < ms || turns < ms; ++turns)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class ReplyWaitTest : public ::testing::Test {
protected:
    ReplyWaitTest()
    {
        dev.silentTo(kSilent);
        dev.onPrefix(kAnswered, FakeDevice::Echo({0x01}));
        dev.onPrefix(kLater, FakeDevice::Echo({0x02}));
        SetReplyIndicatorDelayMs(50);
    }
    ~ReplyWaitTest() override
    {
        // Input kept goes on with the gaps it was made with: what a test left
        // to go is gone before the next test's input.
        ProcessEventsUntil([] { return !ReplyWaitActive() && !KeptInputWaits(); }, 5000);
        SetReplyIndicatorDelayMs(kReplyIndicatorDelayMs);
    }

    FakeDevice dev;
};

}  // namespace

TEST_F(ReplyWaitTest, WindowKeepsRunningWhileTheUiThreadWaitsAndRequestsKeepTheirOrder)
{
    // The process's first window loads fonts and style once; that is not the wait.
    Ask(dev, kSilent, 150);
    dev.clearReceived();

    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> beats;
    bool busyCursorSeen = false;
    QString indicatorText;
    QTimer heartbeat;
    heartbeat.setInterval(20);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        beats.push_back(clock.elapsed());
        const QCursor* cursor = QApplication::overrideCursor();
        busyCursorSeen = busyCursorSeen || (cursor && cursor->shape() == Qt::BusyCursor);
        if (QWidget* box = Indicator())
            indicatorText = box->findChild<QLabel*>("lblReplyWait")->text();
    });
    heartbeat.start();

    const qint64 waitStart = clock.elapsed();
    EXPECT_EQ(Ask(dev, kSilent, 1000), -1);
    const qint64 waitEnd = clock.elapsed();
    EXPECT_GT(Ask(dev, kAnswered, 1000), 0);
    EXPECT_GT(Ask(dev, kLater, 1000), 0);
    heartbeat.stop();

    EXPECT_GE(waitEnd - waitStart, 990);
    std::vector<qint64> during;
    for (qint64 t : beats)
        if (t >= waitStart && t <= waitEnd)
            during.push_back(t);
    ASSERT_GE(during.size(), 5u) << "the timer fired during the wait";
    qint64 gap = during.front() - waitStart;
    for (std::size_t i = 1; i < during.size(); ++i)
        gap = std::max(gap, during[i] - during[i - 1]);
    gap = std::max(gap, waitEnd - during.back());
    std::string list;
    for (qint64 t : during)
        list += std::to_string(t - waitStart) + " ";
    // A blocked wait would show one pause as long as the whole second. The
    // heartbeat keeps about 20 ms on a quiet machine; a scheduler busy with
    // other work stretches it, but never to half of the wait.
    EXPECT_LT(gap, (waitEnd - waitStart) / 2) << "longest pause of the UI thread; beats at " << list;

    EXPECT_TRUE(busyCursorSeen);
    EXPECT_TRUE(indicatorText.contains(QString::fromStdString(dev.ip()))) << indicatorText.toStdString();
    EXPECT_TRUE(indicatorText.contains("47 4A 01")) << indicatorText.toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    SpinEvents(20);
    EXPECT_EQ(Indicator(), nullptr);

    EXPECT_EQ(Heads(dev), (std::vector<Bytes>{kSilent, kAnswered, kLater}));
    EXPECT_EQ(NestedReplyWaits(), 0);
}

TEST_F(ReplyWaitTest, ClicksAndKeysOnTheButtonWhoseActionWaitsDoNotStartItAgain)
{
    QWidget window;
    auto* btnGet = new QPushButton("Get", &window);
    btnGet->setObjectName("btnGet");
    int gets = 0;
    QObject::connect(btnGet, &QPushButton::clicked, [&] {
        ++gets;
        Ask(dev, kSilent, 300);
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    btnGet->setFocus();

    // Clicks and a key while the first Get waits: sent at once, and posted
    // so that they are still queued when the wait ends.
    QTimer::singleShot(60, btnGet, [&] {
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(btnGet, Qt::LeftButton);
        QTest::keyClick(btnGet, Qt::Key_Space);
    });
    QTimer::singleShot(280, btnGet, [&] {
        const QPointF at = btnGet->rect().center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QApplication::postEvent(btnGet, new QMouseEvent(type, at, btnGet->mapToGlobal(at),
                                                            Qt::LeftButton, Qt::LeftButton,
                                                            Qt::NoModifier));
    });
    QTest::mouseClick(btnGet, Qt::LeftButton);
    SpinEvents(400);

    EXPECT_EQ(gets, 1);
    EXPECT_EQ(dev.receivedCount(), 1u);

    // The button works again once the wait is over.
    dev.clearReceived();
    QTest::mouseClick(btnGet, Qt::LeftButton);
    EXPECT_EQ(gets, 2);
    EXPECT_EQ(dev.receivedCount(), 1u);
}

// A button's wait with no input kept leaves nothing behind: effects run at
// once again and a widget's own timer (a held button's repeat) acts.
TEST_F(ReplyWaitTest, AButtonsWaitWithNothingKeptHoldsNothingBackAfterwards)
{
    QWidget window;
    auto* btnGet = new QPushButton("Get", &window);
    auto* btnUp = new QPushButton("+", &window);
    btnUp->setAutoRepeat(true);
    btnUp->setAutoRepeatDelay(5);
    btnUp->setAutoRepeatInterval(5);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(btnGet);
    layout->addWidget(btnUp);
    QObject::connect(btnGet, &QPushButton::clicked, [&] { Ask(dev, kSilent, 300); });
    int ups = 0;
    QObject::connect(btnUp, &QPushButton::clicked, [&] { ++ups; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const WaitTimeScope clock([](int) {});
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, btnGet->mapTo(&window, btnGet->rect().center()));
    SpinEvents(20);

    EXPECT_FALSE(EffectsHeldBack());
    std::vector<std::string> ran;
    RunWhenNothingHolds([&] { ran.push_back("effect"); });
    EXPECT_EQ(ran, std::vector<std::string>{"effect"}) << "with nothing open an effect runs at once";

    const QPoint up = btnUp->mapTo(&window, btnUp->rect().center());
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, up);
    SpinEvents(60);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, up);
    EXPECT_GT(ups, 1) << "the held button repeats";
}

TEST_F(ReplyWaitTest, DeferredWorkRunsOnceAfterTheHandlerNotBetweenItsRequests)
{
    std::vector<std::string> ran;
    // A handler of two requests; work handed over during the first wait asks
    // the unit too, and must neither nest nor slip between the two.
    QTimer::singleShot(30, [&] {
        RunAfterReplyWait([&] {
            ran.push_back("re-read");
            Ask(dev, kLater, 1000);
        });
        RunAfterReplyWait([&] { ran.push_back("report"); });
    });
    Ask(dev, kSilent, 200);
    EXPECT_TRUE(ran.empty()) << "nothing runs while the wait lasts";
    Ask(dev, kAnswered, 1000);
    EXPECT_TRUE(ran.empty()) << "nor between the handler's requests";

    SpinEvents(100);
    EXPECT_EQ(ran, (std::vector<std::string>{"re-read", "report"}));
    EXPECT_EQ(Heads(dev), (std::vector<Bytes>{kSilent, kAnswered, kLater}));
    EXPECT_EQ(NestedReplyWaits(), 0);

    // Outside a wait the work runs at once.
    RunAfterReplyWait([&] { ran.push_back("now"); });
    EXPECT_EQ(ran.back(), "now");
}

TEST_F(ReplyWaitTest, PollTimerSkipsTheTicksThatFallIntoAWait)
{
    int ticks = 0;
    int ticksDuringWait = 0;
    int ticksToldAsPolls = 0;
    QTimer poll;
    poll.setInterval(10);
    ConnectPollTimer(&poll, &poll, [&] {
        ++ticks;
        ticksDuringWait += ReplyWaitActive() ? 1 : 0;
        ticksToldAsPolls += PollTickRunning() ? 1 : 0;
        Ask(dev, kAnswered, 1000);
    });
    poll.start();
    Ask(dev, kSilent, 300);
    EXPECT_EQ(ticks, 0);
    SpinEvents(100);
    poll.stop();

    EXPECT_GT(ticks, 0) << "the poll comes again after the wait";
    EXPECT_EQ(ticksDuringWait, 0);
    EXPECT_EQ(ticksToldAsPolls, ticks);
    EXPECT_FALSE(PollTickRunning()) << "an action's request is no poll's";
    EXPECT_EQ(Heads(dev).front(), kSilent);
    EXPECT_EQ(NestedReplyWaits(), 0);
}

TEST_F(ReplyWaitTest, OtherThreadsWaitInTheLinkAsBefore)
{
    int reply = 0;
    std::thread worker([&] { reply = Ask(dev, kSilent, 200); });
    worker.join();
    EXPECT_EQ(reply, -1);
    EXPECT_FALSE(ReplyWaitActive());
    EXPECT_EQ(Indicator(), nullptr);
}

TEST_F(ReplyWaitTest, EffectsWaitForAPagesDialogWhileAWorkersCallsGetThrough)
{
    std::vector<std::string> ran;
    int ticksDuringDialog = 0;
    bool dialogOpen = false;
    QTimer poll;
    poll.setInterval(5);
    ConnectPollTimer(&poll, &poll, [&] { ticksDuringDialog += dialogOpen ? 1 : 0; });
    poll.start();

    DialogScript dialogs;
    dialogs.answerModal([&](QDialog&) {
        dialogOpen = true;
        // The monitor's online edge arrives while the operator edits a row.
        RunWhenNothingHolds([&] { ran.push_back("re-activate"); });
        // A progress dialog's worker needs the UI thread to go on.
        RunAfterReplyWait([&] { ran.push_back("worker call"); });
        SpinEvents(60);
        dialogOpen = false;
        EXPECT_EQ(ran, std::vector<std::string>{"worker call"}) << "nothing the dialog edits changes under it";
        return int(QDialog::Accepted);
    });
    QDialog dialog;
    EXPECT_EQ(RunModal(dialog), QDialog::Accepted);
    EXPECT_EQ(ran, std::vector<std::string>{"worker call"}) << "the effect waits for the event loop";

    SpinEvents(50);
    poll.stop();
    EXPECT_EQ(ran, (std::vector<std::string>{"worker call", "re-activate"}));
    EXPECT_EQ(ticksDuringDialog, 0);
    RunWhenNothingHolds([&] { ran.push_back("now"); });
    EXPECT_EQ(ran.back(), "now") << "with nothing open an effect runs at once";
}

TEST_F(ReplyWaitTest, APauseIsTheOneWaitWithoutARequest)
{
    std::vector<std::string> ran;
    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.show();
    bool activeInside = false;
    QTimer::singleShot(20, [&] {
        activeInside = ReplyWaitActive();
        RunWhenNothingHolds([&] { ran.push_back("effect"); });
        QTest::mouseClick(&button, Qt::LeftButton);
    });
    PauseOnUiThread(150);
    EXPECT_TRUE(activeInside);
    EXPECT_TRUE(ran.empty());
    SpinEvents(50);
    EXPECT_EQ(ran, std::vector<std::string>{"effect"});
    EXPECT_EQ(clicks, 1) << "a click during the pause is handed on after it";
    EXPECT_EQ(NestedReplyWaits(), 0);
}

// Clicks through the window system's path (the QWindow, as a real click
// arrives): a control whose press or click waits for a silent unit, then Get.
TEST_F(ReplyWaitTest, AfterAWaitThatAClickStartedTheNextClickWorks)
{
    struct Case {
        const char* what;
        bool waitsOnPress;  // item views and tab bars act on the press
        std::function<QWidget*(QWidget* parent, const std::function<void()>& wait)> make;
    };
    const Case cases[] = {
        {"tree item", true,
         [](QWidget* parent, const std::function<void()>& wait) -> QWidget* {
             auto* tree = new QTreeWidget(parent);
             tree->setHeaderHidden(true);
             for (const char* unit : {"A", "B"})
                 new QTreeWidgetItem(tree, QStringList{unit});
             tree->setCurrentItem(tree->topLevelItem(0));
             QObject::connect(tree, &QTreeWidget::currentItemChanged, wait);
             return tree;
         }},
        {"report row", true,
         [](QWidget* parent, const std::function<void()>& wait) -> QWidget* {
             auto* list = new QListWidget(parent);
             list->addItems({"first report", "second report"});
             list->setCurrentRow(0);
             QObject::connect(list, &QListWidget::currentRowChanged, wait);
             return list;
         }},
        {"tab", true,
         [](QWidget* parent, const std::function<void()>& wait) -> QWidget* {
             auto* tabs = new QTabBar(parent);
             tabs->addTab("Parameters");
             tabs->addTab("Monitor");
             QObject::connect(tabs, &QTabBar::currentChanged, wait);
             return tabs;
         }},
        {"button acting on its press", true,
         [](QWidget* parent, const std::function<void()>& wait) -> QWidget* {
             auto* button = new QPushButton("Restart", parent);
             QObject::connect(button, &QPushButton::pressed, wait);
             QObject::connect(button, &QPushButton::clicked, wait);  // must not follow
             return button;
         }},
        {"button", false,
         [](QWidget* parent, const std::function<void()>& wait) -> QWidget* {
             auto* button = new QPushButton("Set", parent);
             QObject::connect(button, &QPushButton::clicked, wait);
             return button;
         }},
        {"check box", false,
         [](QWidget* parent, const std::function<void()>& wait) -> QWidget* {
             auto* box = new QCheckBox("NIT", parent);
             QObject::connect(box, &QCheckBox::clicked, wait);
             return box;
         }},
    };
    for (const Case& c : cases) {
        dev.clearReceived();
        QWidget window;
        int waits = 0;
        bool modalSeen = false;
        const std::function<void()> wait = [&] {
            ++waits;
            QTimer::singleShot(100, [&] { modalSeen = QGuiApplication::modalWindow() != nullptr; });
            Ask(dev, kSilent, 250);
        };
        QWidget* control = c.make(&window, wait);
        auto* btnGet = new QPushButton("Get", &window);
        QObject::connect(btnGet, &QPushButton::clicked, [&] { Ask(dev, kAnswered, 1000); });
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(control);
        layout->addWidget(btnGet);
        window.resize(300, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << c.what;
        QWindow* handle = window.windowHandle();

        // The second row or tab; the box or the button at its left.
        QPoint at = control->mapTo(&window, QPoint(10, control->height() / 2));
        if (auto* tree = qobject_cast<QTreeWidget*>(control))
            at = tree->viewport()->mapTo(&window, tree->visualItemRect(tree->topLevelItem(1)).center());
        if (auto* list = qobject_cast<QListWidget*>(control))
            at = list->viewport()->mapTo(&window, list->visualItemRect(list->item(1)).center());
        if (auto* tabs = qobject_cast<QTabBar*>(control))
            at = tabs->mapTo(&window, tabs->tabRect(1).center());

        if (c.waitsOnPress) {
            // The operator lets go while the unit is asked.
            QTimer::singleShot(60, [&] { QTest::mouseRelease(handle, Qt::LeftButton, {}, at); });
            QTest::mousePress(handle, Qt::LeftButton, {}, at);
        } else {
            QTest::mousePress(handle, Qt::LeftButton, {}, at);
            QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
        }
        SpinEvents(30);
        EXPECT_EQ(waits, 1) << c.what;
        EXPECT_FALSE(modalSeen) << c.what << ": the indicator keeps the window's input state";
        EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton) << c.what;
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            EXPECT_FALSE(button->isDown()) << c.what;
        }

        const QPoint get = btnGet->mapTo(&window, btnGet->rect().center());
        QTest::mouseClick(handle, Qt::LeftButton, {}, get);
        SpinEvents(30);
        EXPECT_EQ(waits, 1) << c.what << ": the kept release clicked nothing";
        EXPECT_EQ(Heads(dev), (std::vector<Bytes>{kSilent, kAnswered})) << c.what;

        // A key reaches the window as well.
        btnGet->setFocus();
        QTest::keyClick(handle, Qt::Key_Space);
        EXPECT_EQ(dev.receivedCount(), 3u) << c.what;
        EXPECT_EQ(NestedReplyWaits(), 0);
    }
}

// --- a poll's wait keeps the operator's input ---------------------------------

namespace {

// A window with a counting button, a Get whose click asks the silent unit,
// and two edits; the poll asks the silent unit twice per tick.
class PollWindow {
public:
    explicit PollWindow(const FakeDevice& dev) : dev_(dev)
    {
        auto* layout = new QVBoxLayout(&window);
        for (auto* button : {btnCount, btnGet})
            layout->addWidget(button);
        for (auto* edit : {edtFirst, edtSecond})
            layout->addWidget(edit);
        QObject::connect(btnCount, &QPushButton::clicked, [this] {
            clicks.push_back(edtFirst->text() + "|" + edtSecond->text());
            clicksInsideAPoll += polling ? 1 : 0;
        });
        QObject::connect(btnGet, &QPushButton::clicked, [this] {
            ++gets;
            Ask(dev_, kSilent, 300);
        });
        poll.setInterval(3600 * 1000);  // ticked by hand
        ConnectPollTimer(&poll, &window, [this] {
            polling = true;
            Ask(dev_, kSilent, 300);
            Ask(dev_, kSilent, 300);
            polling = false;
        });
        poll.start();
        window.resize(300, 300);
        window.show();
    }
    void Tick()
    {
        QTimerEvent tick(poll.timerId());
        QCoreApplication::sendEvent(&poll, &tick);
    }
    void Click(QWidget* widget)
    {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&window, widget->rect().center()));
    }
    void Type(const QString& digits)
    {
        for (const QChar digit : digits)
            QTest::keyClick(window.windowHandle(), digit.toLatin1());
    }

    QWidget window;
    QPushButton* btnCount = new QPushButton("Count", &window);
    QPushButton* btnGet = new QPushButton("Get", &window);
    QLineEdit* edtFirst = new QLineEdit(&window);
    QLineEdit* edtSecond = new QLineEdit(&window);
    QTimer poll;
    std::vector<QString> clicks;
    int clicksInsideAPoll = 0;
    int gets = 0;
    bool polling = false;

private:
    const FakeDevice& dev_;
};

}  // namespace

TEST_F(ReplyWaitTest, APollsWaitKeepsClicksAndKeysAndHandsThemOnInOrderAfterThePoll)
{
    PollWindow w(dev);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));

    // What the operator does during each of the poll's two waits.
    int waitsSeen = 0;
    WaitTimeScope clock([&](int) {
        if (++waitsSeen == 1) {
            w.Click(w.btnCount);
            w.Click(w.edtFirst);
            w.Type("12");
            w.Click(w.btnCount);
        } else if (waitsSeen == 2) {
            w.Click(w.edtSecond);
            w.Type("3");
            w.Click(w.btnCount);
            w.Click(w.btnGet);  // its own wait comes after the poll
            w.Click(w.edtSecond);
            w.Type("4");
        }
    });
    w.Tick();
    SpinEvents(30);  // one event a turn

    EXPECT_EQ(w.clicks, (std::vector<QString>{"|", "12|", "12|3"}));
    EXPECT_EQ(w.clicksInsideAPoll, 0) << "no handler runs between the poll's requests";
    EXPECT_EQ(w.gets, 1);
    EXPECT_EQ(w.edtSecond->text(), "34") << "input after Get's click is handed on after Get's wait";
    EXPECT_EQ(waitsSeen, 3);
    EXPECT_TRUE(dev.waitForRequests(3, 2s));
    EXPECT_EQ(dev.receivedCount(), 3u);
    EXPECT_EQ(NestedReplyWaits(), 0);

    // Input during the operator's own wait is handed on after it too; a
    // second click on Get during Get's wait starts no second Get.
    WaitTimeScope duringGet([&](int) {
        w.Click(w.btnGet);
        w.Click(w.btnCount);
        w.Click(w.edtSecond);
        w.Type("9");
    });
    w.Click(w.btnGet);
    SpinEvents(20);
    EXPECT_EQ(w.gets, 2);
    EXPECT_EQ(w.clicks, (std::vector<QString>{"|", "12|", "12|3", "12|34"}));
    EXPECT_EQ(w.edtSecond->text(), "349");
}

// A silent unit's poll keeps the window in waits back to back (its timer is
// due again the moment a poll ends): the input kept during one poll is all
// handed on, one event a turn, before the next poll starts another wait.
TEST_F(ReplyWaitTest, APollOfASilentUnitWithWaitsBackToBackHandsOnAllKeptInputInOneGap)
{
    PollWindow w(dev);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    w.edtFirst->setFocus();
    QApplication::processEvents();
    QTimer due;  // a poll always due: the unit never answers within its interval
    due.setInterval(0);
    std::vector<std::string> seenByEachPoll;
    ConnectPollTimer(&due, &w.window, [&] {
        seenByEachPoll.push_back(w.edtFirst->text().toStdString());
        Ask(dev, kSilent, 300);
    });
    int waits = 0;
    WaitTimeScope clock([&](int) {
        if (++waits == 1)
            w.Type("12345");
    });
    due.start();
    ASSERT_TRUE(ProcessEventsUntil([&] { return seenByEachPoll.size() >= 3; }));
    due.stop();

    EXPECT_EQ(seenByEachPoll[0], "");
    EXPECT_EQ(seenByEachPoll[1], "12345") << "the next poll waits for every kept key";
    EXPECT_EQ(NestedReplyWaits(), 0);
}

namespace {

// Widgets a poll's refresh may move, cover, remove, hide or disable while a
// click on them is kept: a button, a decoy button elsewhere, two edits, a
// menu open over the window, and another window.
struct ChangingPlace {
    ChangingPlace()
    {
        window.resize(400, 300);
        button->setGeometry(10, 10, 120, 30);
        decoy->setGeometry(10, 100, 120, 30);
        edtFirst->setGeometry(200, 10, 120, 30);
        edtSecond->setGeometry(200, 60, 120, 30);
        QObject::connect(button, &QPushButton::clicked, [this] { ++buttonClicks; });
        QObject::connect(decoy, &QPushButton::clicked, [this] { ++decoyClicks; });
        for (const char* name : {"A", "B", "C"})
            QObject::connect(menu.addAction(name), &QAction::triggered, [this, name] { triggered += name; });
        window.addAction(shortcutEntry);
        QObject::connect(shortcutEntry, &QAction::triggered, [this] { triggered += "E"; });
        window.show();
        other.resize(200, 100);
        other.show();
        edtFirst->setFocus();
    }
    QAction* Entry(const char* name) const
    {
        for (QAction* entry : menu.actions())
            if (entry->text() == name)
                return entry;
        return nullptr;
    }
    void Click(QWidget* widget) const
    {
        QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {},
                          widget->mapTo(widget->window(), widget->rect().center()));
    }
    void ClickEntry(const char* name) const
    {
        QTest::mouseClick(menu.windowHandle(), Qt::LeftButton, {}, menu.actionGeometry(Entry(name)).center());
    }
    void Type(QWidget* top, const char* keys) const
    {
        for (const char* key = keys; *key; ++key)
            QTest::keyClick(top->windowHandle(), *key);
    }
    // The entry's shortcut, as the window's shortcut map hands it over.
    void PressShortcut() const
    {
        QShortcutEvent pressed(QKeySequence(Qt::CTRL | Qt::Key_E), 0);
        QCoreApplication::sendEvent(shortcutEntry, &pressed);
    }
    // Puts the decoy where the button was, over it.
    void DecoyOverButton() const
    {
        decoy->setGeometry(button->geometry());
        decoy->raise();
    }

    QWidget window;
    QPushButton* button = new QPushButton("Set", &window);
    QPushButton* decoy = new QPushButton("Exit", &window);
    QLineEdit* edtFirst = new QLineEdit(&window);
    QLineEdit* edtSecond = new QLineEdit(&window);
    QMenu menu{&window};
    QAction* shortcutEntry = new QAction("Erase", &window);
    QWidget other;
    QLineEdit* otherEdit = new QLineEdit(&other);
    int buttonClicks = 0;
    int decoyClicks = 0;
    std::string triggered;
};

}  // namespace

// A click kept during a poll's wait goes to the widget it was made on, at
// its point, whatever the poll's refresh changed before it is handed on; a
// widget gone, hidden or disabled meanwhile takes nothing, and nothing else
// takes it. A key goes to the widget that had the focus when it was typed
// (an open menu takes the keys), a shortcut to its entry while that is on.
TEST_F(ReplyWaitTest, KeptInputGoesToTheWidgetItWasMadeOn)
{
    struct Case {
        const char* what;
        bool menuOpen;
        std::function<void(ChangingPlace&)> during;  // the operator, during the wait
        std::function<void(ChangingPlace&)> change;  // the poll's refresh, after its wait
        int buttonClicks;
        std::string triggered;
        QString first, second;
    };
    const Case cases[] = {
        {"the button moved and another took its place", false,
         [](ChangingPlace& p) { p.Click(p.button); },
         [](ChangingPlace& p) {
             const QRect was = p.button->geometry();
             p.button->move(10, 200);
             p.decoy->setGeometry(was);
         },
         1, "", "", ""},
        {"another widget came over the button", false,
         [](ChangingPlace& p) { p.Click(p.button); }, [](ChangingPlace& p) { p.DecoyOverButton(); }, 1, "", "", ""},
        {"the button is gone", false, [](ChangingPlace& p) { p.Click(p.button); },
         [](ChangingPlace& p) {
             p.DecoyOverButton();
             delete p.button;
         },
         0, "", "", ""},
        {"the button is hidden", false, [](ChangingPlace& p) { p.Click(p.button); },
         [](ChangingPlace& p) {
             p.DecoyOverButton();
             p.decoy->lower();
             p.button->hide();
         },
         0, "", "", ""},
        {"the button is disabled", false, [](ChangingPlace& p) { p.Click(p.button); },
         [](ChangingPlace& p) { p.button->setEnabled(false); }, 0, "", "", ""},
        {"the refresh moved the focus", false, [](ChangingPlace& p) { p.Type(&p.window, "12"); },
         [](ChangingPlace& p) { p.edtSecond->setFocus(); }, 0, "", "12", ""},
        {"a click moved the focus before the keys", false,
         [](ChangingPlace& p) {
             p.Click(p.edtSecond);
             p.Type(&p.window, "3");
         },
         [](ChangingPlace& p) { p.edtFirst->setFocus(); }, 0, "", "", "3"},
        {"the entry above the clicked one went", true, [](ChangingPlace& p) { p.ClickEntry("B"); },
         [](ChangingPlace& p) { p.Entry("A")->setVisible(false); }, 0, "B", "", ""},
        {"the clicked entry went", true, [](ChangingPlace& p) { p.ClickEntry("B"); },
         [](ChangingPlace& p) { p.Entry("B")->setVisible(false); }, 0, "", "", ""},
        {"the clicked entry was disabled", true, [](ChangingPlace& p) { p.ClickEntry("B"); },
         [](ChangingPlace& p) { p.Entry("B")->setEnabled(false); }, 0, "", "", ""},
        {"a shortcut whose entry stayed", false, [](ChangingPlace& p) { p.PressShortcut(); },
         [](ChangingPlace&) {}, 0, "E", "", ""},
        {"the shortcut's entry was disabled", false, [](ChangingPlace& p) { p.PressShortcut(); },
         [](ChangingPlace& p) { p.shortcutEntry->setEnabled(false); }, 0, "", "", ""},
        {"keys typed into the open menu, the window's focus moved", true,
         [](ChangingPlace& p) {
             for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return})
                 QTest::keyClick(p.window.windowHandle(), key);
         },
         [](ChangingPlace& p) { p.edtSecond->setFocus(); }, 0, "B", "", ""},
        {"the window clicked and typed in is gone", false,
         [](ChangingPlace& p) {
             p.Click(p.otherEdit);
             p.Type(&p.other, "7");
         },
         [](ChangingPlace& p) {
             p.other.hide();
             p.DecoyOverButton();
         },
         0, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChangingPlace place;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&place.window));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&place.other));
        if (c.menuOpen) {
            place.menu.popup(place.window.mapToGlobal(QPoint(150, 150)));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&place.menu));
        }
        QTimer poll;
        poll.setInterval(3600 * 1000);
        ConnectPollTimer(&poll, &place.window, [&] {
            {
                WaitTimeScope clock([&](int) { c.during(place); });
                Ask(dev, kSilent, 300);
            }
            c.change(place);
        });
        poll.start();
        QTimerEvent tick(poll.timerId());
        QCoreApplication::sendEvent(&poll, &tick);
        SpinEvents(20);

        EXPECT_EQ(place.buttonClicks, c.buttonClicks);
        EXPECT_EQ(place.decoyClicks, 0) << "the decoy was never clicked";
        EXPECT_EQ(place.triggered, c.triggered);
        EXPECT_EQ(place.edtFirst->text(), c.first);
        EXPECT_EQ(place.edtSecond->text(), c.second);
        EXPECT_EQ(place.otherEdit->text(), "");
        dev.clearReceived();
    }
}

TEST_F(ReplyWaitTest, APollTimerOfTheDialogOnTopTicksThoseUnderItWait)
{
    QWidget page;
    QTimer pagePoll;
    int pageTicks = 0;
    ConnectPollTimer(&pagePoll, &page, [&] { ++pageTicks; });
    QDialog dialog;
    auto* dialogPoll = new QTimer(&dialog);
    int dialogTicks = 0;
    int dialogTicksUnderABox = 0;
    bool boxOpen = false;
    ConnectPollTimer(dialogPoll, &dialog, [&] {
        ++dialogTicks;
        dialogTicksUnderABox += boxOpen ? 1 : 0;
    });
    for (QTimer* timer : {&pagePoll, dialogPoll}) {
        timer->setInterval(5);
        timer->start();
    }

    // Each dialog stays open for a while; a box opens over the dialog.
    struct Answerer : DialogAnswerer {
        std::function<void()> whileBoxOpen;
        std::function<void()> whileDialogOpen;
        QMessageBox::StandardButton answerMessage(const MessageRequest&) override
        {
            whileBoxOpen();
            return QMessageBox::Ok;
        }
        int answerModal(QDialog&) override
        {
            whileDialogOpen();
            return QDialog::Accepted;
        }
        QString answerFile(const FileDialogRequest&) override { return {}; }
    } answerer;
    answerer.whileBoxOpen = [&] {
        boxOpen = true;
        SpinEvents(40);
        boxOpen = false;
    };
    answerer.whileDialogOpen = [&] {
        QElapsedTimer open;
        open.start();
        while (dialogTicks < 3 && open.elapsed() < 3000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ShowMessageBox({});
    };
    DialogAnswerer* const previous = CurrentDialogAnswerer();
    SetDialogAnswerer(&answerer);
    RunModal(dialog);
    SetDialogAnswerer(previous);
    pagePoll.stop();
    dialogPoll->stop();

    EXPECT_GT(dialogTicks, 0) << "the dialog's own poll runs while it is open";
    EXPECT_EQ(dialogTicksUnderABox, 0);
    EXPECT_EQ(pageTicks, 0);
    SpinEvents(30);
    EXPECT_EQ(pageTicks, 0) << "stopped";
}

// --- every wait keeps the operator's input ------------------------------------

namespace {

// A window with a tree of units, the button whose action asks a silent unit
// (or pauses), a counting button and an edit.
class ActionWindow {
public:
    ActionWindow()
    {
        tree->setHeaderHidden(true);
        for (const char* unit : {"A", "B", "C"})
            new QTreeWidgetItem(tree, QStringList{unit});
        tree->setCurrentItem(tree->topLevelItem(0));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(tree);
        for (QWidget* control : {static_cast<QWidget*>(btnGo), static_cast<QWidget*>(btnCount),
                                 static_cast<QWidget*>(edtValue)})
            layout->addWidget(control);
        QObject::connect(btnCount, &QPushButton::clicked, [this] { ++counts; });
        window.resize(300, 400);
        window.show();
    }
    QPoint At(QWidget* widget) const { return widget->mapTo(&window, widget->rect().center()); }
    QPoint AtRow(int row) const
    {
        return tree->viewport()->mapTo(&window, tree->visualItemRect(tree->topLevelItem(row)).center());
    }
    void Click(QPoint at) { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at); }
    void Key(Qt::Key key) { QTest::keyClick(window.windowHandle(), key); }

    QWidget window;
    QTreeWidget* tree = new QTreeWidget(&window);
    QPushButton* btnGo = new QPushButton("Get", &window);
    QPushButton* btnCount = new QPushButton("Count", &window);
    QLineEdit* edtValue = new QLineEdit(&window);
    int counts = 0;
};

}  // namespace

TEST_F(ReplyWaitTest, EveryKindOfWaitHandsOnEachClickAndKeyOnceAndHoldsOffTheButtonThatWaits)
{
    struct Case {
        const char* what;
        bool goWaits;  // the wait is Get's own
        // Wires how the wait comes about (ask() waits) and starts it.
        std::function<void(ActionWindow&, QTimer& poll, const std::function<void()>& ask)> start;
    };
    const Case cases[] = {
        {"the page's reads when a unit is picked", false,
         [](ActionWindow& w, QTimer&, const std::function<void()>& ask) {
             QObject::connect(w.tree, &QTreeWidget::currentItemChanged, ask);
             w.Click(w.AtRow(1));
         }},
        {"the page's reads once a key move settled", false,
         [](ActionWindow& w, QTimer&, const std::function<void()>& ask) {
             QObject::connect(w.tree, &QTreeWidget::currentItemChanged,
                              [ask] { QTimer::singleShot(0, [ask] { RunAfterReplyWait(ask); }); });
             w.tree->setFocus();
             w.Key(Qt::Key_Down);
         }},
        {"the monitor's re-read of the page", false,
         [](ActionWindow&, QTimer&, const std::function<void()>& ask) {
             QTimer::singleShot(0, [ask] { RunWhenNothingHolds(ask); });
         }},
        {"the pause after a factory setting", true,
         [](ActionWindow& w, QTimer&, const std::function<void()>&) {
             QObject::connect(w.btnGo, &QPushButton::clicked, [] { PauseOnUiThread(5000); });
             w.Click(w.At(w.btnGo));
         }},
        {"the operator's Get", true,
         [](ActionWindow& w, QTimer&, const std::function<void()>& ask) {
             QObject::connect(w.btnGo, &QPushButton::clicked, ask);
             w.Click(w.At(w.btnGo));
         }},
        {"a poll", false,
         [](ActionWindow& w, QTimer& poll, const std::function<void()>& ask) {
             poll.setInterval(3600 * 1000);
             ConnectPollTimer(&poll, &w.window, ask);
             poll.start();
             QTimerEvent tick(poll.timerId());
             QCoreApplication::sendEvent(&poll, &tick);
         }},
    };
    for (const Case& c : cases) {
        ActionWindow w;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window)) << c.what;
        QTimer poll;
        int asks = 0;
        const std::function<void()> ask = [&] {
            ++asks;
            Ask(dev, kSilent, 3000);
        };
        int gos = 0;
        QObject::connect(w.btnGo, &QPushButton::clicked, [&] { ++gos; });

        // What the operator does during the first wait.
        int waits = 0;
        bool goEnabledDuring = true;
        WaitTimeScope clock([&](int) {
            if (++waits > 1)
                return;
            goEnabledDuring = w.btnGo->isEnabled();
            w.Click(w.At(w.btnGo));
            w.Click(w.At(w.btnCount));
            w.Click(w.At(w.edtValue));
            w.Key(Qt::Key_7);
            w.Click(w.AtRow(2));
            w.Key(Qt::Key_Up);
        });
        c.start(w, poll, ask);
        SpinEvents(30);

        EXPECT_GE(waits, 1) << c.what;
        EXPECT_EQ(goEnabledDuring, !c.goWaits) << c.what << ": the button whose action waits is disabled";
        EXPECT_TRUE(w.btnGo->isEnabled()) << c.what;
        EXPECT_EQ(gos, 1) << c.what << ": Get ran once";
        EXPECT_EQ(w.counts, 1) << c.what;
        EXPECT_EQ(w.edtValue->text(), "7") << c.what;
        ASSERT_NE(w.tree->currentItem(), nullptr) << c.what;
        EXPECT_EQ(w.tree->currentItem()->text(0), "B") << c.what << ": C was clicked, then Up pressed";
        EXPECT_EQ(NestedReplyWaits(), 0) << c.what;
    }
}

// A drag that goes on through a long wait: its moves fold together, and its
// release (and a key after it) still arrive, so the slider lets go.
TEST_F(ReplyWaitTest, ALongDragDuringAWaitEndsWithItsRelease)
{
    QWidget window;
    auto* slider = new QSlider(Qt::Horizontal, &window);
    slider->setRange(0, 1000);
    auto* edit = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(slider);
    layout->addWidget(edit);
    window.resize(400, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow* handle = window.windowHandle();
    const QPoint from = slider->mapTo(&window, QPoint(5, slider->height() / 2));
    const QPoint to = slider->mapTo(&window, QPoint(slider->width() / 2, slider->height() / 2));

    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    ASSERT_TRUE(slider->isSliderDown());
    edit->setFocus();
    KeptInput kept;
    InputKeeper keeper(kept);
    QCoreApplication::instance()->installEventFilter(&keeper);
    for (int i = 0; i < 3000; ++i) {
        const int x = from.x() + (to.x() - from.x()) * i / 2999;
        QMouseEvent move(QEvent::MouseMove, QPointF(x, from.y()), QPointF(x, from.y()),
                         handle->mapToGlobal(QPointF(x, from.y())), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
    QTest::keyClick(handle, Qt::Key_5);
    QCoreApplication::instance()->removeEventFilter(&keeper);
    EXPECT_EQ(kept.Size(), 4u) << "the moves in a row folded into one, then the release and the key";
    kept.Deliver();

    EXPECT_FALSE(slider->isSliderDown()) << "the release arrived";
    EXPECT_GT(slider->value(), 300) << "the drag's last place counts";
    EXPECT_EQ(edit->text(), "5");
}

// --- what a handed-on click starts runs as after a direct click ---------------

namespace {

// A window whose buttons start what may wait in turn: Get asks the silent
// unit; Open opens a dialog that asks the unit too and takes the operator's
// keys meanwhile; Refresh runs a long refresh whose requests a worker hands
// to the UI thread, under a dialog that its end closes. The poll asks the
// silent unit.
class StartingWindow {
public:
    explicit StartingWindow(const FakeDevice& dev) : dev_(dev)
    {
        auto* layout = new QVBoxLayout(&window);
        for (auto* button : {btnGet, btnOpen, btnRefresh})
            layout->addWidget(button);
        QObject::connect(btnGet, &QPushButton::clicked, [this] { AskSilent(); });
        QObject::connect(btnOpen, &QPushButton::clicked, [this] { OpenDialog(); });
        QObject::connect(btnRefresh, &QPushButton::clicked, [this] { LongRefresh(); });
        poll.setInterval(3600 * 1000);  // ticked by hand
        ConnectPollTimer(&poll, &window, [this] { AskSilent(); });
        poll.start();
        window.resize(300, 200);
        window.show();
    }
    void Click(QWidget* widget)
    {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&window, widget->rect().center()));
    }
    void Tick()
    {
        QTimerEvent tick(poll.timerId());
        QCoreApplication::sendEvent(&poll, &tick);
    }

    QWidget window;
    QPushButton* btnGet = new QPushButton("Get", &window);
    QPushButton* btnOpen = new QPushButton("Open", &window);
    QPushButton* btnRefresh = new QPushButton("Refresh", &window);
    QTimer poll;
    std::function<void()> duringWait;  // what the operator does during the next wait of Get or the poll
    QString typedInDialog;  // what the dialog's edit held when it closed
    bool refreshed = false;
    int dialogResult = -1;

private:
    // The wait takes no time; what comes after it waits as usual.
    void AskSilent()
    {
        WaitTimeScope clock([this](int) {
            if (duringWait)
                std::exchange(duringWait, {})();
        });
        Ask(dev_, kSilent, 300);
    }
    void OpenDialog()
    {
        QDialog dialog(&window);
        auto* edit = new QLineEdit(&dialog);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        edit->setFocus();
        DialogScript answer;
        answer.answerModal([&](QDialog& shown) {
            // The dialog reads its unit; the operator types meanwhile.
            WaitTimeScope typing([&](int) {
                for (const char key : {'4', '2'})
                    QTest::keyClick(shown.windowHandle(), key);
            });
            Ask(dev_, kSilent, 300);
            SpinEvents(30);
            typedInDialog = edit->text();
            return int(QDialog::Accepted);
        });
        dialogResult = RunModal(dialog);
    }
    void LongRefresh()
    {
        QDialog progress(&window);
        UiThreadCall call(&progress);
        std::thread worker([&] {
            call.RunAndWait([&] { refreshed = Ask(dev_, kAnswered, 1000) > 0; });
            QMetaObject::invokeMethod(&progress, [&progress] { progress.accept(); }, Qt::QueuedConnection);
        });
        DialogScript answer;
        answer.answerModal([](QDialog& shown) {
            // A refresh that never reaches the UI thread ends with the bar's time.
            QTimer::singleShot(2000, &shown, [&shown] { shown.reject(); });
            return RunUntilClosed(shown);
        });
        dialogResult = RunModal(progress);
        call.Cancel();
        worker.join();
    }

    const FakeDevice& dev_;
};

}  // namespace

TEST_F(ReplyWaitTest, AClickHandedOnAfterAWaitStartsWhatADirectClickStarts)
{
    struct Start {
        const char* what;
        QPushButton* StartingWindow::*button;
        std::function<void(const StartingWindow&)> check;
    };
    const Start starts[] = {
        {"a dialog that reads its unit while the operator types", &StartingWindow::btnOpen,
         [](const StartingWindow& w) { EXPECT_EQ(w.typedInDialog, "42") << "the keys typed in the dialog"; }},
        {"a long refresh on a worker", &StartingWindow::btnRefresh,
         [](const StartingWindow& w) {
             EXPECT_TRUE(w.refreshed) << "the refresh's request reached the unit";
             EXPECT_EQ(w.dialogResult, QDialog::Accepted) << "the refresh closed its dialog";
         }},
    };
    struct Way {
        const char* how;
        // Clicks button as the operator does, from its window.
        std::function<void(StartingWindow&, QPushButton*)> click;
    };
    const Way ways[] = {
        {"clicked directly", [](StartingWindow& w, QPushButton* button) { w.Click(button); }},
        {"clicked while the operator's Get waits",
         [](StartingWindow& w, QPushButton* button) {
             w.duringWait = [&w, button] { w.Click(button); };
             w.Click(w.btnGet);
             SpinEvents(30);
         }},
        {"clicked while a poll waits",
         [](StartingWindow& w, QPushButton* button) {
             w.duringWait = [&w, button] { w.Click(button); };
             w.Tick();
             SpinEvents(30);
         }},
    };
    for (const Start& start : starts)
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(start.what) + ", " + way.how);
            StartingWindow w(dev);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
            way.click(w, w.*start.button);
            start.check(w);
            EXPECT_EQ(NestedReplyWaits(), 0);
        }
}

// --- kept input is one queue, handed on as the window system would then ------

namespace {

// A window with an edit that has the focus, a tree of units whose picking
// asks the silent unit, a level spin box, a button that opens a dialog (an
// edit, and OK that Enter presses), a menu with one entry, and a poll whose
// wait keeps what the operator does.
class MixedWindow {
public:
    explicit MixedWindow(const FakeDevice& dev) : dev_(dev)
    {
        tree->setHeaderHidden(true);
        for (const char* unit : {"A", "B", "C"})
            new QTreeWidgetItem(tree, QStringList{unit});
        tree->setCurrentItem(tree->topLevelItem(0));
        level->setRange(0, 9);
        level->setValue(5);
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{edit, tree, level, btnOpen})
            layout->addWidget(w);
        QObject::connect(tree, &QTreeWidget::currentItemChanged, [this] {
            ++picks;
            AskSilent(std::exchange(duringPick, {}));
        });
        QObject::connect(btnOpen, &QPushButton::clicked, [this] { OpenDialog(); });
        QObject::connect(menu.addAction("Mark"), &QAction::triggered, [this] { ++marks; });
        poll.setInterval(3600 * 1000);  // ticked by hand
        ConnectPollTimer(&poll, &window, [this] { AskSilent(std::exchange(duringPoll, {})); });
        poll.start();
        window.resize(300, 400);
        window.show();
        edit->setFocus();
    }
    void Tick()
    {
        QTimerEvent tick(poll.timerId());
        QCoreApplication::sendEvent(&poll, &tick);
        SpinEvents(30);
    }
    void Click(QWidget* widget, QPoint at)
    {
        QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, widget->mapTo(widget->window(), at));
    }
    void Click(QWidget* widget) { Click(widget, widget->rect().center()); }
    void ClickRow(int row)
    {
        Click(tree->viewport(), tree->visualItemRect(tree->topLevelItem(row)).center());
    }
    void Type(Qt::Key key) { QTest::keyClick(window.windowHandle(), key); }

    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    QTreeWidget* tree = new QTreeWidget(&window);
    QSpinBox* level = new QSpinBox(&window);
    QPushButton* btnOpen = new QPushButton("Open", &window);
    QMenu menu{&window};
    QTimer poll;
    std::function<void()> duringPoll;  // the operator, during the poll's wait
    std::function<void()> duringPick;  // and during the wait of a unit's picking
    int picks = 0;
    int marks = 0;
    int dialogResult = -1;
    QString typedInDialog;

private:
    void AskSilent(const std::function<void()>& operatorActs)
    {
        WaitTimeScope clock([&](int) {
            if (operatorActs)
                operatorActs();
        });
        Ask(dev_, kSilent, 300);
    }
    void OpenDialog()
    {
        QDialog dialog(&window);
        auto* dialogEdit = new QLineEdit(&dialog);
        auto* ok = new QPushButton("OK", &dialog);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(dialogEdit);
        layout->addWidget(ok);
        dialogEdit->setFocus();
        // A dialog the keys never reach closes by itself.
        QTimer::singleShot(3000, &dialog, &QDialog::reject);
        dialogResult = RunModal(dialog);
        typedInDialog = dialogEdit->text();
    }

    const FakeDevice& dev_;
};

}  // namespace

// What the operator does during a poll's wait is handed on, one event a
// turn, as if made once the step before it ended: keys after a click follow
// the focus that click left, into the dialog it opened, not into the menu it
// closed.
TEST_F(ReplyWaitTest, KeptInputIsHandedOnAsTheWindowSystemWouldDeliverItThen)
{
    struct Case {
        const char* what;
        bool menuOpen;
        std::function<void(MixedWindow&)> during;
        std::function<void(const MixedWindow&)> check;
    };
    const Case cases[] = {
        {"keys after a click on a menu entry", true,
         [](MixedWindow& w) {
             QTest::mouseClick(w.menu.windowHandle(), Qt::LeftButton, {},
                               w.menu.actionGeometry(w.menu.actions().front()).center());
             w.Type(Qt::Key_5);
         },
         [](const MixedWindow& w) {
             EXPECT_EQ(w.marks, 1);
             EXPECT_EQ(w.edit->text(), "5") << "the keys reach the window the menu closed over";
         }},
        {"keys typed into the open menu after a click on its entry", true,
         [](MixedWindow& w) {
             QTest::mouseClick(w.menu.windowHandle(), Qt::LeftButton, {},
                               w.menu.actionGeometry(w.menu.actions().front()).center());
             QTest::keyClick(w.menu.windowHandle(), Qt::Key_6);
         },
         [](const MixedWindow& w) {
             EXPECT_EQ(w.marks, 1);
             EXPECT_EQ(w.edit->text(), "6") << "the keys reach the window the menu was open over";
         }},
        {"keys after a click that opens a dialog", false,
         [](MixedWindow& w) {
             w.Click(w.btnOpen);
             for (Qt::Key key : {Qt::Key_4, Qt::Key_2, Qt::Key_Return})
                 w.Type(key);
         },
         [](const MixedWindow& w) {
             EXPECT_EQ(w.typedInDialog, "42");
             EXPECT_EQ(w.dialogResult, QDialog::Accepted) << "Enter pressed the dialog's OK";
             EXPECT_EQ(w.edit->text(), "") << "nothing reached the window under the dialog";
         }},
        {"a key during the wait of a click handed on, after a later click moved the focus", false,
         [](MixedWindow& w) {
             w.ClickRow(1);
             w.Click(w.level);
             w.duringPick = [&w] { w.Type(Qt::Key_Down); };
         },
         [](const MixedWindow& w) {
             ASSERT_NE(w.tree->currentItem(), nullptr);
             EXPECT_EQ(w.tree->currentItem()->text(0), "B") << "the Down was meant for the level";
             EXPECT_EQ(w.picks, 1);
             EXPECT_EQ(w.level->value(), 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MixedWindow w(dev);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        if (c.menuOpen) {
            w.menu.popup(w.window.mapToGlobal(QPoint(150, 150)));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.menu));
        }
        w.duringPoll = [&] { c.during(w); };
        w.Tick();
        c.check(w);
        EXPECT_EQ(NestedReplyWaits(), 0);
    }
}

// What the window system hands on of a dead acute and a letter that the
// keyboard composed as they arrived: their releases and the text, not their
// presses, which went into the text. Typed one after the other, the dead
// key is released before the text comes; pressed together, after it.
void TypeComposed(QWindow* window, const QString& text, Qt::Key letter, const QString& letterText, bool together)
{
    const auto releaseDeadKey = [window] {
        QTest::sendKeyEvent(QTest::Release, window, Qt::Key_Dead_Acute, QString(), Qt::NoModifier);
    };
    if (!together)
        releaseDeadKey();
    QInputMethodEvent composed;
    composed.setCommitString(text);
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &composed);
    if (together)
        releaseDeadKey();
    QTest::sendKeyEvent(QTest::Release, window, letter, letterText, Qt::NoModifier);
}

// A dead key and a letter typed during a wait, after a click kept into a
// widget that takes no text (the tree, which finds a row by the letters
// typed): it gets the keys, as typed directly, not the text composed for
// the edit that had the focus when they came. An edit gets the text.
TEST_F(ReplyWaitTest, TextComposedDuringAWaitGoesAsItsKeysToAWidgetThatTakesNoText)
{
    struct Case {
        const char* what;
        bool fromTheTree;  // the focus when the keys came, else the edit
        bool clickOnTheEdit;  // the click kept before them, else on row B
        bool together;
        const char* row;
        const char* edit;
    };
    const Case cases[] = {
        {"a click on row B, then a dead acute and c", false, false, false, "C", ""},
        {"a click on row B, then a dead acute and c pressed together", false, false, true, "C", ""},
        {"a click into the edit, then a dead acute and c", true, true, false, "A", "\u00e7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MixedWindow w(dev);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        if (c.fromTheTree)
            w.tree->setFocus();
        w.duringPoll = [&] {
            if (c.clickOnTheEdit)
                w.Click(w.edit);
            else
                w.ClickRow(1);
            TypeComposed(w.window.windowHandle(), QStringLiteral("\u00e7"), Qt::Key_C, QStringLiteral("c"), c.together);
        };
        w.Tick();
        SpinEvents(30);
        ASSERT_NE(w.tree->currentItem(), nullptr);
        EXPECT_EQ(w.tree->currentItem()->text(0).toStdString(), c.row);
        EXPECT_EQ(w.edit->text().toStdString(), c.edit);
        EXPECT_EQ(NestedReplyWaits(), 0);
    }
}

// The window system's compose step for a dead acute and a letter, as it
// runs on each key's arrival: a press goes into the text only while the
// focus of that moment takes text (it asks the focus, through the
// application's filters); otherwise the focus gets the key itself.
class ComposingKeyboard {
public:
    explicit ComposingKeyboard(QWindow* window) : window_(window) {}
    void PressDeadKey()
    {
        composing_ = FocusTakesText();
        if (!composing_)
            QTest::sendKeyEvent(QTest::Press, window_, Qt::Key_Dead_Acute, QString(), Qt::NoModifier);
    }
    void ReleaseDeadKey() { QTest::sendKeyEvent(QTest::Release, window_, Qt::Key_Dead_Acute, QString(), Qt::NoModifier); }
    void PressC()
    {
        if (std::exchange(composing_, false) && FocusTakesText()) {
            QInputMethodEvent composed;
            composed.setCommitString(QStringLiteral("\u00e7"));
            QCoreApplication::sendEvent(QGuiApplication::focusObject(), &composed);
            return;
        }
        QTest::sendKeyEvent(QTest::Press, window_, Qt::Key_C, QStringLiteral("c"), Qt::NoModifier);
    }
    void ReleaseC() { QTest::sendKeyEvent(QTest::Release, window_, Qt::Key_C, QStringLiteral("c"), Qt::NoModifier); }

private:
    static bool FocusTakesText()
    {
        QObject* focus = QGuiApplication::focusObject();
        if (!focus)
            return false;
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QCoreApplication::sendEvent(focus, &query);
        return query.value(Qt::ImEnabled).toBool();
    }

    QWindow* window_;
    bool composing_ = false;
};

// Clicks and a dead acute and c, in the order made.
// kWaitEnds: the steps after it come right after the wait, while the input
// it kept is still being handed on; kHandedOn: once all of it went on.
enum class ComposeStep { kClickRowB, kClickEdit, kDeadDown, kDeadUp, kCDown, kCUp, kWaitEnds, kHandedOn };
struct ComposeCase {
    const char* what;
    std::vector<ComposeStep> steps;
};

// The steps made during a poll's wait end as made with no wait: the same
// row of the tree current, the same text in the edit.
void ExpectComposedAsDirectly(const FakeDevice& dev, const ComposeCase& c)
{
    SCOPED_TRACE(c.what);
    struct End {
        std::string row;
        std::string edit;
    };
    const auto run = [&](bool duringAWait) {
        MixedWindow w(dev);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        ComposingKeyboard keyboard(w.window.windowHandle());
        const auto operatorActs = [&](bool afterTheWait) {
            bool after = false;
            for (const ComposeStep step : c.steps) {
                if (after != afterTheWait && step != ComposeStep::kWaitEnds)
                    continue;
                switch (step) {
                case ComposeStep::kWaitEnds: after = true; break;
                case ComposeStep::kHandedOn: SpinEvents(30); break;
                case ComposeStep::kClickRowB: w.ClickRow(1); break;
                case ComposeStep::kClickEdit: w.Click(w.edit); break;
                case ComposeStep::kDeadDown: keyboard.PressDeadKey(); break;
                case ComposeStep::kDeadUp: keyboard.ReleaseDeadKey(); break;
                case ComposeStep::kCDown: keyboard.PressC(); break;
                case ComposeStep::kCUp: keyboard.ReleaseC(); break;
                }
            }
        };
        if (duringAWait) {
            w.duringPoll = [&] { operatorActs(false); };
            QTimerEvent tick(w.poll.timerId());
            QCoreApplication::sendEvent(&w.poll, &tick);
            operatorActs(true);
        } else {
            operatorActs(false);
            operatorActs(true);
        }
        SpinEvents(30);
        const QTreeWidgetItem* row = w.tree->currentItem();
        return End{row ? row->text(0).toStdString() : "", w.edit->text().toStdString()};
    };
    const End direct = run(false);
    const End kept = run(true);
    EXPECT_EQ(kept.row, direct.row);
    EXPECT_EQ(kept.edit, direct.edit);
    EXPECT_EQ(NestedReplyWaits(), 0);
}

// A click made while the letter that ended a composed text is still held:
// the letter's release goes where the click moved the focus. The text
// composed for the edit is not typed again into the tree as the letter.
TEST_F(ReplyWaitTest, AClickBeforeTheReleaseOfAComposedLetterTypesItOnce)
{
    using enum ComposeStep;
    const ComposeCase cases[] = {
        {"dead acute and c into the edit, then a click on row B", {kDeadDown, kDeadUp, kCDown, kCUp, kClickRowB}},
        {"a click on row B, then dead acute and c", {kClickRowB, kDeadDown, kDeadUp, kCDown, kCUp}},
        {"dead acute and c into the edit, a click on row B before c is released",
         {kDeadDown, kDeadUp, kCDown, kClickRowB, kCUp}},
    };
    for (const ComposeCase& c : cases)
        ExpectComposedAsDirectly(dev, c);
}

// Composed text the keyboard made while kept input would move the focus
// ends as typed directly:
// - a click on row B, dead acute and c, a click into the edit before c's
//   release: the tree gets the press of c in the text's place and finds row
//   C, the edit only c's release.
// - clicks kept during the wait, dead acute and c typed right after it while
//   the clicks are still being handed on: the compose step hears, as during
//   the wait, that the focus takes text, and the edit the second click
//   focuses gets "ç".
// - a click on row B, dead acute and c during the wait, c released once the
//   kept input went on: the tree gets a press of c, not the text, and finds
//   row C.
TEST_F(ReplyWaitTest, TextComposedWhileKeptInputMovesTheFocusEndsAsTypedDirectly)
{
    using enum ComposeStep;
    const ComposeCase cases[] = {
        {"a click on row B, dead acute and c, a click into the edit before c is released",
         {kClickRowB, kDeadDown, kDeadUp, kCDown, kClickEdit, kCUp}},
        {"clicks on row B and into the edit, dead acute and c right after the wait",
         {kClickRowB, kClickEdit, kWaitEnds, kDeadDown, kDeadUp, kCDown, kCUp}},
        {"a click on row B, dead acute and c, c released once the kept input went on",
         {kClickRowB, kDeadDown, kDeadUp, kCDown, kWaitEnds, kHandedOn, kCUp}},
    };
    for (const ComposeCase& c : cases)
        ExpectComposedAsDirectly(dev, c);
}

// A press that went to its window directly ends the stroke of a press kept
// before: a release kept later is that press's own.
TEST_F(ReplyWaitTest, AReleaseKeptAfterADirectPressGoesToThatPress)
{
    MixedWindow w(dev);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    auto* btnSet = new QPushButton("Set", &w.window);
    w.window.layout()->addWidget(btnSet);
    int sets = 0;
    QObject::connect(btnSet, &QPushButton::clicked, [&] { ++sets; });
    QApplication::processEvents();
    QWindow* handle = w.window.windowHandle();
    const QPoint row = w.tree->viewport()->mapTo(&w.window, w.tree->visualItemRect(w.tree->topLevelItem(1)).center());

    // A press on a unit kept during a poll; the unit's reads wait on its
    // hand-on, and the operator lets go only after them.
    w.duringPoll = [&] { QTest::mousePress(handle, Qt::LeftButton, {}, row); };
    w.Tick();
    ASSERT_EQ(w.picks, 1);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, row);
    // What the pick showed took the tree's place.
    w.tree->hide();
    QApplication::processEvents();

    // Set pressed directly; a poll's wait keeps its release.
    const QPoint set = btnSet->mapTo(&w.window, btnSet->rect().center());
    QTest::mousePress(handle, Qt::LeftButton, {}, set);
    ASSERT_TRUE(btnSet->isDown());
    w.duringPoll = [&] { QTest::mouseRelease(handle, Qt::LeftButton, {}, set); };
    w.Tick();

    EXPECT_FALSE(btnSet->isDown());
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(w.picks, 1);
}

// The wait's indicator lies over what the operator clicks: a row of the
// window, an entry of a menu open over it. Made on the indicator during a
// poll's wait, the click does what it does made directly without one.
TEST_F(ReplyWaitTest, AClickOnTheWaitsIndicatorGoesToWhatLiesBeneathIt)
{
    struct Case {
        const char* what;
        bool menuOpen;
        // Where the click goes, in global coordinates.
        std::function<QPoint(MixedWindow&)> target;
    };
    const Case cases[] = {
        {"a row of the window", false,
         [](MixedWindow& w) {
             return w.tree->viewport()->mapToGlobal(w.tree->visualItemRect(w.tree->topLevelItem(2)).center());
         }},
        {"an entry of the menu open over the window", true,
         [](MixedWindow& w) { return w.menu.mapToGlobal(w.menu.actionGeometry(w.menu.actions().front()).center()); }},
    };
    const auto outcome = [](const MixedWindow& w) {
        return "row " + (w.tree->currentItem() ? w.tree->currentItem()->text(0) : QString("-")).toStdString() +
               ", marks " + std::to_string(w.marks) + ", menu " + (w.menu.isVisible() ? "open" : "closed");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string results[2];
        for (const bool onIndicator : {false, true}) {
            MixedWindow w(dev);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
            if (c.menuOpen) {
                w.menu.popup(w.window.mapToGlobal(QPoint(150, 150)));
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.menu));
            }
            const QPoint at = c.target(w);
            if (onIndicator) {
                bool clicked = false;
                w.duringPoll = [&] {
                    QElapsedTimer shown;
                    shown.start();
                    while (!Indicator() && shown.elapsed() < 3000)
                        QApplication::processEvents(QEventLoop::AllEvents, 10);
                    QWidget* box = Indicator();
                    if (!box || !box->windowHandle())
                        return;
                    box->move(at - QPoint(box->width() / 2, box->height() / 2));
                    QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, box->mapFromGlobal(at));
                    clicked = true;
                };
                w.Tick();
                ASSERT_TRUE(clicked) << "the indicator showed";
            } else {
                QWindow* under = QApplication::activePopupWidget() ? w.menu.windowHandle() : w.window.windowHandle();
                QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFromGlobal(at));
            }
            SpinEvents(30);
            results[onIndicator] = outcome(w);
        }
        EXPECT_EQ(results[1], results[0]) << "made on the indicator, and directly";
        EXPECT_EQ(NestedReplyWaits(), 0);
    }
}

// A button that repeats while held: the press starts an action that waits;
// the repeat's timer falls into the wait and must not start another.
TEST_F(ReplyWaitTest, NoWidgetsOwnTimerActsDuringAWait)
{
    QWidget window;
    auto* btnUp = new QPushButton("+", &window);
    btnUp->setAutoRepeat(true);
    btnUp->setAutoRepeatDelay(5);
    btnUp->setAutoRepeatInterval(5);
    int presses = 0;
    QObject::connect(btnUp, &QPushButton::pressed, [&] {
        ++presses;
        // The operator holds the button while the unit is asked, then lets go.
        WaitTimeScope clock([&](int) {
            SpinEvents(60);
            QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, btnUp->mapTo(&window, btnUp->rect().center()));
        });
        Ask(dev, kSilent, 300);
    });
    window.resize(100, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, btnUp->mapTo(&window, btnUp->rect().center()));
    SpinEvents(30);

    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(btnUp->isDown());
    EXPECT_EQ(dev.receivedCount(), 1u);
    EXPECT_EQ(NestedReplyWaits(), 0);
}

// What a handed-on click posts to the event loop runs before the next kept
// event, as it does between two clicks the operator makes directly.
TEST_F(ReplyWaitTest, WhatAHandedOnClickPostsRunsBeforeTheNextKeptEvent)
{
    PollWindow w(dev);
    auto* btnPost = new QPushButton("Post", &w.window);
    w.window.layout()->addWidget(btnPost);
    QObject::connect(btnPost, &QPushButton::clicked, [&w] {
        QMetaObject::invokeMethod(
            &w.window, [&w] { w.edtFirst->setText(w.edtFirst->text() + "p"); }, Qt::QueuedConnection);
    });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    QApplication::processEvents();
    const auto clickBoth = [&] {
        w.Click(btnPost);
        w.Click(w.btnCount);
        w.Click(btnPost);
        w.Click(w.btnCount);
    };

    clickBoth();
    SpinEvents(20);
    const std::vector<QString> direct = w.clicks;
    ASSERT_EQ(direct, (std::vector<QString>{"p|", "pp|"})) << "the known good: clicks made directly";

    w.clicks.clear();
    w.edtFirst->clear();
    int waits = 0;
    WaitTimeScope clock([&](int) {
        if (++waits == 1)
            clickBoth();
    });
    w.Tick();
    SpinEvents(30);
    EXPECT_EQ(w.clicks, direct);
}

namespace {

// A window that notes in clicks when it closes.
class ClosingWindow : public QWidget {
public:
    explicit ClosingWindow(std::vector<QString>& notes) : notes_(notes) { resize(120, 80); }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        notes_.push_back("closed");
        QWidget::closeEvent(event);
    }

private:
    std::vector<QString>& notes_;
};

// The window system asks a window to close, as its close button does.
void AskToClose(QWidget& window)
{
    QCloseEvent request;
    QCoreApplication::sendEvent(window.windowHandle(), &request);
}

}  // namespace

// The operator's close request made during a wait waits its turn among the
// kept input; a window the program closes meanwhile closes at once.
TEST_F(ReplyWaitTest, TheOperatorsCloseWaitsItsTurnAndTheProgramsOwnClosesAtOnce)
{
    PollWindow w(dev);
    ClosingWindow other(w.clicks);
    QWidget own;  // a window of the program's own, say a progress box
    own.resize(80, 40);
    for (QWidget* window : std::initializer_list<QWidget*>{&other, &own})
        window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));

    int waits = 0;
    WaitTimeScope clock([&](int) {
        if (++waits > 1)
            return;
        w.Click(w.btnCount);
        AskToClose(other);
        w.Click(w.btnCount);
    });
    // The poll's end hands on the first press; the rest waits its turns.
    w.Tick();
    EXPECT_TRUE(other.isVisible()) << "the close request waits for the click kept before it";
    ASSERT_TRUE(KeptInputWaits());
    own.close();
    EXPECT_FALSE(own.isVisible()) << "the program's own close is no kept input";

    SpinEvents(30);
    EXPECT_FALSE(other.isVisible());
    EXPECT_EQ(w.clicks, (std::vector<QString>{"|", "closed", "|"}));
}

namespace {

// A dialog whose default button (Write) asks the unit and leaves it open.
class WriteDialog {
public:
    WriteDialog()
    {
        btnWrite->setDefault(true);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(edtValue);
        layout->addWidget(btnWrite);
        dialog.resize(200, 100);
        dialog.show();
    }
    void Click()
    {
        QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, btnWrite->mapTo(&dialog, btnWrite->rect().center()));
    }
    void Enter() { QTest::keyClick(dialog.windowHandle(), Qt::Key_Return); }
    // Alt and the button's underlined letter.
    void Letter() { QTest::keyClick(dialog.windowHandle(), Qt::Key_W, Qt::AltModifier); }

    QDialog dialog;
    QLineEdit* edtValue = new QLineEdit(&dialog);
    QPushButton* btnWrite = new QPushButton("&Write", &dialog);
};

}  // namespace

// The default button whose action waits is held off however it was pressed
// (a click, Enter the focus leaves to the dialog, Alt and its letter): input
// during the wait does not press it again, as none does a disabled one.
TEST_F(ReplyWaitTest, TheDefaultButtonWhoseActionWaitsIsNotPressedAgainByInputMeanwhile)
{
    struct Case {
        const char* what;
        void (WriteDialog::*press)();
        void (WriteDialog::*again)();
    };
    const Case cases[] = {
        {"a click, then a click", &WriteDialog::Click, &WriteDialog::Click},
        {"a click, then Enter", &WriteDialog::Click, &WriteDialog::Enter},
        {"Enter, then a click", &WriteDialog::Enter, &WriteDialog::Click},
        {"Enter, then Enter", &WriteDialog::Enter, &WriteDialog::Enter},
        {"its letter, then a click", &WriteDialog::Letter, &WriteDialog::Click},
        {"its letter, then its letter", &WriteDialog::Letter, &WriteDialog::Letter},
        {"a click, then its letter", &WriteDialog::Click, &WriteDialog::Letter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteDialog d;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d.dialog));
        d.dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dialog));
        d.edtValue->setFocus();
        int writes = 0;
        bool enabledDuring = true;
        QObject::connect(d.btnWrite, &QPushButton::clicked, [&] {
            ++writes;
            Ask(dev, kSilent, 300);
        });
        int waits = 0;
        WaitTimeScope clock([&](int) {
            if (++waits > 1)
                return;
            enabledDuring = d.btnWrite->isEnabled();
            (d.*c.again)();
        });
        (d.*c.press)();
        // A letter holds the button down a moment before its click: the
        // first click may come late on a loaded machine, a second one (the
        // fault) as long after it again.
        ProcessEventsUntil([&] { return writes > 0 && d.btnWrite->isEnabled(); }, 10000);
        SpinEvents(200);

        EXPECT_FALSE(enabledDuring) << "the button whose action waits is disabled";
        EXPECT_EQ(writes, 1);
        EXPECT_EQ(dev.receivedCount(), 1u);
        EXPECT_TRUE(d.btnWrite->isEnabled());
        EXPECT_EQ(NestedReplyWaits(), 0);
        dev.clearReceived();
    }
}
