/*
 * Builds the main window's controls, actions, menus, toolbar and status bar and ties their signals
 * to handler methods. CreateControls is the entry point: it lays out the widgets and timers
 * itself, then runs the other Create methods and ConnectHandlers, which work on the members filled
 * before them. Commands are QAction objects owned by the window, and a menu or toolbar only refers
 * to them, so an action's enabled or visible state holds wherever it was added. After
 * construction, the small methods at the end read and write the status panels and keep the sound
 * button's icon in step with the alarm sound state.
 */
#include "shell/mainwindow/TForm1.h"

#include "core/MessageCatalog.h"
#include "platform/Guard.h"
#include "platform/ReplyWait.h"
#include "shell/mainwindow/MainImages.h"
#include "shell/mainwindow/PageAreaFit.h"
#include "shell/mainwindow/PageWidthFit.h"
#include "shell/mainwindow/TPageControl.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

namespace {

// The owner deletes the action as its QObject parent, so callers keep plain pointers and never
// free them.
QAction* NewAction(QObject* owner, const char* name, const QString& text)
{
    auto* action = new QAction(text, owner);
    action->setObjectName(name);
    return action;
}

// The custom context menu policy makes a right click emit customContextMenuRequested instead of
// opening a menu, so a menu appears only if something handles that signal. Uniform row heights let
// Qt measure one row for all, which holds only while no row needs more height than the others.
QTreeWidget* NewReportList(QWidget* parent, const char* name, int columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setColumnCount(columns);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    return list;
}

}  // namespace

// Meant to run once per window: a second run would replace every member pointer and connect a
// second set of controls.
void TForm1::CreateControls()
{
    // Filled first because ShowSoundIcon, reached through CreateStatusBar, takes its icon from
    // here.
    ImageList2 = MakeMainImages();

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    // One line of text beside one icon: the view need not measure 1,000 rows.
    TreeView1->setUniformRowHeights(true);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);

    ListView3 = NewReportList(this, "ListView3", 2);
    // Five empty rows stand ready to be filled by index. Constructing an item with the list as its
    // parent appends it and hands over ownership, which is why the pointer is dropped.
    for (int row = 0; row < 5; ++row)
        new QTreeWidgetItem(ListView3);
    // In this mode the header sets the widths itself, so the columns follow their texts and cannot
    // be dragged or resized by code.
    ListView3->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    PageControl1 = new TPageControl(this);
    PageControl1->setObjectName("PageControl1");
    {
        // The pages show no tab until a selection asks for one: the first
        // page starts without its tab rather than gaining one to lose it
        // again (a tab costs a text layout).
        const TPageControl::TabsHeld tabsHeld(*PageControl1);
        tabFreqPoint = PageControl1->AddPage("tabFreqPoint", "Freq Point");
        tabFreqPoint->SetTabVisible(false);
    }
    Image1 = new QLabel(tabFreqPoint);
    Image1->setObjectName("Image1");
    Image1->setAlignment(Qt::AlignCenter);
    auto* freqPointLayout = new QVBoxLayout(tabFreqPoint);
    freqPointLayout->addWidget(Image1);

    ListView2 = NewReportList(this, "ListView2", 5);
    // Readable at any width: each column widened to its texts as rows come
    // (AddReport), the last one taking the rest; a cell's whole text shows on
    // hover.
    ListView2->header()->setStretchLastSection(true);
    // Captioned before the window first shows, which sizes the headers.
    LoadListCaptions();

    // addWidget reparents both views to the splitter, and the order of adding gives the indexes
    // used by setStretchFactor. Qt weighs the factors with each widget's initial size, so 3 and 1
    // favour the tree without promising an exact three to one split.
    auto* left = new QSplitter(Qt::Vertical, this);
    left->addWidget(TreeView1);
    left->addWidget(ListView3);
    left->setStretchFactor(0, 3);
    left->setStretchFactor(1, 1);
    // Panel8 under the pages: the encoder pages' "Refresh" and "Confirm",
    // shown by the selection of those kinds.
    auto* pages = new QWidget(this);
    auto* pagesLayout = new QVBoxLayout(pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    // A page larger than its area scrolls there: its size must never squeeze
    // the device tree beside it.
    auto* pageScroll = new QScrollArea(pages);
    pageScroll->setObjectName("PageScroll");
    pageScroll->setFrameShape(QFrame::NoFrame);
    // The page control grows with the visible area, and scroll bars come only when its minimum
    // size is larger than that area.
    pageScroll->setWidgetResizable(true);
    pageScroll->setWidget(PageControl1);
    // The stretch of 1 gives spare height to the pages. Panel8 has no stretch and no margins, so
    // while both its buttons are hidden it asks for no height.
    pagesLayout->addWidget(pageScroll, 1);
    auto* panel8 = new QWidget(pages);
    panel8->setObjectName("Panel8");
    auto* panel8Layout = new QHBoxLayout(panel8);
    panel8Layout->setContentsMargins(0, 0, 0, 0);
    // The stretch comes before the buttons and so pushes them to the right edge.
    panel8Layout->addStretch(1);
    BitBtn1 = new QPushButton("Refresh", panel8);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton("Confirm", panel8);
    BitBtn2->setObjectName("BitBtn2");
    for (QPushButton* button : {BitBtn1, BitBtn2}) {
        // Hidden explicitly, so showing the window does not bring the buttons up with it; each
        // needs its own setVisible(true).
        button->setVisible(false);
        panel8Layout->addWidget(button);
    }
    pagesLayout->addWidget(panel8);

    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(pages);
    right->addWidget(ListView2);
    right->setStretchFactor(0, 4);
    right->setStretchFactor(1, 1);
    // Created only after the splitter holds both widgets, since it is handed the splitter together
    // with its contents by reference.
    new PageAreaFit(*right, *pageScroll, *PageControl1, *ListView2);
    auto* main = new QSplitter(Qt::Horizontal, this);
    main->addWidget(left);
    main->addWidget(right);
    main->setStretchFactor(0, 1);
    main->setStretchFactor(1, 3);
    (new PageWidthFit(*main, *pageScroll))->KeepNamesShown(*TreeView1);
    setCentralWidget(main);

    // Their ticks ask units: a tick that falls into another request's wait
    // is skipped (ConnectPollTimer in ConnectHandlers).
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // Setting an interval does not start a timer: Timer1 and Timer2 both leave this method
    // stopped, at 2000 ms and 500 ms.
    Timer1->setInterval(2000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(500);
    // Restarted by every move of the tree's current node; its end selects.
    selectionSettle_ = new QTimer(this);
    selectionSettle_->setObjectName("SelectionSettle");
    // With a single shot, each restart pushes the one timeout back. Moving through ten nodes
    // faster than the interval therefore ends in one selection, not ten.
    selectionSettle_->setSingleShot(true);
    // A negative setting is raised to 0, so -50 becomes 0. A zero interval still does not select
    // inside the move itself: the timeout comes once control is back in the event loop.
    selectionSettle_->setInterval(std::max(0, env_.SelectionSettleMs));
    MarkTimerAsksNoUnit(selectionSettle_, "its selection waits until no wait or dialog holds");

    // The order matters. Menus and toolbar take the action pointers that CreateActions fills, and
    // ConnectHandlers also needs StatusBar1Sound, which CreateStatusBar makes.
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    ConnectHandlers();
}

// One command may have several actions, one for each place it appears: Add Equipment is
// SpeedButton6, mnuAddEquipment and pmiAddEquipment. Disabling or hiding one leaves the others as
// they were, so code that changes a command's state must reach each of its actions.
void TForm1::CreateActions()
{
    SpeedButton1 = NewAction(this, "SpeedButton1", "AddFreqPoint");
    SpeedButton6 = NewAction(this, "SpeedButton6", "Add Equipment");
    SpeedButton11 = NewAction(this, "SpeedButton11", "Modify Property");
    SpeedButton2 = NewAction(this, "SpeedButton2", "Delete");
    SpeedButton3 = NewAction(this, "SpeedButton3", "Remote  Load");
    SpeedButton4 = NewAction(this, "SpeedButton4", "Remote Save");
    btnSaveDevCfg = NewAction(this, "btnSaveDevCfg", "Local Save");
    btnLoadDevCfg = NewAction(this, "btnLoadDevCfg", "Local Load");
    SpeedButton8 = NewAction(this, "SpeedButton8", "Factory Setting");
    SpeedButton7 = NewAction(this, "SpeedButton7", "Restart");
    btnUndo = NewAction(this, "btnUndo", "Undo");
    btnRedo = NewAction(this, "btnRedo", "Redo");
    SpeedButton5 = NewAction(this, "SpeedButton5", "Exit");
    // SpeedButton5 is added to both the toolbar and the File menu, so hiding it here hides it in
    // both; N6 is the Exit entry that stays visible.
    for (QAction* hidden : {SpeedButton1, SpeedButton6, SpeedButton11, SpeedButton2, SpeedButton5})
        hidden->setVisible(false);
    // A disabled action does not emit triggered, so btnUndoClick and btnRedoClick cannot be
    // reached from these two until they are enabled.
    btnUndo->setEnabled(false);
    btnRedo->setEnabled(false);

    mnuOpen = NewAction(this, "mnuOpen", "Open");
    mnuSave = NewAction(this, "mnuSave", "Save");
    mnuSaveAs = NewAction(this, "mnuSaveAs", "Save As");
    mnuReadData = NewAction(this, "mnuReadData", "Read Data");
    mnuSaveData = NewAction(this, "mnuSaveData", "Save Data");
    mnuFactorySetting = NewAction(this, "mnuFactorySetting", "Factory Setting");
    mnuReadData->setVisible(false);
    mnuSaveData->setVisible(false);
    Tree1 = NewAction(this, "Tree1", "AddFreqPoint");
    mnuAddEquipment = NewAction(this, "mnuAddEquipment", "Add Equipment");
    mnuEditEquipment = NewAction(this, "mnuEditEquipment", "Edit Equipment");
    mnuDeleteEquipment = NewAction(this, "mnuDeleteEquipment", "Delete Equipment");
    SystemSetting1 = NewAction(this, "SystemSetting1", "System Setting");
    N31 = NewAction(this, "N31", "User Setting");
    mnuDevNameManage = NewAction(this, "mnuDevNameManage", "Dev Name Manage");
    mnuModifIp = NewAction(this, "mnuModifIp", "Modif Ip");
    N34 = NewAction(this, "N34", "About.....");

    pmiAddFreqPoint = NewAction(this, "pmiAddFreqPoint", "Add Freq Point");
    muiAddMainFreqPoint = NewAction(this, "muiAddMainFreqPoint", "Add Main Freq Point");
    pmiAddEquipment = NewAction(this, "pmiAddEquipment", "Add Equipment");
    pmiModifyProperty = NewAction(this, "pmiModifyProperty", "Modify Property");
    pmiDelete = NewAction(this, "pmiDelete", "Delete");

    N6 = NewAction(this, "N6", "Exit");
    // The shortcut is live because CreateMenus adds the action to a menu of the menu bar; Qt
    // ignores the shortcut of an action that is attached to no widget. A text field with focus
    // takes Ctrl+X for Cut first.
    N6->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    N14 = NewAction(this, "N14", "Delete All");
    N14->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));

    N29 = NewAction(this, "N29", "Delete Report");
    N36 = NewAction(this, "N36", "Clear Report");
    N37 = NewAction(this, "N37", "Refresh Report");
}

void TForm1::CreateMenus()
{
    mnuFile = menuBar()->addMenu("File");
    mnuFile->setObjectName("mnuFile");
    mnuFile->addActions({mnuOpen, mnuSave, mnuSaveAs});
    mnuFile->addSeparator();
    // Both entries start hidden, which leaves the separators around them side by side; QMenu by
    // default draws such a run as one.
    mnuFile->addActions({mnuReadData, mnuSaveData});
    mnuFile->addSeparator();
    mnuFile->addAction(mnuFactorySetting);
    mnuFile->addSeparator();
    mnuFile->addAction(SpeedButton5);
    mnuFile->addAction(N6);

    mnuEdit = menuBar()->addMenu("Edit");
    mnuEdit->setObjectName("mnuEdit");
    mnuEdit->addAction(N14);

    mnuEquipment = menuBar()->addMenu("Equipment");
    mnuEquipment->setObjectName("mnuEquipment");
    mnuEquipment->addActions({Tree1, mnuAddEquipment, mnuEditEquipment, mnuDeleteEquipment});

    mnuSetting = menuBar()->addMenu(QString::fromStdString(Msg(MsgId::Setting)));
    mnuSetting->setObjectName("mnuSetting");
    mnuSetting->addActions({SystemSetting1, N31, mnuDevNameManage, mnuModifIp});

    mnuHelp = menuBar()->addMenu("Help");
    mnuHelp->setObjectName("mnuHelp");
    mnuHelp->addAction(N34);

    // pmTree and pmReport are not on the menu bar, so they appear only when code opens them. The
    // window as parent owns them.
    pmTree = new QMenu(this);
    pmTree->setObjectName("pmTree");
    pmTree->addActions({pmiAddFreqPoint, muiAddMainFreqPoint, pmiAddEquipment, pmiModifyProperty, pmiDelete});

    pmReport = new QMenu(this);
    pmReport->setObjectName("pmReport");
    pmReport->addActions({N29, N36, N37});
}

void TForm1::CreateToolBar()
{
    ToolBar1 = addToolBar("ToolBar1");
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    // The actions are made without icons, so the buttons show their texts.
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // These four start hidden but are added now, so that making one visible puts it in its fixed
    // place at the front.
    ToolBar1->addActions({SpeedButton1, SpeedButton6, SpeedButton11, SpeedButton2});
    ToolBar1->addActions({SpeedButton3, SpeedButton4, btnSaveDevCfg, btnLoadDevCfg});
    ToolBar1->addSeparator();
    ToolBar1->addActions({SpeedButton8, SpeedButton7});
    ToolBar1->addSeparator();
    ToolBar1->addActions({btnUndo, btnRedo, SpeedButton5});
}

// Fills five slots from left to right: the slot kPanelSound gets a tool button, the others a label
// in panels_.
void TForm1::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar1");
    bar->setSizeGripEnabled(false);
    const int widths[] = {180, 200, 160, 0, 240};
    for (int panel = 0; panel < 5; ++panel) {
        if (panel == kPanelSound) {
            StatusBar1Sound = new QToolButton(bar);
            StatusBar1Sound->setObjectName("StatusBar1Sound");
            StatusBar1Sound->setAutoRaise(true);
            bar->addPermanentWidget(StatusBar1Sound);
            // No label is stored for the sound slot and its entry in widths goes unused; the null
            // checks in PanelText and SetPanelText cover that slot.
            continue;
        }
        panels_[panel] = new QLabel(bar);
        // The object name carries the index: panel 1 becomes StatusPanel1, with a minimum width of
        // 200.
        panels_[panel]->setObjectName(QString("StatusPanel%1").arg(panel));
        panels_[panel]->setMinimumWidth(widths[panel]);
        // Permanent widgets are not covered by temporary status messages. Only the
        // kPanelVersionDate label has a stretch, so it takes the spare width.
        bar->addPermanentWidget(panels_[panel], panel == kPanelVersionDate ? 1 : 0);
    }
    ShowSoundIcon();
}

// Must run once only: a second run would connect each sender again, so one click would run its
// handler twice, and would append the same twelve actions to unitCommandEntries_.
void TForm1::ConnectHandlers()
{
    // The inner lambda copies the member pointer, since the parameter is gone by the time the
    // signal fires. It also drops the checked flag of triggered, which the handlers do not take.
    const auto on = [this](QAction* action, void (TForm1::*handler)()) {
        ConnectGuarded(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    // Toolbar, menu and popup actions of one command meet in one handler. A new action for a
    // command must join its list here, or choosing it does nothing.
    for (QAction* a : {SpeedButton1, Tree1, pmiAddFreqPoint})
        on(a, &TForm1::SpeedButton1Click);
    on(muiAddMainFreqPoint, &TForm1::muiAddMainFreqPointClick);
    for (QAction* a : {SpeedButton6, mnuAddEquipment, pmiAddEquipment})
        on(a, &TForm1::SpeedButton6Click);
    for (QAction* a : {SpeedButton11, mnuEditEquipment, pmiModifyProperty})
        on(a, &TForm1::SpeedButton11Click);
    for (QAction* a : {SpeedButton2, mnuDeleteEquipment, pmiDelete})
        on(a, &TForm1::SpeedButton2Click);
    // A device command learns which entry ran it: the selection it completes
    // first may disable that entry.
    const auto onCommand = [this](QAction* action, void (TForm1::*handler)(const QAction&)) {
        unitCommandEntries_.push_back(action);
        ConnectGuarded(action, &QAction::triggered, this, [this, action, handler] { (this->*handler)(*action); });
    };
    for (QAction* a : {SpeedButton3, mnuOpen})
        onCommand(a, &TForm1::SpeedButton3Click);
    // Save and Save As run the same handler; the action passed along is the only thing that
    // differs between the calls.
    for (QAction* a : {SpeedButton4, mnuSave, mnuSaveAs})
        onCommand(a, &TForm1::SpeedButton4Click);
    for (QAction* a : {SpeedButton8, mnuFactorySetting})
        onCommand(a, &TForm1::SpeedButton8Click);
    onCommand(SpeedButton7, &TForm1::SpeedButton7Click);
    onCommand(btnSaveDevCfg, &TForm1::btnSaveDevCfgClick);
    onCommand(btnLoadDevCfg, &TForm1::btnLoadDevCfgClick);
    onCommand(btnUndo, &TForm1::btnUndoClick);
    onCommand(btnRedo, &TForm1::btnRedoClick);
    on(SpeedButton5, &TForm1::SpeedButton5Click);
    on(mnuModifIp, &TForm1::mnuModifIpClick);
    on(mnuDevNameManage, &TForm1::mnuDevNameManageClick);
    on(SystemSetting1, &TForm1::SystemSetting1Click);
    on(N31, &TForm1::N31Click);
    on(N34, &TForm1::N34Click);
    on(N6, &TForm1::N6Click);
    on(N14, &TForm1::N14Click);
    on(N29, &TForm1::N29Click);
    on(N36, &TForm1::N36Click);
    on(N37, &TForm1::N37Click);

    ConnectGuarded(StatusBar1Sound, &QToolButton::clicked, this, [this] { StatusBar1Click(); });
    ConnectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { RunPageHook(PageHook::PressRefresh); });
    ConnectGuarded(BitBtn2, &QPushButton::clicked, this, [this] { RunPageHook(PageHook::PressConfirm); });
    // The page is looked up at each tick, not when connecting, so a changed entry in timerPages_
    // counts from the next tick and a null entry makes the tick do nothing.
    ConnectPollTimer(Timer1, this, [this] {
        if (TMainPage* page = timerPages_[static_cast<int>(MainTimer::Timer1)])
            page->TimerTick(MainTimer::Timer1);
    });
    // Timer2 has its own entry, so the two timers can serve different pages.
    ConnectPollTimer(Timer2, this, [this] {
        if (TMainPage* page = timerPages_[static_cast<int>(MainTimer::Timer2)])
            page->TimerTick(MainTimer::Timer2);
    });
    // A click selects at once; it also ends the wait of the move its press made.
    ConnectGuarded(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem*, int) {
        // Stopped before the click is handled; otherwise the pending timeout would run
        // SelectSettledNode for a node the click has already selected.
        selectionSettle_->stop();
        TreeView1Click();
    });
    // Qt passes a null current item when the tree loses its current node, for example on clearing,
    // so TreeView1Change receives null as well.
    ConnectGuarded(TreeView1, &QTreeWidget::currentItemChanged, this,
                   [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeView1Change(current); });
    // Arrow keys move the current node without a click, so their selection comes through this
    // timeout.
    ConnectGuarded(selectionSettle_, &QTimer::timeout, this, [this] { SelectSettledNode(); });
    // For item views the position is in viewport coordinates, so it must be mapped through the
    // viewport to place a menu on the screen.
    ConnectGuarded(TreeView1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& pos) { TreeView1ContextMenu(pos); });
    ConnectGuarded(ListView2, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& pos) { ListView2ContextMenu(pos); });
}

// An index outside 0 to 4, such as -1 or 5, and a slot without a label both give an empty string,
// which a caller cannot tell from an empty panel.
QString TForm1::PanelText(int panel) const
{
    // The range is tested before panels_ is indexed, so a bad index never reads the array.
    if (panel < 0 || panel >= 5 || !panels_[panel])
        return {};
    return panels_[panel]->text();
}

// Text for a slot without a label or for an index out of range is dropped silently.
void TForm1::SetPanelText(int panel, const QString& text)
{
    if (panel >= 0 && panel < 5 && panels_[panel])
        panels_[panel]->setText(text);
}

// Reads the state afresh on each call and needs StatusBar1Sound, so it cannot run before
// CreateStatusBar has made the button.
void TForm1::ShowSoundIcon()
{
    const int image = alarmSound_.IsOn() ? kImageSoundOn : kImageSoundOff;
    StatusBar1Sound->setIcon(ImageList2.value(image));
}

void TForm1::StatusBar1Click()
{
    // Toggled before the icon is drawn; the other way round the button would show the old state.
    alarmSound_.Toggle();
    ShowSoundIcon();
}

}  // namespace vek
