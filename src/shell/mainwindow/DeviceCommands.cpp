/*
 * Carries out the toolbar commands on one selected unit and reports the outcome. After a command
 * that replaces the unit's configuration, the frame or page showing it is told to forget its
 * values before hooks read the unit again. FrameOf decides the route: a frame found there is
 * called directly, otherwise the work goes to a page hook on the host. LocalSave and LocalLoad
 * share LocalFile, which tries frame, encoder page, page file and own file in that order.
 */
#include "shell/mainwindow/DeviceCommands.h"

#include "core/CommonCommands.h"
#include "core/ConfigBlob.h"
#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/WaitPainting.h"
#include "frames/DevFrameTable.h"
#include "frames/TfmDev.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <thread>

namespace vek {

namespace {

void Inform(const QString& text)
{
    ShowMessageBox({.text = text, .icon = QMessageBox::Information, .buttons = QMessageBox::Ok});
}

void Inform(const std::string& text) { Inform(QString::fromStdString(text)); }

void TellChooseEquipment() { Inform(QStringLiteral("Please Choose Equipment")); }

// A request that never left the machine (no such address, no network).
CommandOutcome TellNotSent()
{
    Inform(Msg(MsgId::OperationFailed));
    return CommandOutcome::Failed;
}

// Lets the closed file dialog vanish before the window waits for the unit.
void RepaintBeforeTransfer()
{
    // User input stays queued, so a click cannot start a second command inside this one.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The hourglass and a disabled button while the unit works.
class BusyScope {
public:
    // Qt keeps override cursors on a stack: this push is matched by the one pop in the destructor,
    // on early returns and exceptions alike, which is also why copies are forbidden.
    explicit BusyScope(QAbstractButton* button) : button_(button)
    {
        if (button_)
            button_->setEnabled(false);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyScope()
    {
        QGuiApplication::restoreOverrideCursor();
        if (button_)
            button_->setEnabled(true);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    // Becomes null if the button is destroyed during the wait, so the destructor does not touch a
    // dead widget.
    QPointer<QAbstractButton> button_;
};

// Remote save is not offered for these kinds.
bool KeepsNoRemoteSave(int kind)
{
    switch (kind) {
    case 1: case 7: case 9: case 10: case 15: case 100:
        return true;
    default:
        return false;
    }
}

// The main window's pages that write and read a file of their own.
struct PageFile {
    int kind;
    PageHook save;
    PageHook load;
};
// A kind listed here is reached only when no frame was found for it; LocalFile picks the save or
// load hook by direction.
constexpr PageFile kPageFiles[] = {
    {2, PageHook::SaveMuxFile, PageHook::LoadMuxFile},
    {3, PageHook::SaveQamParamFile, PageHook::LoadQamParamFile},
    {8, PageHook::SaveScramblerFile, PageHook::LoadScramblerFile},
    {9, PageHook::SaveEnc4in1File, PageHook::LoadEnc4in1File},
    {13, PageHook::SaveSuperEncoderFile, PageHook::LoadSuperEncoderFile},
};

const PageFile* PageFileOf(int kind)
{
    for (const PageFile& file : kPageFiles)
        if (file.kind == kind)
            return &file;
    return nullptr;
}

// Kinds whose file the commands write and read themselves.
bool KeepsOwnFile(int kind) { return kind == 11 || kind == 12; }

CommandOutcome Report(ConfigFileResult result, bool save)
{
    // No message for a result means success; any message means failure, and the operator is shown
    // it before the command returns.
    const std::optional<MsgId> text = ConfigFileMessage(result, save);
    if (!text)
        return CommandOutcome::Done;
    Inform(Msg(*text));
    return CommandOutcome::Failed;
}

}  // namespace

// --- DeviceCommands ------------------------------------------------------------

TfmDev* DeviceCommandHost::FrameOf(int kind) { return FindDevFrame(kind); }

// An empty wait falls back to WaitPainting, so wait_ can be called without a check.
DeviceCommands::DeviceCommands(DeviceCommandHost& host, DeviceCommandTimings timings, Wait wait)
    : host_(host), timings_(timings), wait_(wait ? std::move(wait) : Wait(&vek::WaitPainting))
{
}

void DeviceCommands::Run(PageHook hook, const QString& path) { host_.RunPageHook(hook, path); }

QString DeviceCommands::AskFile(bool save) const
{
    FileDialogRequest request;
    request.kind = save ? FileDialogKind::Save : FileDialogKind::Open;
    request.title = QString::fromStdString(Msg(save ? MsgId::Save : MsgId::Open));
    request.filter = QStringLiteral("All files (*)");
    request.directory = QDir::currentPath();
    return RunFileDialog(request);
}

// The request waits up to replyTimeoutMs (500 by default) for the reply, and a negative result
// counts as no answer. Hooks that read the unit again come last, since UnitReplaced would throw
// away what they fetched.
CommandOutcome DeviceCommands::RemoteLoad(const SelectedNode& unit)
{
    if (!unit.present) {
        TellChooseEquipment();
        return CommandOutcome::Nothing;
    }
    if (unit.kind == 5)
        Run(PageHook::StopDs3Timer);
    const bool answered = RequestRemoteLoad(unit.ip, unit.port, timings_.replyTimeoutMs, kMainCommandReplySize) >= 0;
    // Unanswered, the unit may have loaded all the same: what the page read stands no longer.
    UnitReplaced(unit);
    if (!answered) {
        Inform(Msg(MsgId::OperationFailed));
        return CommandOutcome::NoReply;
    }
    switch (unit.kind) {
    case 2:
        Run(PageHook::ReadMuxPrograms);
        break;
    case 3:
        Run(PageHook::RefreshQam);
        break;
    case 5:
        // The DS3 page is told to refresh only after this pause, so the new values are not asked
        // for right behind the load.
        wait_(timings_.ds3ReloadWaitMs);
        Run(PageHook::PressDs3Refresh);
        break;
    case 6:
        Run(PageHook::RefreshQ2qPage);
        Run(PageHook::PressQ2qRefresh);
        break;
    case 8:
        Run(PageHook::PressScramblerRefresh);
        break;
    case 12:
        Run(PageHook::ReadTeleMuxInputs);
        break;
    default:
        break;
    }
    return CommandOutcome::Done;
}

// Done means that the command was sent and the wait ran out, not that the unit confirmed storing:
// no reply is examined here.
CommandOutcome DeviceCommands::RemoteSave(const SelectedNode& unit, QAbstractButton* button)
{
    if (!unit.present) {
        TellChooseEquipment();
        return CommandOutcome::Nothing;
    }
    if (KeepsNoRemoteSave(unit.kind))
        return CommandOutcome::Nothing;
    // Placed after the early returns so that they leave button and cursor alone; it lasts until
    // the method returns, covering the whole wait.
    BusyScope busy(button);
    if (!PostCommonCommand(unit.ip, unit.port, kCmdRemoteSave))
        return TellNotSent();
    wait_(timings_.remoteSaveWaitMs);
    return CommandOutcome::Done;
}

// Kinds 1 and 4 reach their unit through page hooks and return early, and a frequency point gets
// nothing sent. The others take the common command, a fixed wait, UnitReplaced and then the
// follow-up of their page or frame.
CommandOutcome DeviceCommands::FactorySetting(const SelectedNode& unit)
{
    if (!unit.present) {
        TellChooseEquipment();
        return CommandOutcome::Nothing;
    }
    if (!ConfirmAreYouSure(QStringLiteral("Factory Setting")))
        return CommandOutcome::Cancelled;
    switch (unit.kind) {
    case 1:
        // The encoder page holds the defaults; Confirm sends them.
        Run(PageHook::SetEncoderDefaults);
        Run(PageHook::PressConfirm);
        UnitReplaced(unit);
        return CommandOutcome::Done;
    case 4:
        Run(PageHook::QpskRestart);
        UnitReplaced(unit);
        return CommandOutcome::Done;
    case kFreqPointKind:
        return CommandOutcome::Nothing;
    default:
        break;
    }
    if (!PostCommonCommand(unit.ip, unit.port, kCmdFactorySetting))
        return TellNotSent();
    // Waits 5000 ms by default before the page forgets and reads again; a read any sooner could
    // catch the unit still busy with the reset.
    wait_(timings_.factorySettingWaitMs);
    UnitReplaced(unit);
    switch (unit.kind) {
    case 2:
        Run(PageHook::ResetMuxOutputs);
        break;
    case 3:
        Run(PageHook::RefreshQam);
        break;
    case 9:
        Run(PageHook::PressRefresh);
        break;
    default:
        // Other kinds follow up in their own frame; with no frame there is nothing left to do.
        if (TfmDev* frame = host_.FrameOf(unit.kind))
            frame->AfterFactorySetting();
        break;
    }
    return CommandOutcome::Done;
}

void DeviceCommands::UnitReplaced(const SelectedNode& unit)
{
    if (TfmDev* frame = host_.FrameOf(unit.kind))
        frame->UnitReplaced();
    else
        Run(PageHook::UnitReplaced);  // a page of the main window, or a built-in frame
}

CommandOutcome DeviceCommands::Restart(const SelectedNode& unit)
{
    // A frequency point has no unit to restart.
    if (!unit.present || unit.kind == kFreqPointKind) {
        TellChooseEquipment();
        return CommandOutcome::Nothing;
    }
    if (!ConfirmAreYouSure(QStringLiteral("Restart")))
        return CommandOutcome::Cancelled;
    // Sent without waiting: the unit goes down at once and may not answer.
    if (!PostCommonCommand(unit.ip, unit.port, kCmdRestart))
        return TellNotSent();
    // It comes back with its saved configuration, answered or not: what the
    // page read stands no longer. Nothing is read now: a unit on its way
    // down may still answer with what it held.
    if (TfmDev* frame = host_.FrameOf(unit.kind))
        frame->UnitRestarted();
    else
        Run(PageHook::UnitRestarted);
    return CommandOutcome::Done;
}

CommandOutcome DeviceCommands::LocalSave(const SelectedNode& unit) { return LocalFile(unit, true); }

CommandOutcome DeviceCommands::LocalLoad(const SelectedNode& unit) { return LocalFile(unit, false); }

// A frame takes precedence over the other routes, even for a kind that kPageFiles lists. The route
// is settled before the file dialog opens, so the operator is not asked for a file that nothing
// would use.
CommandOutcome DeviceCommands::LocalFile(const SelectedNode& unit, bool save)
{
    if (!unit.present) {
        TellChooseEquipment();
        return CommandOutcome::Nothing;
    }
    TfmDev* frame = host_.FrameOf(unit.kind);
    if (!frame && unit.kind == 16)
        frame = host_.BuiltinFrame(16);
    if (!frame && unit.kind == 1) {
        // The encoder page asks for its file itself.
        Run(save ? PageHook::SaveEncoderFile : PageHook::LoadEncoderFile);
        return CommandOutcome::Done;
    }
    // Without a frame, kind 8 finds the scrambler row here, while kind 11 has no row and ends in
    // SaveOwnFile or LoadOwnFile.
    const PageFile* pageFile = frame ? nullptr : PageFileOf(unit.kind);
    if (!frame && !pageFile && !KeepsOwnFile(unit.kind))
        return CommandOutcome::Nothing;
    const QString path = AskFile(save);
    if (path.isEmpty())
        return CommandOutcome::Cancelled;
    RepaintBeforeTransfer();
    if (frame) {
        ConfigFileResult result;
        {
            // The inner block ends the busy state before Report, so its message box appears
            // without the hourglass.
            BusyScope busy(nullptr);
            result = save ? frame->SaveConfigFile(path) : frame->LoadConfigFile(path);
        }
        return Report(result, save);
    }
    if (pageFile) {
        // A page refuses a file it cannot take with a word; the command then failed.
        try {
            // Only ConvertError is turned into a message and Failed; other exceptions leave the
            // command.
            Run(save ? pageFile->save : pageFile->load, path);
        } catch (const ConvertError& refused) {
            ShowErrorMessage(refused.message());
            return CommandOutcome::Failed;
        }
        // Reached only when the hook did not throw, so a refused file causes no refresh.
        if (!save && unit.kind == 8)
            Run(PageHook::PressScramblerRefresh);
        return CommandOutcome::Done;
    }
    return save ? SaveOwnFile(unit, path) : LoadOwnFile(unit, path);
}

CommandOutcome DeviceCommands::SaveOwnFile(const SelectedNode& unit, const QString& path)
{
    ConfigFileResult result;
    {
        BusyScope busy(nullptr);
        result = SaveDeviceConfigToFile2(path.toStdString(), unit.ip, unit.port, timings_.configFileTimeoutMs);
    }
    return Report(result, true);
}

CommandOutcome DeviceCommands::LoadOwnFile(const SelectedNode& unit, const QString& path)
{
    ConfigFileResult result;
    {
        BusyScope busy(nullptr);
        result = LoadConfigFileToDevice(path.toStdString(), unit.ip, unit.port, timings_.configFileTimeoutMs);
    }
    // A failed upload may have changed the unit all the same.
    if (result == ConfigFileResult::Done || result == ConfigFileResult::DeviceFailed)
        UnitReplaced(unit);
    return Report(result, false);
}

CommandOutcome DeviceCommands::Undo(const SelectedNode& unit) { return OnFrame(unit, &TfmDev::Undo); }

CommandOutcome DeviceCommands::Redo(const SelectedNode& unit) { return OnFrame(unit, &TfmDev::Redo); }

// Says nothing to the operator when no unit is selected or its kind has no frame; the member
// pointer lets Undo and Redo share this check.
CommandOutcome DeviceCommands::OnFrame(const SelectedNode& unit, void (TfmDev::*operation)())
{
    TfmDev* frame = unit.present ? host_.FrameOf(unit.kind) : nullptr;
    if (!frame)
        return CommandOutcome::Nothing;
    (frame->*operation)();
    return CommandOutcome::Done;
}

CommandOutcome DeviceCommands::ModifyIp(const SelectedNode& /*unit*/) { return CommandOutcome::Nothing; }

bool ConfirmAreYouSure(const QString& caption)
{
    // Any answer but Ok counts as a refusal, and the callers then send nothing.
    return ShowMessageBox({.title = caption,
                           .text = CatalogText(MsgId::AreYouSure),
                           .icon = QMessageBox::Question,
                           .buttons = QMessageBox::Ok | QMessageBox::Cancel})
           == QMessageBox::Ok;
}

}  // namespace vek
