/*
 * Runs the main window from creation to close. The constructor makes the controls and registers
 * the window's selection and shown unit for the rest of the program; FormCreate then reads the
 * settings and tree and builds the device pages. The first show fits the window to the screen,
 * sets the captions and starts the monitor. Closing hands a set of steps to RunCloseSteps, in
 * which the outcome of the tree save is passed on to the settings save. The destructor stops the
 * threads before it withdraws what was registered.
 */
#include "shell/mainwindow/TForm1.h"

#include "core/DebugLog.h"
#include "core/DeviceTypeNames.h"
#include "core/MessageCatalog.h"
#include "core/Resources.h"
#include "core/Selection.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "shell/app/AppForms.h"
#include "frames/DevFrameTable.h"
#include "shell/tree/DevTreeFile.h"
#include "shell/tree/EquipmentDialogs.h"
#include "shell/app/Lifecycle.h"
#include "shell/app/UnreadFileNotice.h"
#include "shell/mainwindow/MainImages.h"
#include "shell/monitor/QueuedMonitorSink.h"
#include "shell/users/SignInSession.h"
#include "shell/monitor/TLogFile.h"
#include "shell/mainwindow/TPageControl.h"
#include "shell/monitor/TSeverThread.h"
#include "shell/users/UserDialogHelpers.h"
#include "widgets/HeaderCaptions.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

#include <chrono>
#include <stdexcept>
#include <string>

namespace vek {

namespace {

constexpr int kResFreqPointClass = 123;  // "FreqPoint"

// Time marks of the window's creation on the developer trace (VEK_DEBUG).
class StartUpMarks {
public:
    void Mark(const char* step)
    {
        if (!DebugLogEnabled())
            return;
        const auto now = std::chrono::steady_clock::now();
        // Counted in microseconds and divided by 1000.0 to keep the fraction: 1234 us prints as
        // 1.234000 ms. Each mark measures from the mark before it, the first from the object's
        // creation.
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - last_).count();
        DebugLog(std::string("start-up: ") + step + " " + std::to_string(us / 1000.0) + " ms");
        last_ = now;
    }

private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace

TForm1::TForm1(const TMainWindowEnv& env, QWidget* parent)
    : QMainWindow(parent), env_(env), folder_(env.Folder), settings_(env.Folder, env.Store),
      treeFile_(DevTreeFileSinceRead(env.Folder))
{
    StartUpMarks marks;
    setObjectName("Form1");
    resize(1100, 720);
    CreateControls();
    marks.Mark("controls");
    commands_ = std::make_unique<DeviceCommands>(*this, env.CommandTimings, env.CommandWait);
    tree_.setListener([this](const TreeChange& change) { OnTreeChange(change); });
    // These two hand out pointers into this window, so the destructor has to take them back.
    SetMainSelection(&selection_);
    SetShownUnit(&tracker_.Shown());
    // The operation log lies beside the program, or in the window's own folder.
    OperationLog().Open(LogFilePathFor(ProgramFilePath(), folder_.toStdString()));
}

TForm1::~TForm1()
{
    // Nothing the monitor or a page's worker uses may go while it runs.
    StopPageWorkers();
    StopThreads();
    // The listener captures this window, so it is removed before the members it would reach are
    // destroyed.
    tree_.setListener(nullptr);
    // Withdrawn only while it is still this window's own: another window may have registered its
    // selection since, and that one must stay. The shown unit below follows the same rule.
    if (MainSelection() == &selection_)
        SetMainSelection(nullptr);
    if (ShownUnitSource() == &tracker_.Shown())
        SetShownUnit(nullptr);
    // The frames go with the window: the frame table must not outlive them,
    // and a later window builds its pages anew.
    DevFrameTable().Clear();
    for (int i = 0; i < DevInfos().Count(); ++i)
        DevInfos().At(i).Created = false;
    OperationLog().Close();
}

void TForm1::FormCreate()
{
    StartUpMarks marks;
    // If the settings, the tree or the user's name fail with an exception, the operator gets a
    // message and no device pages are built.
    try {
        ReadSettingsAndTree();
        ShowSignedInUser();
    } catch (...) {
        ShowMessage(CatalogText(MsgId::Error), this);
        return;
    }
    marks.Mark("settings and tree");
    {
        // The hold ends with this block, before the next mark, so whatever its release costs is
        // counted under "device pages".
        const TPageControl::TabsHeld tabsHeld(*PageControl1);
        CreateDevicePages();
        PageControl1->HideAllTabs();
        ShowFreqPointPage();
    }
    marks.Mark("device pages");
}

void TForm1::ReadSettingsAndTree()
{
    settings_.load();
    TellUnreadFile(settings_.unreadFile(), kUnreadSettingsFileTexts, this);
    setWindowTitle(QString::fromStdString(settings_.title()));
    UnreadFile unread;
    LoadOrBuildDevTree(tree_, folder_, settings_.block(), &unread, &treeFile_);
    // Both flags are kept for the close: this one decides which state the settings save is told,
    // the next one whether the tree file may be written at all.
    treeStartedUnread_ = unread.found;
    treeFileHeld_ = unread.held();
    TellUnreadFile(unread, kUnreadTreeFileTexts, this);
    if (!OperationLog().IsOpen())
        TellLogFailureOnce();
    // The title from the settings comes first; the resource text fills in only when that one is
    // empty.
    if (windowTitle().isEmpty())
        setWindowTitle(QString::fromStdString(LoadResText(kResAppTitle)));
    if (!LoadLogoFile(QString::fromStdString(settings_.logoPath())))
        Image1->setPixmap(BuiltinLogo());
    // The tree's items came fully expanded with the tree.
    ShowFreqPointPage();
}

SaveOutcome TForm1::SaveTreeFile()
{
    // A held file is not touched: the answer is NotWritten, which the close turns into a failed
    // step.
    return treeFileHeld_ ? SaveOutcome::NotWritten : treeFile_.save(EncodeDevTree(tree_));
}

void TForm1::TellLogFailureOnce()
{
    if (logFailureTold_)
        return;
    logFailureTold_ = true;
    vek::ShowMessage(
        CatalogFormat(MsgId::FmtLogFileNotWritten, QDir::toNativeSeparators(QString::fromStdString(OperationLog().Path()))),
        this);
}

void TForm1::ShowSignedInUser()
{
    const SignInSession* session = env_.Session;
    const auto text = [](MsgId id) { return QString::fromStdString(Msg(id)); };
    const QString name = session ? FromTableText(session->currentName()) : QString();
    const QString level = session ? QString::fromLatin1(session->levelText()) : QString();
    // Without a session the name and level stay blank and automatic sign-in reads as No.
    const bool autoSignIn = session && session->autoSignIn();
    SetPanelText(kPanelUser, text(MsgId::UserName) + ": " + name);
    SetPanelText(kPanelLevel, text(MsgId::UserAuthority) + ": " + level);
    SetPanelText(kPanelAutoSignIn,
                 text(MsgId::AutoRegister) + ": " + text(autoSignIn ? MsgId::Yes : MsgId::No));
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window gets a show event each time it is shown again, but the fitting and FormShow belong
    // to the first one. The flag is set before them, so a show event raised meanwhile does not
    // start them twice.
    if (!shown_) {
        shown_ = true;
        FitIntoScreen();
        RunGuarded([this] { FormShow(); });
    }
}

void TForm1::FitIntoScreen()
{
    // On a small screen the window's bottom (its status bar) must not fall
    // off the edge: the whole frame fits the screen's free area.
    const QScreen* shown = screen();
    if (!shown)
        return;
    const QRect free = shown->availableGeometry();
    // What the title bar and borders add around the client area, which is what resize sets. With
    // 16 by 39 extra and a free area of 1024 by 728, a window of 1100 by 720 becomes 1008 by 689,
    // unless its minimum size hint is larger.
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    const QSize fits(std::min(width(), free.width() - frameExtra.width()),
                     std::min(height(), free.height() - frameExtra.height()));
    if (fits != size())
        resize(fits.expandedTo(minimumSizeHint()));
    QRect frame = frameGeometry();
    if (!free.contains(frame)) {
        // QRect's bottom is top + height - 1, hence the + 1. With a free area from 0 to 727, a
        // frame 700 high at top 100 moves to 727 - 700 + 1 = 28 and ends at 727. The outer max
        // comes last, so a frame taller than the area keeps its top edge in view.
        frame.moveTop(std::max(free.top(), std::min(frame.top(), free.bottom() - frame.height() + 1)));
        frame.moveLeft(std::max(free.left(), std::min(frame.left(), free.right() - frame.width() + 1)));
        move(frame.topLeft());
    }
}

void TForm1::FormShow()
{
    const QString addFreqPoint = QString::fromStdString(LoadResText(kResDeviceClassLast));
    SpeedButton1->setText(addFreqPoint);
    Tree1->setText(addFreqPoint);
    if (TAboutBox* freqPoint = env_.Forms ? env_.Forms->AboutBox.get() : nullptr) {
        freqPoint->setWindowTitle(addFreqPoint);
        freqPoint->Label1->setText(QString::fromStdString(LoadResText(kResFreqPointClass)) + "Name");
    }

    // Sockets need no start-up here; the monitor finds them ready.
    StartMonitor();

    const auto text = [](MsgId id) { return QString::fromStdString(Msg(id)); };
    LoadListCaptions();
    const MsgId rows[] = {MsgId::EquipmentType, MsgId::IpAddress, MsgId::Version,
                          MsgId::HardwareVersion, MsgId::SoftwareVersion};
    // Captions go by position, so ListView3 must already hold at least five top-level items.
    for (int row = 0; row < 5; ++row)
        ListView3->topLevelItem(row)->setText(0, text(rows[row]));

    PageControl1->setToolTip(text(MsgId::EquipmentOperationArea));
    TreeView1->setToolTip(text(MsgId::EquipmentTree));
    ListView3->setToolTip(text(MsgId::InfoBox));
    ListView2->setToolTip(text(MsgId::AlarmBox));

    for (TMainPage* page : PagesInCaptionOrder())
        page->LoadCaptions();
    // Set after the loop, so an exception from any page's LoadCaptions leaves it false.
    pageCaptionsLoaded_ = true;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The close is accepted whatever the steps report: a failed save is told but does not keep the
    // window open.
    FormClose();
    event->accept();
}

void TForm1::FormClose()
{
    // A second close event must not save and stop everything again.
    if (closed_)
        return;
    closed_ = true;
    // The steps are only filled in here; nothing runs until RunCloseSteps gets them.
    CloseSteps steps;
    steps.CallFramesCloseHook = [this] {
        // The start-up frames hear of the close while page workers may still run; the pages hear
        // of it after those have been stopped.
        for (TfmDev* frame : StartUpFrames)
            frame->OnMainClose();
        StopPageWorkers();
        for (const auto& [kind, page] : pages_)
            page->OnMainClose();
    };
    // A file that could not be written counts as a failed step, so the
    // operator learns that the tree or the settings were not kept.
    auto tree = std::make_shared<MainSettings::TreeFileState>(MainSettings::TreeFileState::NotWritten);
    // The shared state starts as NotWritten and changes only after a successful save, so a throw
    // or an early return leaves it so. SaveSettings passes it on and therefore has to run after
    // this step.
    steps.SaveDevTree = [this, tree] {
        const SaveOutcome saved = SaveTreeFile();
        // The other program's tree stays; the operator hears why.
        if (saved == SaveOutcome::ChangedSinceRead) {
            TellSaveNotDone(saved, treeFile_.path(), MsgId::FmtFileSaveFailPath, this);
            return;
        }
        // Covers the held file too, whose NotWritten ends up here.
        if (saved != SaveOutcome::Saved)
            throw std::runtime_error("device tree not saved");
        *tree = treeStartedUnread_ ? MainSettings::TreeFileState::WrittenFromUnreadFile
                                   : MainSettings::TreeFileState::Written;
    };
    steps.SaveSettings = [this, tree] {
        // A store changed by someone else since it was read gets its own message, worded for the
        // registry or for the file, and does not throw; any other outcome but Saved does.
        const SaveOutcome saved = settings_.saveAtClose(*tree);
        if (saved == SaveOutcome::ChangedSinceRead && settings_.isRegistrySave())
            vek::ShowMessage(CatalogText(MsgId::SettingsInRegistryChangedSinceRead), this);
        else if (saved == SaveOutcome::ChangedSinceRead)
            TellSaveNotDone(saved, settings_.filePath(), MsgId::FmtFileSaveFailPath, this);
        else if (saved != SaveOutcome::Saved)
            throw std::runtime_error("settings not saved");
    };
    steps.StopThreads = [this] {
        // Also called in the close hook and in the destructor, so stopping must bear being
        // repeated.
        StopPageWorkers();
        StopThreads();
        StopPageTimers();
        Timer2->stop();
    };
    // Captures nothing, since these lists are shared by the program and not members of the window.
    steps.ReleaseLists = [] {
        FreeDevTypeList();
        ReleaseDeviceClassNames();
    };
    steps.ShowMessage = [this](const QString& message) { vek::ShowMessage(message, this); };
    RunCloseSteps(steps);
}

void TForm1::LoadListCaptions()
{
    const auto text = [](MsgId id) { return QString::fromStdString(Msg(id)); };
    SetHeaderCaptions(*ListView2, {text(MsgId::EquipmentName), text(MsgId::IpAddress), text(MsgId::EquipmentType),
                                   text(MsgId::ErrorInformations), text(MsgId::SystemTime)});
    SetHeaderCaptions(*ListView3, {text(MsgId::Name), text(MsgId::Info)});
}

}  // namespace vek
