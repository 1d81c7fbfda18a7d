// Input kept during a poll's wait ends as the same input made directly where
// what it does depends on the time between its events (a typed search, a
// press held), on what a handler posted before the next event, or on where
// the pointer rests over an open list.
#include "platform/KeptInput.h"
#include "platform/ReplyWait.h"

#include "core/DeviceLink.h"
#include "support/FakeDevice.h"
#include "support/qt/EventWait.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace vek;
using namespace vek::test;

namespace {
namespace kept_timing {

const Bytes kSilent = B({0x47, 0x4A, 0x01});

// The operator's pause of ms between two inputs.
using Pause = std::function<void(int ms)>;

// A window whose poll asks a silent unit: input made during the poll's wait
// is kept and handed on after it.
class PolledWindow {
public:
    explicit PolledWindow(const FakeDevice& dev) : dev_(dev)
    {
        layout->setContentsMargins(4, 4, 4, 4);
        poll.setInterval(3600 * 1000);  // ticked by hand
        ConnectPollTimer(&poll, &window, [this] {
            u8 buf[16] = {};
            std::copy(kSilent.begin(), kSilent.end(), buf);
            UdpRequest(dev_.ip(), dev_.port(), buf, sizeof buf, static_cast<int>(kSilent.size()), 300);
        });
        poll.start();
        window.resize(260, 320);
    }
    void Show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
    }
    // input made directly: each event arrives from the event loop, a pause
    // passes in real time.
    void Direct(const std::function<void(const Pause&)>& input)
    {
        input([](int ms) { QTest::qWait(ms); });
        Settle();
    }
    // input made during the poll's wait: a pause passes on the keeper's
    // clock alone; the kept input is handed on once the poll is over.
    void Kept(const std::function<void(const Pause&)>& input)
    {
        qint64 now = 1000;
        const KeptInputClockScope clock([&now] { return now; });
        int waits = 0;
        bool keptAny = false;
        const WaitTimeScope passes([&](int) {
            if (++waits > 1)
                return;
            input([&now](int ms) { now += ms; });
            keptAny = KeptInputWaits();
        });
        QTimerEvent tick(poll.timerId());
        QCoreApplication::sendEvent(&poll, &tick);
        EXPECT_TRUE(keptAny) << "the input was made during the wait";
        EXPECT_TRUE(ProcessEventsUntil([] { return !ReplyWaitActive() && !KeptInputWaits(); }, 10000));
        Settle();
    }

    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    QTimer poll;

private:
    static void Settle() { ProcessEventsUntil([] { return false; }, 30); }
    const FakeDevice& dev_;
};

void TypeInto(QWidget& widget, char key) { QTest::keyClick(widget.window()->windowHandle(), key); }

void PressAt(QWidget& widget, QPoint at)
{
    QTest::mousePress(widget.window()->windowHandle(), Qt::LeftButton, {}, widget.mapTo(widget.window(), at));
}

void ReleaseAt(QWidget& widget, QPoint at)
{
    QTest::mouseRelease(widget.window()->windowHandle(), Qt::LeftButton, {}, widget.mapTo(widget.window(), at));
}

class KeptInputTimingTest : public ::testing::Test {
protected:
    KeptInputTimingTest() { dev.silentTo(kSilent); }
    ~KeptInputTimingTest() override { EXPECT_EQ(NestedReplyWaits(), 0); }

    FakeDevice dev;
};

// A keyboard search starts anew after a pause longer than the typing
// interval: "1", a pause, "2" picks channel 2, not 12; "c", a pause, "d"
// picks delta, not charlie.
TEST_F(KeptInputTimingTest, KeysTypedAPauseApartStartANewSearch)
{
    const int saved = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(100);
    struct Case {
        const char* what;
        char first;
        char second;
        const char* directly;
        std::function<QWidget*(PolledWindow&)> make;
        std::function<std::string(QWidget*)> picked;
    };
    const Case cases[] = {
        {"channel box", '1', '2', "2",
         [](PolledWindow& w) -> QWidget* {
             auto* box = new QComboBox(&w.window);
             for (int channel = 1; channel <= 16; ++channel)
                 box->addItem(QString::number(channel));
             box->setCurrentIndex(4);
             return box;
         },
         [](QWidget* box) { return static_cast<QComboBox*>(box)->currentText().toStdString(); }},
        {"device tree", 'c', 'd', "delta",
         [](PolledWindow& w) -> QWidget* {
             auto* tree = new QTreeWidget(&w.window);
             tree->setHeaderHidden(true);
             for (const char* unit : {"alpha", "bravo", "charlie", "delta"})
                 new QTreeWidgetItem(tree, QStringList{unit});
             tree->setCurrentItem(tree->topLevelItem(0));
             return tree;
         },
         [](QWidget* tree) {
             const QTreeWidgetItem* item = static_cast<QTreeWidget*>(tree)->currentItem();
             return item ? item->text(0).toStdString() : std::string();
         }},
    };
    for (const Case& c : cases) {
        std::string picked[2];
        for (const bool kept : {false, true}) {
            PolledWindow w(dev);
            QWidget* widget = c.make(w);
            w.layout->addWidget(widget);
            w.Show();
            widget->setFocus();
            const auto input = [&](const Pause& pause) {
                TypeInto(*widget, c.first);
                pause(300);
                TypeInto(*widget, c.second);
            };
            if (kept)
                w.Kept(input);
            else
                w.Direct(input);
            picked[kept] = c.picked(widget);
        }
        EXPECT_EQ(picked[1], picked[0]) << c.what << ": kept, and directly";
        EXPECT_EQ(picked[0], c.directly) << c.what << ": the known good";
    }
    QApplication::setKeyboardInputInterval(saved);
}

// A press held a while repeats as the widget's own timer makes it: a spin
// box's arrow steps on, a scroll bar's groove pages on.
TEST_F(KeptInputTimingTest, APressHeldDuringAWaitRepeatsAsHeldDirectly)
{
    constexpr int kHeldMs = 900;
    struct Case {
        const char* what;
        std::function<QWidget*(PolledWindow&)> make;
        std::function<QPoint(QWidget*)> pressAt;
        std::function<int(QWidget*)> value;
        int steppedOnce;
    };
    const Case cases[] = {
        {"spin box arrow",
         [](PolledWindow& w) -> QWidget* {
             auto* box = new QSpinBox(&w.window);
             box->setRange(0, 100);
             box->setValue(10);
             return box;
         },
         [](QWidget* box) {
             QStyleOptionSpinBox option;
             option.initFrom(box);
             option.subControls = QStyle::SC_SpinBoxUp;
             option.buttonSymbols = QAbstractSpinBox::UpDownArrows;
             option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
             option.frame = true;
             return box->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, box).center();
         },
         [](QWidget* box) { return static_cast<QSpinBox*>(box)->value(); }, 11},
        {"scroll bar groove",
         [](PolledWindow& w) -> QWidget* {
             auto* bar = new QScrollBar(Qt::Vertical, &w.window);
             bar->setRange(0, 1000);
             bar->setPageStep(10);
             bar->setMinimumHeight(240);
             return bar;
         },
         [](QWidget* bar) { return QPoint(bar->width() / 2, bar->height() - 30); },
         [](QWidget* bar) { return static_cast<QScrollBar*>(bar)->value(); }, 10},
    };
    for (const Case& c : cases) {
        int value[2] = {};
        for (const bool kept : {false, true}) {
            PolledWindow w(dev);
            QWidget* widget = c.make(w);
            w.layout->addWidget(widget);
            w.Show();
            const QPoint at = c.pressAt(widget);
            const auto input = [&](const Pause& pause) {
                PressAt(*widget, at);
                pause(kHeldMs);
                ReleaseAt(*widget, at);
            };
            if (kept)
                w.Kept(input);
            else
                w.Direct(input);
            value[kept] = c.value(widget);
        }
        EXPECT_GT(value[0], c.steppedOnce) << c.what << ": the known good, held directly";
        EXPECT_GT(value[1], c.steppedOnce) << c.what << ": held during the wait it stepped once (directly "
                                           << value[0] << ")";
    }
}

// A click whose handler moves the focus by a posted call: the keys typed
// after it go where the focus went, as typed directly.
TEST_F(KeptInputTimingTest, KeysAfterAClickWhoseHandlerPostsTheFocusGoWhereItWent)
{
    std::string name[2];
    for (const bool kept : {false, true}) {
        PolledWindow w(dev);
        auto* btnNew = new QPushButton("New", &w.window);
        auto* edtName = new QLineEdit("old", &w.window);
        w.layout->addWidget(btnNew);
        w.layout->addWidget(edtName);
        QObject::connect(btnNew, &QPushButton::clicked, [edtName] {
            edtName->clear();
            QMetaObject::invokeMethod(edtName, [edtName] { edtName->setFocus(Qt::OtherFocusReason); },
                                      Qt::QueuedConnection);
        });
        w.Show();
        const auto input = [&](const Pause& pause) {
            const QPoint at = btnNew->rect().center();
            PressAt(*btnNew, at);
            ReleaseAt(*btnNew, at);
            pause(0);
            TypeInto(*edtName, 'x');
            pause(0);
            TypeInto(*edtName, 'y');
        };
        if (kept)
            w.Kept(input);
        else
            w.Direct(input);
        name[kept] = edtName->text().toStdString();
    }
    EXPECT_EQ(name[0], "xy") << "the known good: typed directly";
    EXPECT_EQ(name[1], name[0]);
}

// With a combo box's list open, the pointer rests on another entry and
// Return picks that one, as the open list follows the pointer.
TEST_F(KeptInputTimingTest, ReturnOnAnOpenListPicksTheEntryThePointerRestsOn)
{
    std::string picked[2];
    for (const bool kept : {false, true}) {
        PolledWindow w(dev);
        auto* box = new QComboBox(&w.window);
        box->addItems({"alpha", "bravo", "charlie", "delta"});
        w.layout->addWidget(box);
        w.Show();
        box->setFocus();
        box->showPopup();
        QListView* list = qobject_cast<QListView*>(box->view());
        ASSERT_TRUE(list);
        ASSERT_TRUE(ProcessEventsUntil([&] { return list->isVisible() && list->window()->windowHandle(); }));
        QWidget* popup = list->window();
        const auto entryAt = [&](int row) {
            return list->viewport()->mapTo(popup, list->visualRect(box->model()->index(row, 0)).center());
        };
        // The pointer rests on the current entry first.
        QTest::mouseMove(popup->windowHandle(), entryAt(0));
        QApplication::processEvents();
        const QPoint entry = entryAt(2);
        const auto input = [&](const Pause& pause) {
            QTest::mouseMove(popup->windowHandle(), entry);
            pause(0);
            QTest::keyClick(popup->windowHandle(), Qt::Key_Return);
        };
        if (kept)
            w.Kept(input);
        else
            w.Direct(input);
        picked[kept] = box->currentText().toStdString();
    }
    EXPECT_EQ(picked[0], "charlie") << "the known good: made directly";
    EXPECT_EQ(picked[1], picked[0]);
}

}  // namespace kept_timing
}  // namespace
