// A silent unit on screen, of each kind whose page's poll asks it off the UI
// thread, whose poll never gets an answer: what the operator does right after a tick of
// that poll acts at once (Up in the tree, a toolbar command, the File menu
// and Escape), and merely selecting the unit opens no message box.
#include "support/qt/EventWait.h"
#include "MainWindowFixture.h"

#include "core/CommonCommands.h"
#include "frames/TDevMange.h"
#include "platform/ReplyWait.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <chrono>
#include <functional>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kQuietForAnHourMs = 60 * 60 * 1000;

struct SilentKind {
    const char* name;
    int type;
};

class SilentUnitPoll : public MainWindowFixture, public ::testing::WithParamInterface<SilentKind> {
protected:
    SilentUnitPoll()
    {
        env.SelectionSettleMs = 0;
        // The monitor leaves the units as the test puts them.
        env.MonitorPauses = {.unitPauseMs = kQuietForAnHourMs, .passPauseMs = kQuietForAnHourMs, .retryWaitMs = kQuietForAnHourMs,
                             .encoderPort = 1000};
    }
    ~SilentUnitPoll() override
    {
        // The page, and whatever still asks the unit for it, goes first.
        w.reset();
        GetDevMange().Remove(silent.ip(), silent.port(), GetParam().type);
    }

    // One tick of the page's poll; act runs inside the poll's wait when the
    // poll waits on the UI thread, else right after the tick. Whether act
    // saw its input take effect at once.
    bool actAfterTick(const std::function<bool()>& act)
    {
        TfmDev* frame = GetCurDevFrame();
        EXPECT_NE(frame, nullptr);
        if (!frame)
            return false;
        bool acted = false;
        pending_ = [&] { acted = act(); };
        // The unit stays online for its page: its poll asks it.
        GetDevMange().Add(silent.ip(), silent.port(), GetParam().type);
        EXPECT_TRUE(frame->IsDeviceOnline());
        QTimerEvent tick(frame->Timer1->timerId());
        QCoreApplication::sendEvent(frame->Timer1, &tick);
        if (pending_)
            std::exchange(pending_, nullptr)();
        settle();
        return acted;
    }
    void settle()
    {
        EXPECT_TRUE(ProcessEventsUntil([] { return !ReplyWaitActive() && !KeptInputWaits(); }));
    }
    // Shows the silent unit's page with its poll ticked by the test only.
    void showSilentUnit()
    {
        click(silentNode);
        settle();
        TfmDev* frame = GetCurDevFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->GetDevType(), GetParam().type);
        frame->Timer1->setInterval(kQuietForAnHourMs);
        frame->Timer1->start();
    }
    QPoint centreOf(QWidget* widget) const { return widget->mapTo(w.get(), widget->rect().center()); }
    // The unit takes its datagrams on a thread of its own.
    bool sentRemoteSave() const
    {
        return silent.waitForRequestsWith(B({0x47, kCmdRemoteSave}), 1, std::chrono::seconds(2));
    }

    FakeDevice other;
    FakeDevice silent;
    DevNodeId otherNode = kNoDevNode;
    DevNodeId silentNode = kNoDevNode;
    std::function<void()> pending_;
};

}  // namespace

TEST_P(SilentUnitPoll, InputRightAfterAPollTickActsAtOnce)
{
    const int type = GetParam().type;
    create();
    w->resize(1000, 700);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QWindow* window = w->windowHandle();
    const DevNodeId point = w->Tree().addFreqPoint("P");
    otherNode = unitOn(other, kProbeType, point);
    silentNode = unitOn(silent, type, point, true);
    GetDevMange().Add(silent.ip(), silent.port(), type);
    // A wait of the UI thread takes no time; inside a poll's it is where the
    // operator acts.
    WaitTimeScope clock([this](int) {
        if (pending_)
            std::exchange(pending_, nullptr)();
    });
    showSilentUnit();

    // Up in the tree.
    w->TreeView1->setFocus();
    EXPECT_TRUE(actAfterTick([&] {
        QTest::keyClick(window, Qt::Key_Up);
        return w->TreeView1->currentItem() == w->ItemOfNode(otherNode);
    })) << "Up";
    showSilentUnit();

    // A toolbar command.
    silent.clearReceived();
    EXPECT_TRUE(actAfterTick([&] {
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(w->ToolBar1->widgetForAction(w->SpeedButton4)));
        return sentRemoteSave();
    })) << "Remote Save";

    // The File menu, then Escape.
    EXPECT_TRUE(actAfterTick([&] {
        const QPoint at = w->menuBar()->actionGeometry(w->mnuFile->menuAction()).center();
        QTest::mouseClick(window, Qt::LeftButton, {}, w->menuBar()->mapTo(w.get(), at));
        return QApplication::activePopupWidget() == w->mnuFile;
    })) << "File menu";
    if (QApplication::activePopupWidget() != w->mnuFile) {
        w->mnuFile->popup(w->menuBar()->mapToGlobal(QPoint(0, w->menuBar()->height())));
        ASSERT_TRUE(ProcessEventsUntil([&] { return QApplication::activePopupWidget() == w->mnuFile; }));
    }
    EXPECT_TRUE(actAfterTick([&] {
        QTest::keyClick(w->mnuFile, Qt::Key_Escape);
        return QApplication::activePopupWidget() == nullptr;
    })) << "Escape";
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();

    EXPECT_TRUE(w->SpeedButton7->isEnabled()) << "Restart is left as the page found it";
    EXPECT_EQ(dialogs.messageTexts(), QStringList{}) << "selecting the unit opens no box";
    EXPECT_EQ(NestedReplyWaits(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SilentUnitPoll,
                         ::testing::Values(SilentKind{"Scrambler", 0x70}, SilentKind{"Ipqam", 0x90},
                                           SilentKind{"Transcoder", 0xA0}, SilentKind{"TunerGateway", 0xA2},
                                           SilentKind{"TunerMux", 0x93}, SilentKind{"AtscModulator", 0x94},
                                           SilentKind{"IsdbModulator", 0x83}),
                         [](const auto& info) { return std::string(info.param.name); });
