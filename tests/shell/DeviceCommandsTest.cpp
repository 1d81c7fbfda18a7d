/*
 * Runs the toolbar's device commands against a fake unit, with the main window, the frames, the
 * dialogs and the waits replaced by recorders. A command takes a selected node, may ask the
 * operator, sends a datagram or calls a frame or page hook, and returns an outcome. The tests
 * compare what reached each of these recorders. The fixture shares one fake unit and one host
 * between the cases of a test, so Reset() or a clearing call has to come between cases that would
 * otherwise see each other's traffic.
 */
#include "shell/mainwindow/DeviceCommands.h"

#include "ProbeFrame.h"
#include "ShellFiles.h"
#include "core/MessageCatalog.h"
#include "platform/Convert.h"
#include "support/DeviceTest.h"
#include "support/TestWaits.h"
#include "support/qt/DialogScript.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

using namespace vek;
using namespace vek::test;

namespace {

using H = PageHook;

// The main window as the commands see it: records the page hooks it is asked
// for and offers frames by kind.
class HostDouble : public DeviceCommandHost {
public:
    // The hook is recorded before the refusal is thrown, so a refused hook still appears in the
    // list. The error's text is what the operator is expected to see.
    void RunPageHook(PageHook hook, const QString& path) override
    {
        hooks.push_back({hook, path});
        if (!refusal.isEmpty())
            throw ConvertError(refusal);
    }
    // A kind without an entry gives null, which stands for a unit that has no registered frame.
    TfmDev* FrameOf(int kind) override
    {
        const auto it = frames.find(kind);
        return it == frames.end() ? nullptr : it->second;
    }
    TfmDev* BuiltinFrame(int kind) override { return kind == 16 ? builtin16 : nullptr; }

    std::vector<PageHook> hookList() const
    {
        std::vector<PageHook> out;
        for (const auto& h : hooks)
            out.push_back(h.first);
        return out;
    }

    std::vector<std::pair<PageHook, QString>> hooks;
    // The frames are not owned. They point to objects local to a test, which have to be registered
    // again in each test that needs them.
    std::map<int, TfmDev*> frames;
    TfmDev* builtin16 = nullptr;
    QString refusal;  // what a page hook refuses with; empty: it does its work
};

// A frame that records the toolbar's calls.
class ToolbarFrame : public ProbeFrame {
public:
    using ProbeFrame::ProbeFrame;
    // Touches no file and no unit: it notes the path and returns whatever result the test has set.
    ConfigFileResult SaveConfigFile(const QString& path) override
    {
        calls << "Save " + path;
        return result;
    }
    ConfigFileResult LoadConfigFile(const QString& path) override
    {
        calls << "Load " + path;
        return result;
    }
    ConfigFileResult result = ConfigFileResult::Done;
    int AfterFactorySetting() override
    {
        calls << "AfterFactorySetting";
        return 0;
    }
    void Undo() override { calls << "Undo"; }
    void Redo() override { calls << "Redo"; }
    // The base version is called as well because it has an effect of its own: the recorded list
    // then shows "OnAddressChanged 1" behind this entry.
    void UnitReplaced() override
    {
        calls << "UnitReplaced";
        TfmDev::UnitReplaced();
    }
};

class DeviceCommandsTest : public DeviceTest {
protected:
    // The wait function only notes the milliseconds it was asked for, so a wait of 5000 costs no
    // time and can be compared exactly.
    DeviceCommandsTest()
        : commands(host, {.replyTimeoutMs = kAnsweredWaitMs, .remoteSaveWaitMs = 1000, .factorySettingWaitMs = 5000,
                          .ds3ReloadWaitMs = 500, .configFileTimeoutMs = kAnsweredWaitMs},
                   [this](int ms) { waits.push_back(ms); })
    {
    }

    // The node points to the fake unit's address and port, so whatever kind is given, the traffic
    // arrives there.
    SelectedNode Unit(int kind) const { return {true, static_cast<std::uint8_t>(kind), ip(), port()}; }
    // Waits up to 500 ms for the expected number of requests but returns all that have arrived. A
    // surplus request therefore makes the comparison fail instead of being cut off.
    std::vector<Bytes> Sent(std::size_t expected)
    {
        dev.waitForRequests(expected, std::chrono::milliseconds(500));
        std::vector<Bytes> out;
        for (const auto& r : dev.received())
            out.push_back(r.bytes);
        return out;
    }
    // Registered frames, the built-in frame and the refusal text are left as they are; a test that
    // changes these has to put them back itself.
    void Reset()
    {
        dev.clearRules();
        dev.clearReceived();
        host.hooks.clear();
        waits.clear();
    }

    HostDouble host;
    std::vector<int> waits;
    // Declared after host and waits because its construction takes the host and a function that
    // writes to waits. Members are built in the order of their declaration.
    DeviceCommands commands;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(DeviceCommandsTest, RemoteLoadRereadsThePageOnlyAfterAReply)
{
    struct Case {
        int kind;
        bool reply;
        std::vector<PageHook> hooks;
        std::vector<int> waits;
    };
    // Kind 5 stops its timer before anything else, even when no reply comes, and waits 500 ms only
    // if there is a page to refresh afterwards. Kind 0x90 has no frame registered in this test, so
    // it is handled through the page hook.
    const Case cases[] = {
        // What the page read of the unit stands no longer, answered or not;
        // the page then reads again.
        {2, true, {H::UnitReplaced, H::ReadMuxPrograms}, {}},
        {3, true, {H::UnitReplaced, H::RefreshQam}, {}},
        {5, true, {H::StopDs3Timer, H::UnitReplaced, H::PressDs3Refresh}, {500}},
        {5, false, {H::StopDs3Timer, H::UnitReplaced}, {}},
        {6, true, {H::UnitReplaced, H::RefreshQ2qPage, H::PressQ2qRefresh}, {}},
        {8, true, {H::UnitReplaced, H::PressScramblerRefresh}, {}},
        {12, true, {H::UnitReplaced, H::ReadTeleMuxInputs}, {}},
        {12, false, {H::UnitReplaced}, {}},
        {11, true, {H::UnitReplaced}, {}},
        {16, true, {H::UnitReplaced}, {}},
        {0x90, true, {H::UnitReplaced}, {}},
    };
    DialogScript dialogs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Reset();
        if (c.reply)
            dev.replyTo(B({0x47, 0x0A}), B({0x47, 0x0A}));
        else
            dev.silentTo(B({0x47, 0x0A}));
        EXPECT_EQ(commands.RemoteLoad(Unit(c.kind)), c.reply ? CommandOutcome::Done : CommandOutcome::NoReply);
        // Exactly one request, also for a silent unit: an unanswered load is not sent a second
        // time.
        EXPECT_EQ(Sent(1), std::vector<Bytes>{B({0x47, 0x0A})});
        EXPECT_EQ(host.hookList(), c.hooks);
        EXPECT_EQ(waits, c.waits);
    }
    // The two messages belong to the silent cases, kinds 5 and 12. The answered loads add none.
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"Operation failed", "Operation failed"})) << "each unanswered load is told";
    // A reply longer than 2 bytes does not count.
    Reset();
    // The reply begins with the right two bytes but has a third one, so the length alone makes it
    // count as no reply.
    dev.replyTo(B({0x47, 0x0A}), B({0x47, 0x0A, 0x00}));
    EXPECT_EQ(commands.RemoteLoad(Unit(3)), CommandOutcome::NoReply);
    EXPECT_EQ(dialogs.messageTexts().size(), 3);
}

TEST_F(DeviceCommandsTest, EveryDeviceCommandAsksForEquipmentWhenNothingIsSelected)
{
    // An empty node means nothing is selected. A selected frequency point has no address to send
    // to, and restart treats it the same way.
    const std::pair<const char*, std::function<CommandOutcome()>> cases[] = {
        {"remote load", [&] { return commands.RemoteLoad({}); }},
        {"remote save", [&] { return commands.RemoteSave({}); }},
        {"factory setting", [&] { return commands.FactorySetting({}); }},
        {"restart", [&] { return commands.Restart({}); }},
        {"restart a frequency point", [&] { return commands.Restart({true, kFreqPointKind, {}, -1}); }},
        {"local save", [&] { return commands.LocalSave({}); }},
        {"local load", [&] { return commands.LocalLoad({}); }},
    };
    for (const auto& [what, run] : cases) {
        SCOPED_TRACE(what);
        DialogScript dialogs;
        EXPECT_EQ(run(), CommandOutcome::Nothing);
        // One message in total: the check for a selection comes before the "Are you sure?"
        // question and before any file dialog.
        ASSERT_EQ(dialogs.messageTexts(), QStringList{"Please Choose Equipment"}) << "and no question first";
        EXPECT_EQ(dialogs.messages().back().icon, QMessageBox::Information);
        EXPECT_TRUE(dialogs.files().empty());
    }
    // Checked once behind the loop. Nothing clears the received requests in between, so this
    // covers every case.
    EXPECT_FALSE(dev.waitForRequests(1, std::chrono::milliseconds(30)));
}

TEST_F(DeviceCommandsTest, CommandsThatCannotBeSentTellTheOperator)
{
    // No datagram can go to this port.
    const SelectedNode unreachable{true, 0x90, ip(), 70000};
    struct Case {
        const char* what;
        bool asks;  // "Are you sure?" first
        std::function<CommandOutcome()> run;
    };
    const Case cases[] = {
        {"remote save", false, [&] { return commands.RemoteSave(unreachable); }},
        {"factory setting", true, [&] { return commands.FactorySetting(unreachable); }},
        {"restart", true, [&] { return commands.Restart(unreachable); }},
        {"remote load", false, [&] { return commands.RemoteLoad(unreachable); }},
    };
    for (const auto& [what, asks, run] : cases) {
        SCOPED_TRACE(what);
        DialogScript dialogs;
        // A question needs a prepared answer, but only the commands marked as asking put one.
        if (asks)
            dialogs.answer(QMessageBox::Ok);
        EXPECT_NE(run(), CommandOutcome::Done);
        ASSERT_FALSE(dialogs.messageTexts().isEmpty());
        // The last text is compared because, for the commands that ask, the question comes first
        // in the list.
        EXPECT_EQ(dialogs.messageTexts().back(), "Operation failed");
    }
    // Remote save and factory setting normally wait after sending; a failed send has to skip that
    // wait.
    EXPECT_TRUE(waits.empty()) << "no wait for a unit that was never asked";
}

TEST_F(DeviceCommandsTest, FrameFileFailuresAreTold)
{
    ToolbarFrame frame(nullptr, 0x86);
    host.frames[0x86] = &frame;
    const QString path = dir.filePath("unit.cfg");
    struct Case {
        const char* what;
        bool save;
        ConfigFileResult result;
        QString message;
    };
    // The text depends on the direction as well as on the result: DeviceFailed reads "getting
    // failure" for a save and "Setting failure" for a load.
    const Case cases[] = {
        {"save, unit silent", true, ConfigFileResult::DeviceFailed, "getting failure"},
        {"save, file not written", true, ConfigFileResult::FileError, "File save fail"},
        {"load, unit refuses", false, ConfigFileResult::DeviceFailed, "Setting failure"},
        {"load, file unreadable", false, ConfigFileResult::FileError, "File open fail"},
        {"save, empty configuration", true, ConfigFileResult::Empty,
         "The unit gave an empty configuration; nothing was saved."},
        {"load, empty file", false, ConfigFileResult::Empty, "The file is empty; nothing was sent to the unit."},
        // The text a Set on an unread unit gives.
        {"save, unit not read", true, ConfigFileResult::NotRead, QString::fromStdString(Msg(MsgId::ParamsNotReadPressGet))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogScript dialogs;
        dialogs.answerFile(path);
        frame.result = c.result;
        // Whatever the reason, the outcome is the same Failed; only the message tells the cases
        // apart.
        EXPECT_EQ(c.save ? commands.LocalSave(Unit(0x86)) : commands.LocalLoad(Unit(0x86)), CommandOutcome::Failed);
        EXPECT_EQ(dialogs.messageTexts(), QStringList{c.message});
    }
}

TEST_F(DeviceCommandsTest, RemoteSaveSendsAndWaitsWithTheButtonDisabled)
{
    QPushButton button;
    // Starts as true, so the check below also fails if the wait function is not called at all.
    bool enabledDuringWait = true;
    // A second command object with its own wait function, which looks at the button at the very
    // moment of the wait.
    DeviceCommands probing(host, {.remoteSaveWaitMs = 1000}, [&](int ms) {
        waits.push_back(ms);
        enabledDuringWait = button.isEnabled();
    });
    EXPECT_EQ(probing.RemoteSave(Unit(0x90), &button), CommandOutcome::Done);
    EXPECT_EQ(Sent(1), std::vector<Bytes>{B({0x47, 0x09})});
    EXPECT_EQ(waits, std::vector<int>{1000});
    EXPECT_FALSE(enabledDuringWait);
    // The button is given back after the wait, so the operator can save again.
    EXPECT_TRUE(button.isEnabled());

    // These kinds have no remote save: nothing is sent, and there is no wait either.
    for (int kind : {1, 7, 9, 10, 15, 100}) {
        Reset();
        EXPECT_EQ(probing.RemoteSave(Unit(kind), &button), CommandOutcome::Nothing) << kind;
        EXPECT_TRUE(waits.empty());
    }
    EXPECT_FALSE(dev.waitForRequests(1, std::chrono::milliseconds(50)));
}

TEST_F(DeviceCommandsTest, FactorySettingAsksFirst)
{
    // Registered during the whole test, so the cases with other kinds also show that they leave
    // this frame alone.
    ToolbarFrame frame(nullptr, 0x90);
    host.frames[0x90] = &frame;
    struct Case {
        const char* what;
        int kind;
        QMessageBox::StandardButton answer;
        bool sends;
        std::vector<PageHook> hooks;
        QStringList frameCalls;
    };
    // Only some kinds send the command. Kinds 1 and 4 are handled by page hooks alone, and there
    // UnitReplaced comes last; where a command is sent, it comes first, before the page reads or
    // resets. A unit with a registered frame gets these calls on the frame and runs no page hook.
    const Case cases[] = {
        {"cancelled", 2, QMessageBox::Cancel, false, {}, {}},
        // Every page forgets what it read before the factory configuration.
        {"multiplexer", 2, QMessageBox::Ok, true, {H::UnitReplaced, H::ResetMuxOutputs}, {}},
        {"QAM", 3, QMessageBox::Ok, true, {H::UnitReplaced, H::RefreshQam}, {}},
        {"4-in-1 encoder", 9, QMessageBox::Ok, true, {H::UnitReplaced, H::PressRefresh}, {}},
        {"encoder: page defaults only", 1, QMessageBox::Ok, false,
         {H::SetEncoderDefaults, H::PressConfirm, H::UnitReplaced}, {}},
        {"QPSK restarts itself", 4, QMessageBox::Ok, false, {H::QpskRestart, H::UnitReplaced}, {}},
        {"frequency point", 100, QMessageBox::Ok, false, {}, {}},
        {"teletext multiplexer", 12, QMessageBox::Ok, true, {H::UnitReplaced}, {}},
        {"four-output multiplexer", 11, QMessageBox::Ok, true, {H::UnitReplaced}, {}},
        {"super encoder", 13, QMessageBox::Ok, true, {H::UnitReplaced}, {}},
        {"built-in frame", 17, QMessageBox::Ok, true, {H::UnitReplaced}, {}},
        {"registered frame", 0x90, QMessageBox::Ok, true, {}, {"UnitReplaced", "OnAddressChanged 1", "AfterFactorySetting"}},
        {"registered frame cancelled", 0x90, QMessageBox::Cancel, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        DialogScript dialogs;
        dialogs.answer(c.answer);
        commands.FactorySetting(Unit(c.kind));
        // Exactly one box, also after a cancel. It has to be an ASSERT because the lines below
        // read the first message.
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.messages()[0].title, "Factory Setting");
        EXPECT_EQ(dialogs.messages()[0].text, "Are you sure?");
        EXPECT_EQ(dialogs.messages()[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        if (c.sends) {
            EXPECT_EQ(Sent(1), std::vector<Bytes>{B({0x47, 0x0B})});
            // The 5000 ms come from the fixture's options and are only recorded. A case that sends
            // nothing must not wait.
            EXPECT_EQ(waits, std::vector<int>{5000});
        } else {
            EXPECT_FALSE(dev.waitForRequests(1, std::chrono::milliseconds(30)));
            EXPECT_TRUE(waits.empty());
        }
        // Hooks are compared in order, since forgetting the old values after a refresh would throw
        // away the new ones.
        EXPECT_EQ(host.hookList(), c.hooks);
        EXPECT_EQ(frame.take(), c.frameCalls);
    }
}

TEST_F(DeviceCommandsTest, RestartAsksThenSendsFortySevenFifteen)
{
    {
        // The inner block ends this script before the next one is created, so the two answers and
        // message lists stay apart.
        DialogScript dialogs;
        dialogs.answer(QMessageBox::Cancel);
        EXPECT_EQ(commands.Restart(Unit(0x90)), CommandOutcome::Cancelled);
        EXPECT_EQ(dialogs.messages().at(0).title, "Restart");
        // A cancelled question must not let the datagram out.
        EXPECT_FALSE(dev.waitForRequests(1, std::chrono::milliseconds(30)));
    }
    DialogScript dialogs;
    dialogs.answer(QMessageBox::Ok);
    dev.replyTo(B({0x47, 0x15}), B({0x47, 0x15}));
    EXPECT_EQ(commands.Restart(Unit(0x90)), CommandOutcome::Done);
    EXPECT_EQ(Sent(1), std::vector<Bytes>{B({0x47, 0x15})});
    // Only the question appears: an answered restart shows no further message.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Are you sure?"});
}

TEST_F(DeviceCommandsTest, LocalFilesGoToTheFrameOrThePage)
{
    // One frame is found by its kind, the other is the host's built-in frame for kind 16. Each
    // keeps its own list of calls, so a file sent to the wrong one shows up in both.
    ToolbarFrame frame(nullptr, 0x90), transmux(nullptr, 16);
    host.frames[0x90] = &frame;
    host.builtin16 = &transmux;
    const QString path = dir.filePath("unit.cfg");
    struct Case {
        const char* what;
        int kind;
        std::vector<std::pair<PageHook, QString>> hooks;
        QStringList frameCalls, builtinCalls;
    };
    const Case saves[] = {
        {"frame", 0x90, {}, {"Save " + path}, {}},
        {"multiplexer", 2, {{H::SaveMuxFile, path}}, {}, {}},
        {"QAM", 3, {{H::SaveQamParamFile, path}}, {}, {}},
        {"scrambler", 8, {{H::SaveScramblerFile, path}}, {}, {}},
        {"super encoder", 13, {{H::SaveSuperEncoderFile, path}}, {}, {}},
        {"transmux", 16, {}, {}, {"Save " + path}},
    };
    // Runs a local save or load of every case, answering the file dialog with path.
    const auto run = [&](const auto& cases, bool save) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Reset();
            DialogScript dialogs;
            dialogs.answerFile(path);
            EXPECT_EQ(save ? commands.LocalSave(Unit(c.kind)) : commands.LocalLoad(Unit(c.kind)),
                      CommandOutcome::Done);
            // The dialog's kind is checked too, so a load cannot pass with a save dialog.
            EXPECT_EQ(dialogs.files().at(0).kind, save ? FileDialogKind::Save : FileDialogKind::Open);
            EXPECT_EQ(host.hooks, c.hooks);
            // take() also has to empty the list, or the first case's call would turn up again in
            // the next one.
            EXPECT_EQ(frame.take(), c.frameCalls);
            EXPECT_EQ(transmux.take(), c.builtinCalls);
        }
    };
    run(saves, true);
    // The scrambler needs a second hook: its page reads the unit again once the file has been
    // loaded. That hook gets an empty path.
    const Case loads[] = {
        {"frame", 0x90, {}, {"Load " + path}, {}},
        {"multiplexer", 2, {{H::LoadMuxFile, path}}, {}, {}},
        {"scrambler re-reads", 8, {{H::LoadScramblerFile, path}, {H::PressScramblerRefresh, {}}}, {}, {}},
        {"transmux", 16, {}, {}, {"Load " + path}},
    };
    run(loads, false);

    // The encoder page asks for its own file; a frequency point, a kind
    // without a file and nothing selected ask nothing.
    Reset();
    DialogScript dialogs;
    // No file answer has been prepared here, because the commands leave the dialog for this kind
    // to the page.
    EXPECT_EQ(commands.LocalSave(Unit(1)), CommandOutcome::Done);
    EXPECT_EQ(commands.LocalLoad(Unit(1)), CommandOutcome::Done);
    EXPECT_EQ(host.hookList(), (std::vector<H>{H::SaveEncoderFile, H::LoadEncoderFile}));
    EXPECT_EQ(commands.LocalSave(Unit(100)), CommandOutcome::Nothing);
    EXPECT_EQ(commands.LocalLoad(Unit(5)), CommandOutcome::Nothing);
    host.builtin16 = nullptr;  // its type not enabled in this build
    EXPECT_EQ(commands.LocalLoad(Unit(16)), CommandOutcome::Nothing);
    EXPECT_TRUE(dialogs.files().empty());

    // A cancelled file dialog does nothing.
    dialogs.answerFile("");
    EXPECT_EQ(commands.LocalSave(Unit(0x90)), CommandOutcome::Cancelled);
    EXPECT_TRUE(frame.take().isEmpty());
}

TEST_F(DeviceCommandsTest, APageFileThePageRefusesIsToldAndFails)
{
    const QString path = dir.filePath("unit.cfg");
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "load");
        Reset();
        // From here on the host throws on every hook, after recording it. Reset() does not clear
        // the text, so it is cleared by hand at the end.
        host.refusal = QStringLiteral("The file was not loaded");
        DialogScript dialogs;
        dialogs.answerFile(path);
        EXPECT_EQ(save ? commands.LocalSave(Unit(2)) : commands.LocalLoad(Unit(2)), CommandOutcome::Failed);
        // The error must not escape from the command. Its text is shown to the operator unchanged.
        EXPECT_EQ(dialogs.messageTexts(), QStringList{host.refusal});
    }
    host.refusal.clear();
}

TEST_F(DeviceCommandsTest, DeviceConfigurationSaveKeepsTheOldFileWhenTheUnitFails)
{
    const QString path = dir.filePath("mux.cfg");
    // A file with known content, to be compared after the failed save and then used as the input
    // of the load.
    WriteAll(path, B({1, 2, 3}));
    dev.onAny(FakeDevice::Silent());
    for (int kind : {11, 12}) {
        SCOPED_TRACE(kind);
        DialogScript dialogs;
        dialogs.answerFile(path);
        EXPECT_EQ(commands.LocalSave(Unit(kind)), CommandOutcome::Failed);
        // The three bytes are unchanged, so the file may be replaced only once the configuration
        // has arrived from the unit.
        EXPECT_EQ(ReadAll(path), B({1, 2, 3}));
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
        EXPECT_EQ(Sent(1).at(0), B({0x47, 0xB0, 0x00, 0x00}));
        // Only the received requests are cleared. Reset() would also clear the rules, and the unit
        // has to stay silent for the rest of the test.
        dev.clearReceived();

        dialogs.answerFile(path);
        EXPECT_EQ(commands.LocalLoad(Unit(kind)), CommandOutcome::Failed);
        // The same script already holds the failed save's message, so the last text is the one to
        // look at.
        EXPECT_EQ(dialogs.messageTexts().back(), "Setting failure");
        // The end datagram follows even though the start got no answer, and no file content is
        // sent between the two.
        const auto sent = Sent(2);  // the start, then the end datagram
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].at(1), 0xB1);
        dev.clearReceived();
    }
    // A file that cannot be read is told as such, and nothing is sent.
    DialogScript dialogs;
    dialogs.answerFile(dir.filePath("missing.cfg"));
    // Reading the file comes first, so a missing one fails before the unit is contacted.
    EXPECT_EQ(commands.LocalLoad(Unit(11)), CommandOutcome::Failed);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"File open fail"});
    EXPECT_FALSE(dev.waitForRequests(1, std::chrono::milliseconds(30)));
}

TEST_F(DeviceCommandsTest, FourInOneEncoderFileGoesToItsPageWithThePath)
{
    const QString path = dir.filePath("enc.bin");
    // Both directions use the same table-free check: the path from the dialog must reach the page,
    // together with the hook for that direction.
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save);
        Reset();
        DialogScript dialogs;
        dialogs.answerFile(path);
        EXPECT_EQ(save ? commands.LocalSave(Unit(9)) : commands.LocalLoad(Unit(9)), CommandOutcome::Done);
        const std::vector<std::pair<PageHook, QString>> expected{
            {save ? H::SaveEnc4in1File : H::LoadEnc4in1File, path}};
        EXPECT_EQ(host.hooks, expected);
    }
    // Cancelling the dialog reaches no page and sends nothing.
    Reset();
    DialogScript dialogs;
    dialogs.answerFile(QString());
    EXPECT_EQ(commands.LocalLoad(Unit(9)), CommandOutcome::Cancelled);
    EXPECT_TRUE(host.hooks.empty());
    EXPECT_FALSE(dev.waitForRequests(1, std::chrono::milliseconds(30)));
}

TEST_F(DeviceCommandsTest, UndoRedoAndModifyIpReachTheFrameOfTheKind)
{
    ToolbarFrame frame(nullptr, 121);
    host.frames[121] = &frame;
    EXPECT_EQ(commands.Undo(Unit(121)), CommandOutcome::Done);
    EXPECT_EQ(commands.Redo(Unit(121)), CommandOutcome::Done);
    EXPECT_EQ(frame.take(), (QStringList{"Undo", "Redo"}));
    EXPECT_EQ(commands.Undo({}), CommandOutcome::Nothing);
    // No frame is registered for kind 0x90, so there is nothing to call; no selection gives the
    // same outcome.
    EXPECT_EQ(commands.Redo(Unit(0x90)), CommandOutcome::Nothing);
    // Even with a frame registered for the kind, the outcome is Nothing and the frame records no
    // call.
    EXPECT_EQ(commands.ModifyIp(Unit(121)), CommandOutcome::Nothing);
    EXPECT_TRUE(frame.take().isEmpty());
}
