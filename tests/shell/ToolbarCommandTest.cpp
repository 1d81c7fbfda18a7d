// A toolbar or menu command reaches one unit, the one on screen: a node the
// keys moved to is selected before the command runs, and the frame's own
// steps go to that unit, never to one its page showed earlier.
#include "support/qt/EventWait.h"
#include "MainWindowFixture.h"

#include "platform/KeptInput.h"
#include "platform/ReplyWait.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <map>
#include <set>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kSharedPageType = 0xE8;  // two units share this page
constexpr int kOtherPageType = 0xE9;
constexpr int kNeverRestsMs = 60 * 60 * 1000;

bool MonitorAsked(const Bytes& request)
{
    return StartsWith(request, B({0x47, 0x0F})) || StartsWith(request, B({0x47, 0x95}));
}

// A page whose own toolbar steps note the unit (its port) they would talk to.
class StepNotingFrame : public ProbeFrame {
public:
    StepNotingFrame(QWidget* owner, int type, std::vector<int>& reached)
        : ProbeFrame(owner, type), reached_(reached)
    {
    }
    int AfterFactorySetting() override { return Note(0); }
    ConfigFileResult LoadConfigFile(const QString&) override { return Note(ConfigFileResult::Done); }
    ConfigFileResult SaveConfigFile(const QString&) override { return Note(ConfigFileResult::Done); }
    bool CanUndo() override { return true; }
    bool CanRedo() override { return true; }
    void Undo() override { Note(0); }
    void Redo() override { Note(0); }

private:
    template <class T>
    T Note(T result)
    {
        reached_.push_back(GetPort());
        return result;
    }
    std::vector<int>& reached_;
};

// Says OK to every question and names one file.
class OkWithFileAnswerer : public DialogAnswerer {
public:
    explicit OkWithFileAnswerer(QString file) : file_(std::move(file)), previous_(CurrentDialogAnswerer())
    {
        SetDialogAnswerer(this);
    }
    ~OkWithFileAnswerer() override { SetDialogAnswerer(previous_); }
    QMessageBox::StandardButton answerMessage(const MessageRequest&) override
    {
        ++asked;
        return QMessageBox::Ok;
    }
    int answerModal(QDialog&) override
    {
        ++asked;
        return QDialog::Rejected;
    }
    QString answerFile(const FileDialogRequest&) override
    {
        ++asked;
        return file_;
    }

    int asked = 0;  // questions, messages and file dialogs shown

private:
    QString file_;
    DialogAnswerer* previous_ = nullptr;
};

class ToolbarCommand : public MainWindowFixture {
protected:
    ToolbarCommand()
    {
        env.SelectionSettleMs = kNeverRestsMs;  // a node the keys reach never rests by itself
        env.MonitorPauses = {.unitPauseMs = 1, .passPauseMs = kNeverRestsMs, .retryWaitMs = kNeverRestsMs, .encoderPort = 1000};
        for (int type : {kSharedPageType, kOtherPageType})
            RegisterDeviceType(type, "Page",
                               [this, type](QWidget* owner) { return new StepNotingFrame(owner, type, reached); }, true);
        LoadDevTypeList();
        for (FakeDevice* dev : {&a1, &a2, &b, &a3})
            dev->replyTo(B({0x47, 0x0A}), B({0x47, 0x0A}));
    }

    void showWindow()
    {
        create();
        point = w->Tree().addFreqPoint("P");
        units = {{"A1", unitOn(a1, kSharedPageType, point)},
                 {"A2", unitOn(a2, kSharedPageType, point)},
                 {"B", unitOn(b, kOtherPageType, point)},
                 {"A3", unitOn(a3, kSharedPageType, point)}};
        w->resize(900, 700);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    FakeDevice& device(const std::string& name)
    {
        static const std::map<std::string, FakeDevice ToolbarCommand::*> devices{
            {"A1", &ToolbarCommand::a1},
            {"A2", &ToolbarCommand::a2},
            {"B", &ToolbarCommand::b},
            {"A3", &ToolbarCommand::a3}};
        return this->*devices.at(name);
    }
    // The units that got something of the command: a datagram from the
    // window, or a step of a frame that held their address.
    std::set<std::string> reachedUnits()
    {
        std::set<std::string> names;
        for (const auto& [name, id] : units) {
            FakeDevice& dev = device(name);
            dev.waitUntilTaken(std::chrono::milliseconds(kAnsweredWaitMs));
            for (const auto& r : dev.received())
                if (!MonitorAsked(r.bytes))
                    names.insert(name);
            for (int port : reached)
                if (port == dev.port())
                    names.insert(name);
        }
        return names;
    }
    bool shows(const std::string& name)
    {
        const SelectedNode now = w->SelectionTracker().Shown().Selected();
        return now.present && now.port == device(name).port() && info(TForm1::kRowAddress) == Q(now.ip);
    }
    void clearAll()
    {
        for (const auto& [name, id] : units)
            device(name).clearReceived();
        reached.clear();
        waits.clear();
    }
    // Down on the tree, as the window system delivers it.
    void pressDown()
    {
        w->TreeView1->setFocus();
        QTest::keyClick(w->windowHandle(), Qt::Key_Down, Qt::NoModifier);
    }
    // Down and a click on the toolbar button, kept while a poll waited and
    // handed on together.
    void keptDownAndClick(QAction* action)
    {
        w->TreeView1->setFocus();
        QWidget* button = w->ToolBar1->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        KeptInput kept;
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            kept.Keep(w->windowHandle(), QKeyEvent(type, Qt::Key_Down, Qt::NoModifier));
        const QPointF at = QRectF(button->rect()).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            kept.Keep(button, QMouseEvent(type, at, button->mapToGlobal(at), Qt::LeftButton,
                                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                          Qt::NoModifier));
        kept.Deliver();
    }

    std::vector<int> reached;
    FakeDevice a1, a2, b, a3;
    DevNodeId point = kNoDevNode;
    std::map<std::string, DevNodeId> units;
};

}  // namespace

TEST_F(ToolbarCommand, EveryToolbarAndMenuCommandReachesOnlyTheUnitTheKeysMovedTo)
{
    showWindow();
    const OkWithFileAnswerer agree(dir.filePath("unit.cfg"));

    struct Command {
        const char* name;
        QAction* TForm1::*action;
        bool onToolbar;
        // Undo and redo are off for every page but one, whichever was on
        // screen: once the keys' node is selected they run nowhere.
        bool targetTakesIt = true;
    };
    const Command commands[] = {
        {"Factory Setting", &TForm1::SpeedButton8, true},
        {"menu Factory Setting", &TForm1::mnuFactorySetting, false},
        {"Local Save", &TForm1::btnSaveDevCfg, true},
        {"Local Load", &TForm1::btnLoadDevCfg, true},
        {"Undo", &TForm1::btnUndo, true, false},
        {"Redo", &TForm1::btnRedo, true, false},
        {"Remote Load", &TForm1::SpeedButton3, true},
        {"menu Open", &TForm1::mnuOpen, false},
        {"Remote Save", &TForm1::SpeedButton4, true},
        {"menu Save As", &TForm1::mnuSaveAs, false},
        {"Restart", &TForm1::SpeedButton7, true},
    };
    // The clicks before the key; Down then moves to the unit after the last.
    struct Layout {
        const char* what;
        std::vector<std::string> clicks;
        std::string target;
    };
    const Layout layouts[] = {
        {"two units of one type", {"A1"}, "A2"},
        {"a page of another type on screen", {"A1", "B"}, "A3"},
    };
    for (const Layout& layout : layouts) {
        for (const Command& command : commands) {
            for (bool kept : {false, true}) {
                if (kept && !command.onToolbar)
                    continue;
                SCOPED_TRACE(std::string(layout.what) + ", " + command.name + (kept ? ", kept input" : ", key"));
                for (const std::string& name : layout.clicks)
                    click(units.at(name));
                // The page on screen can undo and redo.
                w->UndoRedoChanged(w->SelectionTracker().CurrentFrame(), 10000);
                clearAll();
                QAction* action = w.get()->*command.action;
                // The menu's entries as a first-generation page left them.
                if (!command.onToolbar)
                    action->setEnabled(true);
                if (kept) {
                    keptDownAndClick(action);
                } else {
                    pressDown();
                    ASSERT_EQ(w->NodeOfItem(w->TreeView1->currentItem()), units.at(layout.target));
                    action->trigger();
                }
                ProcessEventsUntil([] { return !ReplyWaitActive(); });
                const std::set<std::string> expected =
                    command.targetTakesIt ? std::set<std::string>{layout.target} : std::set<std::string>{};
                EXPECT_EQ(reachedUnits(), expected);
                EXPECT_TRUE(shows(layout.target)) << "the page shows the unit the command reached";
            }
        }
    }
}

// A command whose entry the newly selected unit disables does not run: the
// key moved to a unit that cannot take it, and the button was pressed before
// the node rested.
TEST_F(ToolbarCommand, ACommandTheKeysSelectionDisablesDoesNotRun)
{
    showWindow();
    OkWithFileAnswerer agree(dir.filePath("unit.cfg"));
    constexpr int kSuperEncoderKind = 13;  // offline: no factory setting, remote save or restart
    constexpr int kNoLocalFileType = 0x75;
    FakeDevice superEncoder, noFiles;
    const DevNodeId second = w->Tree().addFreqPoint("Q");
    const DevNodeId beforeSuperEncoder = unitOn(a1, kSharedPageType, second);
    const DevNodeId superEncoderUnit = unitOn(superEncoder, kSuperEncoderKind, second);
    const DevNodeId beforeNoFiles = unitOn(a2, kSharedPageType, second);
    const DevNodeId noFilesUnit = unitOn(noFiles, kNoLocalFileType, second);
    const DevNodeId beforeOther = unitOn(a3, kSharedPageType, second);
    const DevNodeId otherUnit = unitOn(b, kOtherPageType, second);  // a page without undo
    const DevNodeId beforePoint = unitOn(a1, kSharedPageType, second);
    const DevNodeId lastPoint = w->Tree().addFreqPoint("R");  // every device command off
    w->TreeView1->expandAll();

    struct Case {
        const char* name;
        QAction* TForm1::*action;
        bool onToolbar;
        DevNodeId from;
        DevNodeId to;
    };
    const Case cases[] = {
        {"Remote Load", &TForm1::SpeedButton3, true, beforePoint, lastPoint},
        {"menu Open", &TForm1::mnuOpen, false, beforePoint, lastPoint},
        {"Remote Save", &TForm1::SpeedButton4, true, beforeSuperEncoder, superEncoderUnit},
        {"Factory Setting", &TForm1::SpeedButton8, true, beforeSuperEncoder, superEncoderUnit},
        {"menu Factory Setting", &TForm1::mnuFactorySetting, false, beforePoint, lastPoint},
        {"Restart", &TForm1::SpeedButton7, true, beforeSuperEncoder, superEncoderUnit},
        {"Local Save", &TForm1::btnSaveDevCfg, true, beforeNoFiles, noFilesUnit},
        {"Local Load", &TForm1::btnLoadDevCfg, true, beforeNoFiles, noFilesUnit},
        {"Undo", &TForm1::btnUndo, true, beforeOther, otherUnit},
        {"Redo", &TForm1::btnRedo, true, beforeOther, otherUnit},
    };
    // The device commands' own datagrams: remote save, remote load, factory
    // setting, restart.
    const auto commandSent = [&] {
        for (FakeDevice* dev : {&a1, &a2, &a3, &b, &superEncoder, &noFiles})
            for (const auto& r : dev->received())
                for (std::uint8_t code : {0x09, 0x0A, 0x0B, 0x15})
                    if (StartsWith(r.bytes, B({0x47, code})))
                        return true;
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        click(c.from);
        w->UndoRedoChanged(w->SelectionTracker().CurrentFrame(), 10000);
        QAction* action = w.get()->*c.action;
        if (!c.onToolbar)
            action->setEnabled(true);  // as a first-generation page leaves the menu
        ASSERT_TRUE(action->isEnabled());
        clearAll();
        for (FakeDevice* dev : {&superEncoder, &noFiles})
            dev->clearReceived();
        agree.asked = 0;

        pressDown();
        ASSERT_EQ(w->NodeOfItem(w->TreeView1->currentItem()), c.to);
        if (c.onToolbar)
            QTest::mouseClick(w->ToolBar1->widgetForAction(action), Qt::LeftButton);
        else
            action->trigger();
        ProcessEventsUntil([] { return !ReplyWaitActive(); });

        EXPECT_FALSE(action->isEnabled()) << "the unit the keys reached is on screen";
        EXPECT_EQ(agree.asked, 0) << "no question or message of the command";
        EXPECT_FALSE(commandSent());
        EXPECT_TRUE(reached.empty()) << "no step of the frame";
    }
}
