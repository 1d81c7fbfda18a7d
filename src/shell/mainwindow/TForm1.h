#pragma once
// The main window: the device tree, the device pages, the alarm and
// information lists, the toolbar, the menus and the status bar. It reads its
// settings and the device tree when it is created and writes both when it
// closes. Device frames reach it through TMainInterface.
//
// The source is split by concern: TForm1.cpp (creation, show, close),
// TForm1Layout.cpp (controls), TForm1Pages.cpp (device pages and the
// window's own first-generation pages, TMainPage, built at creation),
// TForm1Tree.cpp (the tree widget over DeviceTreeModel),
// TForm1Reports.cpp (alarm and information lists), TForm1Settings.cpp
// (settings, logo, user and option dialogs), TForm1Selection.cpp (a tree node
// selected by click or key: probes, information rows, toolbar states, the
// device page),
// TForm1Commands.cpp (toolbar and menu commands: tree edits, device commands).
#include "shell/app/OperatorFiles.h"
#include "shell/monitor/AlarmReport.h"
#include "shell/mainwindow/DeviceCommands.h"
#include "shell/mainwindow/DeviceSelectionPlan.h"
#include "shell/mainwindow/MainPages.h"
#include "shell/tree/DeviceTreeModel.h"
#include "shell/tree/DeviceTreeSelection.h"
#include "shell/settings/MainSettings.h"
#include "shell/monitor/MonitorEngine.h"
#include "shell/monitor/MonitorProbes.h"
#include "frames/TDevInfos.h"
#include "frames/TMainInterface.h"
#include "frames/TMainPage.h"
#include "frames/TfmDev.h"

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <atomic>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vek {


class QueuedMonitorSink;
class SignInSession;
class TPageControl;
class TSeverThread;
class TTabSheet;
struct TAppForms;

// What the main window is made with.
struct TMainWindowEnv {
    SignInSession* Session = nullptr;  // the signed-in user and the user table
    TAppForms* Forms = nullptr;        // the dialogs, created after the main window
    // Holds "Info.bin" and "InfoTree.bin"; "" = the current folder. A folder
    // given here also takes the operation log, which otherwise lies beside
    // the program.
    QString Folder;
    RegistryStore* Store = nullptr;    // nullptr = the process-wide registry
    // The device commands' waits and timeouts; tests shorten them.
    DeviceCommandTimings CommandTimings;
    DeviceCommands::Wait CommandWait;  // empty: wait with the windows painted
    // The monitor's receive timeouts and pauses; tests shorten them.
    MonitorTimeouts ProbeTimeouts;
    MonitorTimings MonitorPauses;
    std::function<void()> Beep;  // the alarm sound; empty: the system's beep
    // How long the tree's current node must rest after a key moved it before
    // its page opens: a held key does not open every unit on its way.
    int SelectionSettleMs = 200;
    // The first-generation pages; nullopt: the program's own (MainPageRows()).
    std::optional<MainPageTable> Pages;
};

class TForm1 : public QMainWindow,
               public TMainInterface,
               public DeviceCommandHost,
               public MonitorSink,
               public TMainPageHost {
    Q_OBJECT
public:
    // Status bar panels.
    enum Panel { kPanelUser = 0, kPanelLevel = 1, kPanelAutoSignIn = 2, kPanelSound = 3, kPanelVersionDate = 4 };
    // Rows of the information list.
    enum InfoRow { kRowType = 0, kRowAddress = 1, kRowVersion = 2, kRowHardware = 3, kRowSoftware = 4 };

    explicit TForm1(const TMainWindowEnv& env, QWidget* parent = nullptr);
    ~TForm1() override;

    // --- life cycle --------------------------------------------------------
    // Settings, device tree, caption, logo, status bar, then the device pages.
    // A failure before the pages shows "Error" and leaves the window without
    // device pages; a frame factory's failure propagates.
    void FormCreate();
    // The first showing: captions and hints from the catalog, the lists'
    // columns and rows, the monitor.
    void FormShow();
    // Frames' close hook, tree and settings saved, threads stopped. Runs once.
    void FormClose();

    // --- TMainInterface ----------------------------------------------------
    void SetAddressRow(const QString& text) override;
    void UndoRedoChanged(TfmDev* frame, int code) override;
    void AddReport(int imageIndex, const QString& ip, int devType, const QString& text) override;

    // --- DeviceCommandHost ---------------------------------------------------
    // Runs the hooks of the window's own; hands every other one to the page
    // of the shown kind (none: dropped).
    void RunPageHook(PageHook hook, const QString& path = {}) override;
    // The frame on screen when it serves the kind; a hidden frame of that
    // kind still holds an earlier unit and is never a command's.
    TfmDev* FrameOf(int kind) override;
    TfmDev* BuiltinFrame(int kind) override;

    // --- MonitorSink (TForm1Monitor.cpp), on the UI thread -------------------
    // The monitor thread reaches these through a QueuedMonitorSink.
    void ReportAlarm(const MonitorReport& report) override;
    void ReportAlarmMadeAt(const MonitorReport& report, ReportClock::time_point madeAt) override;
    void FollowSelectedAddress() override;
    void ActivateCurrentFrame(const std::string& ip, int port) override;
    // The same when it is not known which unit came online.
    void ActivateCurrentFrame();
    void SetFrameOnline(int frameKind, bool online) override;
    void FrameNotice(int kind, const std::string& ip, int port, bool online) override;
    bool CheckAnalogModulator(const std::string& ip, int port) override;
    void ApplyAlarmEffects(const AlarmPageEffects& effects) override;

    // --- TMainPageHost ----------------------------------------------------------
    // The unit on screen, as the selection handed it to its page.
    SelectedNode SelectedUnit() const override { return tracker_.Shown().Selected(); }
    bool SelectedOnline() const override;
    // A timer runs for the page that started it, until it stops it or the
    // selection shows another device.
    void RunTimer(MainTimer timer, TMainPage& page, bool run) override;
    void ShowDevVersion() override;

    // The page of a first-generation page kind, made on its first need (a
    // selection of its kind); nullptr without a row.
    TMainPage* Page(FirstGenPage page);
    // The page if it has been made; nullptr otherwise.
    TMainPage* BuiltPage(FirstGenPage page) const;

    // --- device tree -------------------------------------------------------
    DeviceTreeModel& Tree() { return tree_; }
    const DeviceTreeSelection& Selection() const { return selection_; }
    QTreeWidgetItem* ItemOfNode(DevNodeId id) const;
    DevNodeId NodeOfItem(const QTreeWidgetItem* item) const;
    // Selects the node in the model and in TreeView1 (kNoDevNode: nothing);
    // its page opens only through the selection (TreeView1Click).
    void SelectNode(DevNodeId id);
    void ShowFreqPointPage();
    // The device the last selection showed, and its frame (none for the
    // first-generation kinds).
    const DeviceSelectionTracker& SelectionTracker() const { return tracker_; }
    // The teletext multiplexer's identity word, read when it was selected.
    std::optional<std::uint32_t> TeleTextIdentityWord() const override { return teleTextIdentityWord_; }

    // --- settings ------------------------------------------------------------
    MainSettings& Settings() { return settings_; }
    const QString& Folder() const { return folder_; }
    // Loads Image1 from the file when it is a picture; false otherwise (the
    // picture stays).
    bool LoadLogoFile(const QString& path);

    // --- state shared with the monitor --------------------------------------
    // Held while a node is deleted; the monitor takes it after each unit.
    std::mutex& DeleteGate() { return deleteGate_; }
    // The teletext page clears it while it reads a long program list; the
    // monitor leaves the teletext multiplexer alone meanwhile.
    void SetTeleTextProbeAllowed(bool allowed) override;
    bool AlarmSoundOn() const { return alarmSound_.IsOn(); }
    // The monitor is probing a unit (node deletion waits for it to finish).
    bool MonitorBusy() const;

    // --- status bar ----------------------------------------------------------
    QString PanelText(int panel) const;
    void SetPanelText(int panel, const QString& text);

    // --- controls ------------------------------------------------------------
    TImageList ImageList2;
    TImageList AlarmImages;  // the alarm list's, drawn with its first row
    QTreeWidget* TreeView1;
    TPageControl* PageControl1;
    TTabSheet* tabFreqPoint;
    // Stands in for the page of a first-generation kind that this build does
    // not have yet; none until the device pages are built.
    TTabSheet* tabPlaceholder = nullptr;
    // Panel8's "Refresh" and "Confirm" of the encoder pages, under the pages:
    // PageHook::PressRefresh and PressConfirm of the shown page.
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QLabel* Image1;
    QTreeWidget* ListView2;  // alarm list
    QTreeWidget* ListView3;  // information list
    QToolButton* StatusBar1Sound;  // panel 3

    QToolBar* ToolBar1;
    QAction* SpeedButton1;   // "AddFreqPoint" (hidden)
    QAction* SpeedButton6;   // "Add Equipment" (hidden)
    QAction* SpeedButton11;  // "Modify Property" (hidden)
    QAction* SpeedButton2;   // "Delete" (hidden)
    QAction* SpeedButton3;   // "Remote  Load"
    QAction* SpeedButton4;   // "Remote Save"
    QAction* btnSaveDevCfg;  // "Local Save"
    QAction* btnLoadDevCfg;  // "Local Load"
    QAction* SpeedButton8;   // "Factory Setting"
    QAction* SpeedButton7;   // "Restart"
    QAction* btnUndo;
    QAction* btnRedo;
    QAction* SpeedButton5;   // "Exit" (hidden)

    QMenu* mnuFile;
    QAction* mnuOpen;
    QAction* mnuSave;
    QAction* mnuSaveAs;
    QAction* mnuReadData;
    QAction* mnuSaveData;
    QAction* mnuFactorySetting;
    QMenu* mnuEquipment;
    QAction* Tree1;  // "AddFreqPoint"
    QAction* mnuAddEquipment;
    QAction* mnuEditEquipment;
    QAction* mnuDeleteEquipment;
    QMenu* mnuSetting;
    QAction* SystemSetting1;
    QAction* N31;  // "User Setting"
    QAction* mnuDevNameManage;
    QAction* mnuModifIp;
    QMenu* mnuHelp;
    QAction* N34;  // "About....."
    QAction* N6;   // File "Exit", Ctrl+X
    QMenu* mnuEdit;
    QAction* N14;  // Edit "Delete All", Ctrl+H

    QMenu* pmTree;
    QAction* pmiAddFreqPoint;
    QAction* muiAddMainFreqPoint;
    QAction* pmiAddEquipment;
    QAction* pmiModifyProperty;
    QAction* pmiDelete;

    QMenu* pmReport;
    QAction* N29;  // "Delete Report"
    QAction* N36;  // "Clear Report"
    QAction* N37;  // "Refresh Report"

    // Their ticks go to the page that runs them (RunTimer).
    QTimer* Timer1;  // 2000 ms poll of the DS3 adapter page
    QTimer* Timer2;  // 500 ms bitrate of the selected multiplexer

    // Frames built at creation that the main window holds itself.
    TfmDev* fmQpskToTransMux = nullptr;
    TTabSheet* tabQpskToTransMux = nullptr;
    TfmDev* fmE1Adapter = nullptr;
    TTabSheet* tabE1Adapter = nullptr;
    // Frames whose OnMainClose runs when the window closes.
    std::vector<TfmDev*> StartUpFrames;
    // The monitor thread probes through it: set once, before the monitor starts.
    std::atomic<TfmDev*> analogModulatorFrame_{nullptr};

    // --- handlers --------------------------------------------------------------
    // Selection (TForm1Selection.cpp), tree edits and device commands
    // (TForm1Commands.cpp). A click selects at once; a key that moves the
    // current node (arrows, Home, End, pages, type-ahead) selects through the
    // same handler once the node has rested SelectionSettleMs.
    void TreeView1Click();
    void SpeedButton1Click();       // add a frequency point
    void muiAddMainFreqPointClick();
    void SpeedButton6Click();       // add equipment under the selected node
    void SpeedButton11Click();      // edit the selected node
    void SpeedButton2Click();       // delete the selected node
    // The device commands, each told the toolbar or menu entry that ran it.
    void SpeedButton3Click(const QAction& entry);   // remote load
    void SpeedButton4Click(const QAction& entry);   // remote save
    void SpeedButton8Click(const QAction& entry);   // factory setting
    void SpeedButton7Click(const QAction& entry);   // restart
    void btnSaveDevCfgClick(const QAction& entry);  // local save
    void btnLoadDevCfgClick(const QAction& entry);  // local load
    void btnUndoClick(const QAction& entry);
    void btnRedoClick(const QAction& entry);
    // Whether the toolbar or menu entry runs one of the device commands on
    // the unit shown.
    bool ActsOnShownUnit(const QAction& entry) const;
    void mnuModifIpClick();         // "Modif Ip"
    void mnuDevNameManageClick();   // "Gen Dev Name File", filled from the type names
    void SpeedButton5Click();       // closes the window

    // Settings, users, about.
    void SystemSetting1Click();
    void N31Click();
    void N34Click();
    void N6Click();
    // Empties the device tree once the operator agrees, between two units of the monitor.
    void N14Click();
    // The two-output multiplexer page's timeout edit, in seconds.
    void edtOut2MuxTimeoutChange(const QString& text);

    // Alarm list.
    void N29Click();  // deletes the selected row, else the last one
    void N36Click();  // clears the list; the log keeps its lines
    void N37Click();  // makes the monitor report every present alarm again
    void StatusBar1Click();  // switches the alarm sound

protected:
    void showEvent(QShowEvent* event) override;
    // Shrinks and moves the window so its frame lies within the screen.
    void FitIntoScreen();
    void closeEvent(QCloseEvent* event) override;

private:
    // Layout (TForm1Layout.cpp).
    void CreateControls();
    // The report lists' column captions.
    void LoadListCaptions();
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void ConnectHandlers();

    // Creation steps (TForm1.cpp, TForm1Pages.cpp).
    void ReadSettingsAndTree();
    void ShowSignedInUser();
    void CreateDevicePages();
    TfmDev* CreateHeldPage(int enablingCode, int captionResource, DevFrameFactory factory,
                           TTabSheet*& page);
    // The window's own pages wait for their first selection: they hold many
    // controls, and most trees use few of them.
    void CreateMainPages();
    // The window's own pages in the order of their captions at the first showing.
    std::vector<TMainPage*> PagesInCaptionOrder() const;
    // Returns once every page's workers have ended.
    void StopPageWorkers();
    void StopPageTimers();
    TMainPage* ShownPage() const { return BuiltPage(shownPage_); }

    // The monitor thread (TForm1Monitor.cpp) and the operation log.
    void StartMonitor();
    // SetActive(true) of the frame on screen when its unit is online and the
    // frame has not seen it so (or its own unit has just come online).
    void ActivateShownFrame(bool ownUnitCameOnline);
    void StopThreads();
    void ReportAlarmAt(const MonitorReport& report, std::optional<ReportClock::time_point> madeAt);
    // A report's row and log line; madeAt: the time they show, else the
    // time of writing (taken anew for the line).
    void AddReportMadeAt(int imageIndex, const QString& ip, int devType, const QString& text,
                         std::optional<ReportClock::time_point> madeAt);
    void WriteReportLog(const AlarmRow& row, std::optional<ReportClock::time_point> madeAt);

    // Tree mirror (TForm1Tree.cpp).
    void OnTreeChange(const TreeChange& change);
    void ApplyTreeChange(const TreeChange& change);
    void RebuildTreeItems();
    QTreeWidgetItem* AddTreeItem(DevNodeId id);
    QTreeWidgetItem* NewTreeItem(DevNodeId id, const DevNodeView& node);
    void UpdateTreeItem(QTreeWidgetItem* item, const DevNodeView& node);
    // An item and its subtree leave the widget; their records went with the
    // model's nodes.
    void TreeView1Deletion(QTreeWidgetItem* item);
    void TreeView1ContextMenu(const QPoint& pos);

    // Selection (TForm1Selection.cpp).
    void TreeView1Change(QTreeWidgetItem* current);
    void SelectSettledNode();
    void SelectDevice();
    // The unit a toolbar or menu command is for: the one on screen, once a
    // node the keys moved to has been selected (its wait cut short). None
    // when that selection left the command's entry disabled.
    std::optional<SelectedNode> CommandUnit(const QAction& entry);
    std::vector<const QAction*> unitCommandEntries_;  // the entries ConnectHandlers gives a device command
    // A device command on CommandUnit(entry), when there is one.
    void RunDeviceCommand(const QAction& entry, CommandOutcome (DeviceCommands::*command)(const SelectedNode&));
    // The unit on screen is gone from the tree: its page rests, no unit is shown.
    void ForgetShownUnit();
    void ApplySelectionPlan(const SelectionPlan& plan);
    TTabSheet* FirstGenSheet(FirstGenPage page);
    TfmDev* ShowFramePage(const DeviceSelectionTracker::Change& change, const QString& typeName, bool online);
    // A frame shown again after another page forgets what it read before.
    void ShowAnew(TfmDev& frame);
    void ShowNamedPage(TTabSheet& page, const QString& typeName);
    void SetTreeHeight(int height);
    void SetInfoValue(int row, const QString& text);

    // Tree edits (TForm1Commands.cpp).
    void AddFreqPoint();
    // Writes the tree file after an operator's edit; tells the operator when it could not.
    void SaveTreeAfterEdit();
    // Writes the tree file. Not written when it could not be, or when a tree
    // file that could not be read still lies there, or when another program
    // (another copy of this one on the folder) wrote it since it was read:
    // such a file is never written over.
    SaveOutcome SaveTreeFile();
    // Tells, once a run, that the operation log cannot be written.
    void TellLogFailureOnce();
    void EditFreqPoint(const DevNodeView& node);
    void EditUnit(const DevNodeView& node);
    // Waits, with the window painted, until the monitor has finished the unit
    // it is probing.
    void WaitForMonitorIdle();

    void ListView2ContextMenu(const QPoint& pos);
    void ShowSoundIcon();

    TMainWindowEnv env_;
    QString folder_;
    MainSettings settings_;
    DeviceTreeModel tree_;
    DeviceTreeSelection selection_{tree_};
    std::unordered_map<DevNodeId, QTreeWidgetItem*> items_;
    DeviceSelectionTracker tracker_;
    DevNodeId shownNode_ = kNoDevNode;  // the node of the unit on screen
    QTimer* selectionSettle_ = nullptr;
    std::unique_ptr<DeviceCommands> commands_;
    std::optional<std::uint32_t> teleTextIdentityWord_;
    std::map<FirstGenPage, TMainPage*> pages_;
    std::map<FirstGenPage, TTabSheet*> pageSheets_;
    const MainPageTable* pageRows_ = nullptr;
    bool pageCaptionsLoaded_ = false;  // a page made later loads its own
    FirstGenPage shownPage_ = FirstGenPage::None;
    TMainPage* timerPages_[2] = {};  // by MainTimer
    std::mutex deleteGate_;
    AlarmSoundSwitch alarmSound_;
    bool teleTextProbeAllowed_ = true;
    QLabel* panels_[5] = {};
    bool shown_ = false;
    bool closed_ = false;
    // The tree began from a tree file that could not be read whole: it need
    // not hold the installation the operator had.
    bool treeStartedUnread_ = false;
    // That file could not be moved aside and still lies where the tree goes.
    bool treeFileHeld_ = false;
    FileSinceRead treeFile_;
    // The operation log could not be opened or written, and the operator was told.
    bool logFailureTold_ = false;
    // Last, so the monitor stops before anything it uses goes.
    std::unique_ptr<QueuedMonitorSink> toUi_;
    std::unique_ptr<TSeverThread> monitor_;
};

}  // namespace vek
