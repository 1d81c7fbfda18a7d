#include "shell/mainwindow/TForm1.h"

#include "core/DeviceTypeNames.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/ReplyWait.h"
#include "frames/DevFrameTable.h"
#include "shell/mainwindow/DevPages.h"
#include "shell/tree/DeviceProbe.h"
#include "shell/mainwindow/TPageControl.h"
#include "platform/QtText.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>

#include <numeric>

namespace vek {

namespace {

constexpr int kTransmuxKind = 16;
constexpr int kE1AdapterKind = 17;

void SetEnabled(QAction* action, std::optional<bool> enabled)
{
    if (enabled)
        action->setEnabled(*enabled);
}

}  // namespace

void TForm1::TreeView1Click()
{
    // Whatever fails while a device is chosen, the operator sees one message;
    // what was set before the failure stays.
    try {
        SelectDevice();
    } catch (...) {
        vek::ShowMessage(CatalogText(MsgId::ChooseError), this);
    }
}

void TForm1::TreeView1Change(QTreeWidgetItem* current)
{
    // The tree's own commands act on the current node at once; its page
    // follows when the node has rested.
    const DevNodeId id = NodeOfItem(current);
    if (id == kNoDevNode)
        tree_.clearSelection();
    else
        tree_.select(id);
    selectionSettle_->start();
}

void TForm1::SelectSettledNode()
{
    // Never inside another request's wait or under a dialog: the selection
    // asks units and switches pages.
    RunWhenNothingHolds([window = QPointer<TForm1>(this)] {
        if (window && !window->closed_)
            window->TreeView1Click();
    });
}

void TForm1::SelectDevice()
{
    // The unit on screen has left the tree: its page rests, whatever is
    // selected next.
    if (shownNode_ != kNoDevNode && !tree_.contains(shownNode_))
        ForgetShownUnit();
    auto change = tracker_.Begin(selection_.Selected());
    if (!change) {
        // Nothing selected, or the unit already shown (perhaps under another node).
        if (tree_.selected() != kNoDevNode)
            shownNode_ = tree_.selected();
        return;
    }
    shownNode_ = tree_.selected();
    if (change->previousType == kTransmuxKind || change->previousType == kE1AdapterKind) {
        if (TfmDev* previous = BuiltinFrame(change->previousType))
            previous->SetActive(false);
    }
    const bool online = SelectedOnline();
    // A poll of the page shown so far would ask the newly selected unit.
    StopPageTimers();
    if (TMainPage* fourOut = BuiltPage(FirstGenPage::FourOutMux))
        fourOut->RunHook(PageHook::StopFourOutMuxTimer, {});
    shownPage_ = FirstGenPage::None;
    PageControl1->HideAllTabs();
    BitBtn1->setVisible(false);
    BitBtn2->setVisible(false);

    tracker_.Reprobe(*change);
    const SelectionPlan plan = PlanSelection(change->type, change->ip, online);
    ApplySelectionPlan(plan);

    TfmDev* frame = nullptr;
    const QString typeName = QtText(plan.pageCaption);
    if (plan.firstGen) {
        if (TTabSheet* page = FirstGenSheet(plan.firstGen->page))
            ShowNamedPage(*page, typeName);
        shownPage_ = plan.firstGen->page;
        if (TMainPage* page = ShownPage())
            page->UnitChosen();
        for (PageHook hook : plan.hooks)
            RunPageHook(hook);
    } else {
        frame = ShowFramePage(*change, typeName, online);
    }
    tracker_.SwitchFrame(frame);

    TTabSheet* shown = PageControl1->FirstVisiblePage();
    if (!shown)
        return;
    shown->SetCaption(typeName);
    SetInfoValue(kRowType, typeName);
}

void TForm1::ShowNamedPage(TTabSheet& page, const QString& typeName)
{
    // Named before the page's first request: the window paints while a unit
    // is asked, and the title and Equipment Type must not show the page's
    // registered text, nor the kind that shared the page before.
    page.SetCaption(typeName);
    SetInfoValue(kRowType, typeName);
    PageControl1->SetActivePage(&page);
}

std::optional<SelectedNode> TForm1::CommandUnit(const QAction& entry)
{
    // A node the keys moved to and that has not rested is selected now: the
    // confirmation, the page and every request of the command then concern
    // the same unit, never the tree's node on one side and an earlier page's
    // unit on the other.
    const DevNodeId current = tree_.selected();
    if (current != kNoDevNode && current != shownNode_) {
        selectionSettle_->stop();
        TreeView1Click();
    }
    // The entry was enabled for the unit shown before; the unit now on
    // screen may not take the command at all.
    if (!entry.isEnabled())
        return std::nullopt;
    return tracker_.Shown().Selected();
}

void TForm1::ForgetShownUnit()
{
    // No page polls a unit that is gone.
    StopPageTimers();
    if (TMainPage* fourOut = BuiltPage(FirstGenPage::FourOutMux))
        fourOut->RunHook(PageHook::StopFourOutMuxTimer, {});
    if (TfmDev* builtin = BuiltinFrame(tracker_.LastType()))
        builtin->SetActive(false);
    tracker_.Forget();
    shownNode_ = kNoDevNode;
}

void TForm1::ApplySelectionPlan(const SelectionPlan& plan)
{
    const SelectionPlan::Toolbar& toolbar = plan.toolbar;
    SetEnabled(SpeedButton3, toolbar.remoteLoad);
    SetEnabled(SpeedButton4, toolbar.remoteSave);
    SetEnabled(SpeedButton8, toolbar.factorySetting);
    SetEnabled(SpeedButton7, toolbar.restart);
    SetEnabled(btnSaveDevCfg, toolbar.localSave);
    SetEnabled(btnLoadDevCfg, toolbar.localLoad);

    btnUndo->setEnabled(false);
    btnRedo->setEnabled(false);
    if (plan.undoRedoFromFrame) {
        if (TfmDev* frame = FindDevFrame(kUndoFrameType)) {
            btnUndo->setEnabled(frame->CanUndo());
            btnRedo->setEnabled(frame->CanRedo());
        }
    }

    const SelectionPlan::Menus& menus = plan.menus;
    SetEnabled(mnuOpen, menus.open);
    SetEnabled(mnuSave, menus.save);
    SetEnabled(mnuSaveAs, menus.saveAs);
    SetEnabled(mnuFactorySetting, menus.factorySetting);
    if (menus.readSaveDataVisible) {
        mnuReadData->setVisible(*menus.readSaveDataVisible);
        mnuSaveData->setVisible(*menus.readSaveDataVisible);
    }
    for (QAction* add : {SpeedButton1, SpeedButton6, Tree1, mnuAddEquipment})
        SetEnabled(add, menus.addCommandsEnabled);
    if (plan.treeHeight)
        SetTreeHeight(*plan.treeHeight);
    // Before any hook resets a page: no worker may still write into it.
    if (plan.stopWorkers)
        StopPageWorkers();
    BitBtn1->setVisible(plan.showRefreshConfirm);
    BitBtn2->setVisible(plan.showRefreshConfirm);

    for (int row = 0; row < kInfoRowCount; ++row) {
        if (const auto& value = plan.rows[static_cast<std::size_t>(row)])
            SetInfoValue(row, QtText(*value));
    }
    if (plan.row2Caption)
        ListView3->topLevelItem(kRowVersion)->setText(0, QtText(*plan.row2Caption));
    // The date comes in the same reply as the hardware and software rows, so
    // it goes with them: another unit never shows the last one's date.
    if (plan.rows[kRowHardware])
        SetPanelText(kPanelVersionDate, QString());
}

TTabSheet* TForm1::FirstGenSheet(FirstGenPage page)
{
    switch (page) {
    case FirstGenPage::None:
        return nullptr;
    case FirstGenPage::FreqPoint:
        return tabFreqPoint;
    case FirstGenPage::Transmux:
        return tabQpskToTransMux;
    case FirstGenPage::E1Adapter:
        return tabE1Adapter;
    default:
        return Page(page) ? pageSheets_.at(page) : tabPlaceholder;
    }
}

TfmDev* TForm1::ShowFramePage(const DeviceSelectionTracker::Change& change, const QString& typeName, bool online)
{
    CreateDeferredDevPage({PageControl1, &ImageList2}, change.type);
    TfmDev* frame = FindDevFrame(change.type);
    if (!frame)
        return nullptr;
    try {
        frame->EnsureContent();  // built before its page paints
    } catch (...) {
        RemoveFailedDevPage(frame, change.type);
        throw;
    }
    if (auto* page = qobject_cast<TTabSheet*>(frame->parentWidget()))
        ShowNamedPage(*page, typeName);
    if (online)
        ShowDevVersion();
    // Shown again for its unit after another kind's page: what it read of
    // the unit then is no reading of it now, as for a fresh window. (Another
    // unit's address forgets them in SetAddress.)
    if (!frame->IsActive() && frame->GetIp() == change.ip && frame->GetPort() == change.port)
        frame->ForgetUnitReads();
    frame->SetAddress(change.ip, change.port);
    frame->SetMainInterface(this);
    frame->SetActive(true);
    return frame;
}

void TForm1::RunPageHook(PageHook hook, const QString& path)
{
    const SelectedNode unit = tracker_.Shown().Selected();
    switch (hook) {
    case PageHook::QueryVersion:
        ShowDevVersion();
        return;
    case PageHook::BuiltinFrameSetAddress:
        if (TfmDev* frame = BuiltinFrame(unit.kind)) {
            ShowAnew(*frame);
            frame->SetAddress(unit.ip, unit.port);
        }
        return;
    case PageHook::BuiltinFrameActivate:
        if (TfmDev* frame = BuiltinFrame(unit.kind))
            frame->SetActive(true);
        return;
    case PageHook::UnitReplaced:
        if (TfmDev* frame = BuiltinFrame(unit.kind))
            frame->UnitReplaced();
        else if (TMainPage* page = ShownPage())
            page->UnitReplaced();
        return;
    case PageHook::UnitRestarted:
        if (TfmDev* frame = BuiltinFrame(unit.kind))
            frame->UnitRestarted();
        else if (TMainPage* page = ShownPage())
            page->UnitRestarted();
        return;
    case PageHook::ReadTeleTextIdentity:
        teleTextIdentityWord_ = ReadTeleTextIdentityWord(unit.ip, unit.port);
        if (TMainPage* page = ShownPage())
            page->RunHook(hook, path);  // the page keeps its format from the word
        return;
    case PageHook::StartDs3Timer:
    case PageHook::StopDs3Timer:
        if (TMainPage* page = ShownPage())
            RunTimer(MainTimer::Timer1, *page, hook == PageHook::StartDs3Timer);
        return;
    default:
        // The page of the shown kind; a kind without a page drops it.
        if (TMainPage* page = ShownPage())
            page->RunHook(hook, path);
        return;
    }
}

void TForm1::ShowAnew(TfmDev& frame)
{
    // A frame put away for another page may see its unit again: what it read
    // of it then is no reading of the unit now, as after another unit. A
    // frame still shown changes units through its address.
    if (!frame.IsActive())
        frame.ForgetUnitReads();
}

bool TForm1::SelectedOnline() const
{
    const auto node = tree_.node(shownNode_);
    return node && node->image == kImageOnline;
}

void TForm1::RunTimer(MainTimer timer, TMainPage& page, bool run)
{
    QTimer* qtimer = timer == MainTimer::Timer1 ? Timer1 : Timer2;
    TMainPage*& owner = timerPages_[static_cast<int>(timer)];
    if (run) {
        owner = &page;
        qtimer->start();
    } else if (owner == &page) {
        qtimer->stop();
        owner = nullptr;
    }
}

void TForm1::StopPageTimers()
{
    for (TMainPage* page : timerPages_)
        if (page)
            for (MainTimer timer : {MainTimer::Timer1, MainTimer::Timer2})
                RunTimer(timer, *page, false);
}

TfmDev* TForm1::FrameOf(int kind)
{
    TfmDev* frame = FindDevFrame(kind);
    return frame && frame == tracker_.CurrentFrame() ? frame : nullptr;
}

TfmDev* TForm1::BuiltinFrame(int kind)
{
    switch (kind) {
    case kTransmuxKind:
        return fmQpskToTransMux;
    case kE1AdapterKind:
        return fmE1Adapter;
    default:
        return nullptr;
    }
}

void TForm1::ShowDevVersion()
{
    const SelectedNode unit = tracker_.Shown().Selected();
    const auto version = QueryDevVersion(unit.ip, unit.port);
    if (!version)
        return;
    if (version->hardware)
        SetInfoValue(kRowHardware, QtText(*version->hardware));
    if (version->software)
        SetInfoValue(kRowSoftware, QtText(*version->software));
    if (version->date)
        SetPanelText(kPanelVersionDate, QtText(*version->date));
}

void TForm1::SetTreeHeight(int height)
{
    auto* splitter = qobject_cast<QSplitter*>(TreeView1->parentWidget());
    if (!splitter || splitter->count() != 2)
        return;
    QList<int> sizes = splitter->sizes();
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    const int tree = splitter->indexOf(TreeView1);
    sizes[tree] = height;
    sizes[1 - tree] = std::max(0, total - height);
    splitter->setSizes(sizes);
}

void TForm1::SetInfoValue(int row, const QString& text)
{
    ListView3->topLevelItem(row)->setText(1, text);
}

}  // namespace vek
