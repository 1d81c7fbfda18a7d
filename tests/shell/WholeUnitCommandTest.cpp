// The toolbar's whole-unit commands (Local Load, Remote Load, Factory
// Setting, Restart) on the 0x79 multiplexer, whose page keeps an undo history of the
// unit's configuration. After each, what the page read before no longer is
// the unit's: a Set writes only what the unit gave since, and Undo takes back
// the command, never the page's change before it without a word.
#include "shell/mainwindow/DeviceCommands.h"

#include "core/ConfigBlob.h"
#include "core/DeviceLink.h"
#include "core/UndoRedo.h"
#include "devices/mux/FourOutMuxTimeout.h"
#include "devices/mux/TfmD67.h"
#include "devices/mux/TfmD69.h"
#include "devices/mux/TfmD79.h"
#include "devices/mux/TfmD93.h"
#include "devices/mux/TfmDs3QamModulator.h"
#include "devices/mux/TfmIpDecoder.h"
#include "devices/mux/TfmMul12In2Out.h"
#include "devices/scrambler/TfmD70.h"
#include "frames/TDevMange.h"
#include "frames/TMainPage.h"
#include "pages/TeleMuxSettingsSheet.h"
#include "pages/TfmDs3Page.h"
#include "pages/TfmQ2qPage.h"
#include "pages/TfmTeleMuxPage.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/emulator/IpMux79Unit.h"
#include "support/emulator/QpskToQamUnits.h"
#include "support/emulator/TeleTextMuxUnits.h"
#include "support/FakeDevice.h"
#include "support/qt/DialogScript.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>

using namespace vek;
using namespace vek::test;

namespace whole_unit_command {

constexpr int kWaitMs = 1000;

// The toolbar's commands, reaching the one frame.
class OneFrameHost : public DeviceCommandHost {
public:
    explicit OneFrameHost(TfmDev& frame) : frame_(frame) {}
    void RunPageHook(PageHook, const QString&) override {}
    TfmDev* FrameOf(int) override { return &frame_; }
    TfmDev* BuiltinFrame(int) override { return nullptr; }

private:
    TfmDev& frame_;
};

enum class Command { LocalLoad, RemoteLoad, FactorySetting, Restart };

const char* CommandName(Command c)
{
    switch (c) {
    case Command::LocalLoad: return "Local Load";
    case Command::RemoteLoad: return "Remote Load";
    case Command::FactorySetting: return "Factory Setting";
    case Command::Restart: return "Restart";
    }
    return "?";
}

class WholeUnitCommand : public ::testing::Test {
protected:
    WholeUnitCommand()
    {
        ProcessUndoRedo().Clear();
        SetFourOutMuxTimeout(kWaitMs);
        GetDevMange().Add(unit.ip(), 0x79);
        selection.selectUnit(0x79, unit.ip(), unit.port());
        frame.SetSnapshotTimeout(kWaitMs);
        frame.SetConfigFileTimeout(kWaitMs);
        frame.LoadCaptions();
        frame.SetD79ItemTimeouts(kWaitMs, kWaitMs);
        // The unit as it left the factory and as it saved itself: the file.
        std::vector<std::uint8_t> blob;
        EXPECT_TRUE(FetchConfigBlob(unit.ip(), unit.port(), blob, kWaitMs));
        std::ofstream(path.toStdString(), std::ios::binary).write(reinterpret_cast<const char*>(blob.data()),
                                                                   std::streamsize(blob.size()));
        frame.SetAddress(unit.ip(), unit.port());
        frame.SetOnline(true);  // as its poll saw it
        frame.SetActive(true);
        unit.SetRestartQuiet(std::chrono::milliseconds(0));  // back with its saved items at once
    }
    ~WholeUnitCommand() override
    {
        frame.SetActive(false);
        GetDevMange().Remove(unit.ip(), 0x79);
        SetFourOutMuxTimeout(savedTimeout);
        ProcessUndoRedo().Clear();
    }

    // The operator switches EIT of input n (1..12) and sets the switches.
    void switchEit(int input, bool on)
    {
        frame.chkCh[std::size_t(input - 1)]->setChecked(on);
        frame.btnMulSet->click();
    }

    void run(Command c)
    {
        const SelectedNode selected{true, 0x79, unit.ip(), unit.port()};
        switch (c) {
        case Command::LocalLoad:
            dialogs.answerFile(path);
            commands.LocalLoad(selected);
            break;
        case Command::RemoteLoad: commands.RemoteLoad(selected); break;
        case Command::FactorySetting:
            dialogs.answer(QMessageBox::Ok);
            commands.FactorySetting(selected);
            break;
        case Command::Restart:
            dialogs.answer(QMessageBox::Ok);
            commands.Restart(selected);
            break;
        }
    }

    // The unit's EIT switches, asked past the page.
    std::array<bool, 12> unitsEit()
    {
        const std::uint8_t ask[] = {0x47, 0x79, 0x01, 0x15, 0x00};
        std::array<std::uint8_t, 64> reply{};
        const int n = UdpRequestBuf(unit.ip(), unit.port(), ask, int(sizeof ask), reply.data(), int(reply.size()),
                                    kWaitMs);
        EXPECT_GE(n, 21);
        std::array<bool, 12> on{};
        for (std::size_t i = 0; i < on.size(); ++i)
            on[i] = reply[9 + i] != 0;
        return on;
    }

    std::vector<std::uint8_t> unitsConfiguration()
    {
        std::vector<std::uint8_t> blob;
        EXPECT_TRUE(FetchConfigBlob(unit.ip(), unit.port(), blob, kWaitMs));
        return blob;
    }

    int savedTimeout = FourOutMuxTimeout();
    std::shared_ptr<IpMux79Knobs> knobs = std::make_shared<IpMux79Knobs>();
    HeadEndUnit unit{IpMux79Unit(knobs)};
    SelectionDouble selection;
    DialogScript dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath("unit.cfg");
    TfmD79 frame{nullptr};
    OneFrameHost host{frame};
    DeviceCommands commands{host, {.replyTimeoutMs = kWaitMs, .factorySettingWaitMs = 0, .configFileTimeoutMs = kWaitMs},
                            [](int) {}};
};

constexpr Command kCommands[] = {Command::LocalLoad, Command::RemoteLoad, Command::FactorySetting, Command::Restart};

// A page of the main window under the toolbar, as the main window hands it
// the hooks: the teletext multiplexer's (kind 12) and the DS3 adapter's
// (kind 5) have no frame.
template <typename Page>
class PageHost : public TMainPageHost, public DeviceCommandHost {
public:
    explicit PageHost(Page& page) : page_(page) {}
    SelectedNode SelectedUnit() const override { return node; }
    bool SelectedOnline() const override { return true; }
    void RunTimer(MainTimer, TMainPage&, bool) override {}
    void RunPageHook(PageHook hook, const QString& path) override
    {
        if (hook == PageHook::UnitReplaced)
            page_.UnitReplaced();  // as the main window hands it
        else if (hook == PageHook::UnitRestarted)
            page_.UnitRestarted();
        else
            page_.RunHook(hook, path);
    }
    TfmDev* FrameOf(int) override { return nullptr; }
    TfmDev* BuiltinFrame(int) override { return nullptr; }

    SelectedNode node;

private:
    Page& page_;
};

// The DS3 page read its modes; the unit then loads its saved or its factory
// configuration, or restarts, and leaves the page's read after it unanswered. Confirm then
// sends nothing and says so, never the modes read before the command.
TEST(WholeUnitCommandDs3, ConfirmAfterTheCommandSendsNoModesReadBeforeIt)
{
    for (const Command c : {Command::RemoteLoad, Command::FactorySetting, Command::Restart}) {
        SCOPED_TRACE(CommandName(c));
        FakeDevice dev;
        DialogScript dialogs;
        TfmDs3Page page;
        PageHost<TfmDs3Page> host(page);
        host.node = {true, 5, dev.ip(), dev.port()};
        page.SetHost(&host);
        page.SetWaits(kWaitMs, kWaitMs);
        dev.replyTo({0x47, 0x41, 0x01}, {0x47, 0x41, 0x01, 0x03, 0x04, 0x01, 0x00, 0xE8, 0x03, 0xF4, 0x01});
        page.BitBtn25->click();
        ASSERT_EQ(page.ComboBox11->currentIndex(), 3);

        dev.clearRules();
        dev.replyTo({0x47, 0x0A}, {0x47, 0x0A});
        dev.silentTo({0x47, 0x41, 0x01});
        page.SetWaits(50, 50);
        DeviceCommands commands(host, {.replyTimeoutMs = kWaitMs, .factorySettingWaitMs = 0, .ds3ReloadWaitMs = 0},
                                [](int) {});
        const SelectedNode selected{true, 5, dev.ip(), dev.port()};
        if (c == Command::RemoteLoad) {
            commands.RemoteLoad(selected);
        } else {
            dialogs.answer(QMessageBox::Ok);
            if (c == Command::Restart)
                commands.Restart(selected);
            else
                commands.FactorySetting(selected);
        }
        dev.waitUntilTaken(std::chrono::milliseconds(kWaitMs));
        const std::size_t before = dev.receivedCount();
        const std::size_t told = dialogs.messages().size();
        page.BitBtn26->click();
        dev.waitUntilTaken(std::chrono::milliseconds(kWaitMs));
        EXPECT_EQ(dev.receivedCount(), before) << "modes read before the command written back";
        EXPECT_EQ(dialogs.messages().size(), told + 1) << "refused without a word";
    }
}

// The unit echoes Remote Load (47 0A), or takes it and its answer is lost.
class RemoteLoadAnswer : public RequestJudge {
public:
    explicit RemoteLoadAnswer(bool answered) : answered_(answered) {}
    RequestFate Judge(const Bytes& request, bool) override
    {
        return IsRemoteLoad(request) && !answered_ ? RequestFate::ReplyLost : RequestFate::Answered;
    }
    void Deliver(const Bytes& request, std::vector<FakeDevice::Reply>& replies) override
    {
        if (IsRemoteLoad(request))
            replies = {{request, {}, {}}};
    }

private:
    static bool IsRemoteLoad(const Bytes& r) { return r == Bytes{0x47, 0x0A}; }
    bool answered_;
};

// The QPSK-to-QAM adapter page read whole, then Remote Load. Answered, the
// page reads the unit again and Confirm writes what it gave since; with the
// answer lost the unit may have loaded all the same: Confirm then writes
// nothing read before the command and says so.
TEST(WholeUnitCommandQ2q, ConfirmAfterARemoteLoadWritesNothingReadBeforeIt)
{
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered" : "its answer lost");
        const std::shared_ptr<QpskToQamState> state = QpskToQamState::Plausible();
        HeadEndUnit unit(QpskToQamUnit(state));
        RemoteLoadAnswer judge(answered);
        unit.SetJudge(&judge);
        DialogScript dialogs;
        TfmQ2qPage page;
        PageHost<TfmQ2qPage> host(page);
        host.node = {true, 6, unit.ip(), unit.port()};
        page.SetHost(&host);
        page.SetTimings({kWaitMs, kWaitMs, 0});
        page.RunHook(PageHook::RefreshQ2qPage, {});
        ASSERT_FALSE(page.Edit85->text().isEmpty()) << "the page read the unit";

        DeviceCommands commands(host, {.replyTimeoutMs = answered ? kWaitMs : 100}, [](int) {});
        commands.RemoteLoad(host.node);
        unit.device().waitUntilTaken(std::chrono::milliseconds(kWaitMs));
        const std::size_t before = unit.device().receivedCount();
        const qsizetype told = dialogs.messageTexts().size();
        page.BitBtn40->click();
        unit.device().waitUntilTaken(std::chrono::milliseconds(kWaitMs));
        bool wrote = false;
        const auto received = unit.device().received();
        for (std::size_t i = before; i < received.size(); ++i)
            wrote = wrote || (received[i].bytes.size() > 3 && received[i].bytes[0] == 0x47 &&
                              received[i].bytes[1] == 0x42 && received[i].bytes[2] == 0x02);
        EXPECT_EQ(wrote, answered) << "the parameters written back";
        EXPECT_EQ(dialogs.messageTexts().size(), told + (answered ? 0 : 1)) << "refused without a word";
        unit.SetJudge(nullptr);
    }
}

// The teletext multiplexer's settings, read whole; then the command. Each
// Setting then writes nothing the unit gave before the command and says so.
TEST(WholeUnitCommandTele, ASettingAfterTheCommandWritesNothingReadBeforeIt)
{
    using Set = void (TeleMuxSettingsSheet::*)();
    const std::pair<const char*, Set> sets[] = {
        {"Stream Setting", &TeleMuxSettingsSheet::BitBtn65Click},
        {"TS_ID Setting", &TeleMuxSettingsSheet::BitBtn63Click},
        {"SDT Setting", &TeleMuxSettingsSheet::BitBtn67Click},
        {"network ID Set", &TeleMuxSettingsSheet::btnTeleOrgNetworkIdSetClick},
        {"data service ports Setting", &TeleMuxSettingsSheet::btnDataServicePortsClick},
        {"interval Set", &TeleMuxSettingsSheet::btnTeleMuxIntervalSetClick},
    };
    for (const Command c : kCommands) {
        SCOPED_TRACE(CommandName(c));
        HeadEndUnit unit(TeleTextMuxUnit(TeleTextMuxState::Plausible(2)));
        unit.AnswerAlso({0x47, 0x0A}, {0x47, 0x0A});
        SelectionDouble selection;
        selection.selectUnit(12, unit.ip(), unit.port());
        DialogScript dialogs;
        TfmTeleMuxPage page;
        PageHost<TfmTeleMuxPage> host(page);
        host.node = {true, 12, unit.ip(), unit.port()};
        page.SetHost(&host);
        page.SetTimings({kWaitMs, kWaitMs, kWaitMs, 100, 1, 10});
        page.LoadCaptions();
        TeleMuxSettingsSheet& sheet = *page.Settings;
        sheet.SetTimings({kWaitMs, kWaitMs, kWaitMs, 300, kWaitMs, kWaitMs});
        page.RunHook(PageHook::ResetTeleMuxPage, {});
        sheet.TabSheet48Show(true);
        for (void (TeleMuxSettingsSheet::*get)() :
             {&TeleMuxSettingsSheet::btnTeleOrgNetworkIdGetClick, &TeleMuxSettingsSheet::btnTeleTextDataServicePortsClick,
              &TeleMuxSettingsSheet::btnTeleMuxIntervalGetClick})
            (sheet.*get)();

        DeviceCommands commands(host, {.replyTimeoutMs = kWaitMs, .factorySettingWaitMs = 0, .configFileTimeoutMs = 300},
                                [](int) {});
        const SelectedNode selected{true, 12, unit.ip(), unit.port()};
        QTemporaryDir dir;
        const QString path = dir.filePath("unit.cfg");
        std::ofstream(path.toStdString(), std::ios::binary) << "a configuration";
        switch (c) {
        case Command::LocalLoad:
            dialogs.answerFile(path);
            commands.LocalLoad(selected);
            break;
        case Command::RemoteLoad: commands.RemoteLoad(selected); break;
        case Command::FactorySetting:
            dialogs.answer(QMessageBox::Ok);
            commands.FactorySetting(selected);
            break;
        case Command::Restart:
            dialogs.answer(QMessageBox::Ok);
            commands.Restart(selected);
            break;
        }
        for (const auto& [name, set] : sets) {
            SCOPED_TRACE(name);
            unit.device().waitUntilTaken(std::chrono::milliseconds(kWaitMs));
            const std::size_t before = unit.device().receivedCount();
            const std::size_t told = dialogs.messages().size();
            (sheet.*set)();
            unit.device().waitUntilTaken(std::chrono::milliseconds(kWaitMs));
            EXPECT_EQ(unit.device().receivedCount(), before) << "written from a read before the command";
            EXPECT_EQ(dialogs.messages().size(), told + 1) << "refused without a word";
        }
    }
}

// The unit starts with EIT of inputs 1 and 12 on; the page switches input 1
// off; the command puts it back on. Switching input 6 then writes input 1 as
// the unit now holds it, or writes nothing and says so.
TEST_F(WholeUnitCommand, ASetAfterTheCommandWritesOnlyWhatTheUnitGaveSince)
{
    for (const Command c : kCommands) {
        SCOPED_TRACE(CommandName(c));
        frame.btnMulGet->click();
        switchEit(1, false);
        ASSERT_FALSE(unitsEit()[0]);
        run(c);
        ASSERT_TRUE(unitsEit()[0]) << "the command put input 1 back";
        const std::size_t told = dialogs.messages().size();

        switchEit(6, true);
        const std::array<bool, 12> now = unitsEit();
        EXPECT_TRUE(now[0]) << "the Set wrote the page's input 1 from before the command";
        EXPECT_TRUE(now[11]);
        // A Set that wrote nothing says so, or was not offered at all.
        if (!now[5] && frame.btnMulSet->isEnabled()) {
            EXPECT_GT(dialogs.messages().size(), told) << "a Set that wrote nothing says so";
        }
        // Back to the factory's switches for the next command.
        run(Command::FactorySetting);
    }
}

// A unit echoes Restart and goes down a moment later: the page's reading
// right after the command may still be answered by the unit as it ran before
// the restart, which then comes back with its saved switches (input 1 on).
// Switching input 6 afterwards must not write input 1 from that reading.
// Control: the unit that is down and back at once.
TEST_F(WholeUnitCommand, ASetAfterARestartTheUnitTookLateWritesNothingReadBeforeIt)
{
    struct Case {
        const char* name;
        bool late;
    };
    // The late unit keeps its echo for good: it runs last.
    for (const Case c : {Case{"down and back at once", false}, Case{"down a moment after its echo", true}}) {
        SCOPED_TRACE(c.name);
        frame.btnMulGet->click();
        switchEit(1, false);
        ASSERT_FALSE(unitsEit()[0]);
        if (c.late)
            unit.AnswerAlso({0x47, 0x15}, {0x47, 0x15});  // echoed, still running as before
        run(Command::Restart);
        if (c.late) {
            // Now it goes down and comes back with its saved configuration.
            const std::uint8_t load[] = {0x47, 0x0A};
            std::uint8_t reply[8] = {};
            ASSERT_GE(UdpRequestBuf(unit.ip(), unit.port(), load, int(sizeof load), reply, int(sizeof reply), kWaitMs),
                      2);
        }
        ASSERT_TRUE(unitsEit()[0]) << "the restart put input 1 back";
        const std::size_t told = dialogs.messages().size();

        switchEit(6, true);
        const std::array<bool, 12> now = unitsEit();
        EXPECT_TRUE(now[0]) << "the Set wrote the page's input 1 from before the restart";
        if (!now[5] && frame.btnMulSet->isEnabled()) {
            EXPECT_GT(dialogs.messages().size(), told) << "a Set that wrote nothing says so";
        }
        run(Command::FactorySetting);
    }
}

// Restart hands the operator back the window while the unit is down: the
// page does not wait out every read of a unit it just sent away. Control:
// the unit back at once.
TEST_F(WholeUnitCommand, RestartWaitsOutNoReadWhileTheUnitIsDown)
{
    // Each read waits 60 ms here (10 s as the window starts, 6 s a snapshot).
    constexpr int kReadMs = 60;
    SetFourOutMuxTimeout(kReadMs);
    frame.SetSnapshotTimeout(kReadMs);
    frame.SetD79ItemTimeouts(kReadMs, kReadMs);
    frame.btnMulGet->click();
    for (const auto quiet : {std::chrono::milliseconds(0), std::chrono::milliseconds(60000)}) {
        SCOPED_TRACE(quiet.count() ? "down for a minute" : "back at once");
        unit.SetRestartQuiet(quiet);
        const std::size_t from = unit.device().receivedCount();
        const auto start = std::chrono::steady_clock::now();
        run(Command::Restart);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        unit.device().waitUntilTaken(std::chrono::milliseconds(kWaitMs));
        EXPECT_LT(took.count(), 10 * kReadMs) << "Restart held the window " << took.count() << " ms, asking the unit "
                                             << unit.device().receivedCount() - from - 1 << " times after it, each "
                                             << "waited out while it was down (" << kReadMs << " ms a read here)";
    }
    unit.SetRestartQuiet(std::chrono::milliseconds(0));
}

// The page changes ECM insertion, then EIT of input 3, then the command
// changes the whole unit: Undo gives the unit back as it was just before the
// command, never as it was before the page's last change.
TEST_F(WholeUnitCommand, UndoTakesBackTheCommandNotTheChangeBeforeIt)
{
    for (const Command c : kCommands) {
        SCOPED_TRACE(CommandName(c));
        frame.btnCA_PMT_GET->click();
        frame.chkCA_PMT->setChecked(true);
        frame.btnCA_PMT_SET->click();
        frame.btnMulGet->click();
        switchEit(3, true);
        const std::vector<std::uint8_t> beforeCommand = unitsConfiguration();
        run(c);
        ASSERT_NE(unitsConfiguration(), beforeCommand) << "the command changed the unit";
        if (c == Command::Restart) {
            // Nothing is read of a unit on its way down: the history ends at
            // the restart, and Undo takes back nothing before it.
            EXPECT_FALSE(frame.CanUndo());
            run(Command::FactorySetting);
            continue;
        }
        const std::size_t told = dialogs.messages().size();
        ASSERT_TRUE(frame.CanUndo());
        commands.Undo({true, 0x79, unit.ip(), unit.port()});
        EXPECT_EQ(unitsConfiguration(), beforeCommand);
        EXPECT_EQ(dialogs.messages().size(), told);
        EXPECT_TRUE(frame.chkCA_PMT->isChecked() && frame.chkCh[2]->isChecked()) << "the page read the restored unit";
        run(Command::FactorySetting);
    }
}

// The main window sends 47 0B itself before it hands the frame its
// AfterFactorySetting: no frame sends a second one, whether it re-reads after
// it or keeps the frame's plain AfterFactorySetting.
TEST(WholeUnitCommandFactorySetting, TheUnitGetsTheCommandOnce)
{
    struct Case {
        const char* frame;
        std::function<std::unique_ptr<TfmDev>()> make;
    };
    const Case cases[] = {
        {"0x67", [] { return std::make_unique<TfmD67>(nullptr); }},
        {"0x93", [] { return std::make_unique<TfmD93>(nullptr); }},
        {"IP decoder", [] { return std::make_unique<TfmIpDecoder>(nullptr); }},
        {"0x79", [] { return std::make_unique<TfmD79>(nullptr); }},
        {"0x70 (does nothing after)", [] { return std::make_unique<TfmD70>(nullptr); }},
        {"0x69 (plain)", [] { return std::make_unique<TfmD69>(nullptr); }},
        {"12-in-2-out (plain)", [] { return std::make_unique<TfmMul12In2Out>(nullptr); }},
        {"DS3 QAM modulator (plain)", [] { return std::make_unique<TfmDs3QamModulator>(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        FakeDevice dev;
        dev.replyTo({0x47, 0x0B}, {0x47, 0x0B});
        DialogScript dialogs;
        dialogs.answer(QMessageBox::Ok);
        const std::unique_ptr<TfmDev> frame = c.make();
        frame->SetAddress(dev.ip(), dev.port());
        OneFrameHost host(*frame);
        DeviceCommands commands(host, {.replyTimeoutMs = kWaitMs, .factorySettingWaitMs = 0}, [](int) {});
        commands.FactorySetting({true, static_cast<std::uint8_t>(frame->GetDevType()), dev.ip(), dev.port()});
        dev.waitUntilTaken(std::chrono::milliseconds(kWaitMs));
        int sent = 0;
        for (const auto& r : dev.received())
            sent += r.bytes == Bytes{0x47, 0x0B} ? 1 : 0;
        EXPECT_EQ(sent, 1) << "kind " << frame->GetDevType();
    }
}

}  // namespace whole_unit_command
