#include "shell/mainwindow/TForm1.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "shell/app/AppForms.h"
#include "shell/tree/DevTreeFile.h"
#include "shell/app/UnreadFileNotice.h"
#include "shell/tree/EquipmentDialogs.h"
#include "shell/dialogs/TfrmDevNameManage.h"
#include "shell/dialogs/TfrmModifIp.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QThread>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

namespace vek {

namespace {

constexpr int kMonitorWaitStepMs = 5;

}  // namespace

// --- tree edits ----------------------------------------------------------------

void TForm1::SpeedButton1Click() { AddFreqPoint(); }

void TForm1::muiAddMainFreqPointClick() { AddFreqPoint(); }

void TForm1::AddFreqPoint()
{
    TAboutBox* dialog = env_.Forms ? env_.Forms->AboutBox.get() : nullptr;
    if (!dialog)
        return;
    if (const auto name = AskFreqPointName(*dialog)) {
        tree_.addFreqPoint(*name);
        SaveTreeAfterEdit();
    }
}

void TForm1::SaveTreeAfterEdit()
{
    // Each edit reaches the file at once: a crash or a kill loses none.
    TellSaveNotDone(SaveTreeFile(), treeFile_.path(), MsgId::FmtFileSaveFailPath, this);
}

void TForm1::SpeedButton6Click()
{
    TAboutBox1XX* dialog = env_.Forms ? env_.Forms->AddEquipmentDialog() : nullptr;
    const auto selected = tree_.selectedNode();
    if (!dialog || !selected)
        return;
    dialog->AddressCaptionChanged = [this](const QString& caption) {
        ListView3->topLevelItem(kRowAddress)->setText(0, caption);
    };
    const auto entry = AskNewEquipment(*dialog);
    if (!entry)
        return;
    // The last child of the selected node, a unit as well as a frequency point.
    const DeviceTreeModel::AddResult added = tree_.addUnit(selected->id, entry->kind, entry->name, entry->ip, entry->port);
    if (added.result == TreeEditResult::RefusedType) {
        // The dialog offers a kind the tree never holds: the operator learns why nothing was added.
        ShowMessageBox({.text = CatalogText(MsgId::EquipmentTypeNotInTree), .icon = QMessageBox::Information,
                        .buttons = QMessageBox::Ok},
                       this);
        return;
    }
    if (added.id == kNoDevNode)
        return;
    SaveTreeAfterEdit();
    SetInfoValue(kRowType, entry->typeText);
    SetInfoValue(kRowAddress, QString::fromStdString(entry->ip));
    SetInfoValue(kRowVersion, QString::fromStdString(VersionText()));
    TreeView1->expandAll();
}

void TForm1::SpeedButton11Click()
{
    const auto selected = tree_.selectedNode();
    if (!selected)
        return;
    if (selected->record.isFreqPoint())
        EditFreqPoint(*selected);
    else
        EditUnit(*selected);
}

void TForm1::EditFreqPoint(const DevNodeView& node)
{
    TAboutBox* dialog = env_.Forms ? env_.Forms->AboutBox.get() : nullptr;
    if (!dialog)
        return;
    if (const auto name = AskFreqPointRename(*dialog, node.record.name);
        name && tree_.renameFreqPoint(node.id, *name) == TreeEditResult::Done)
        SaveTreeAfterEdit();
}

void TForm1::EditUnit(const DevNodeView& node)
{
    TAboutBox2* dialog = env_.Forms ? env_.Forms->EditEquipmentDialog() : nullptr;
    if (!dialog)
        return;
    // The node's own address, not the information row: the row may still
    // show another unit when the selection moved without a click.
    const auto entry = AskEquipmentEdit(*dialog, node.record.name, node.record.kind,
                                        QString::fromStdString(node.record.ip), node.record.port);
    if (!entry || tree_.editUnit(node.id, entry->kind, entry->name, entry->ip, entry->port) != TreeEditResult::Done)
        return;
    SaveTreeAfterEdit();
    SetInfoValue(kRowType, entry->typeText);
    SetInfoValue(kRowAddress, QString::fromStdString(entry->ip));
    SetInfoValue(kRowVersion, QString::fromStdString(VersionText()));
    TreeView1Click();
    // The same address and type leave the page as it was; a new port must
    // still reach the frame that talks to the unit.
    if (TfmDev* frame = tracker_.CurrentFrame())
        frame->SetAddress(entry->ip, entry->port);
}

void TForm1::SpeedButton2Click()
{
    if (!ConfirmAreYouSure("Delete"))
        return;
    WaitForMonitorIdle();
    {
        // Held for the deletion only: the selection that follows asks units
        // and may show a message, and the monitor must not wait for those.
        const std::lock_guard gate(deleteGate_);
        const DevNodeId selected = tree_.selected();
        if (selected == kNoDevNode || tree_.empty())
            return;
        SelectNode(tree_.remove(selected));
    }
    SaveTreeAfterEdit();
    TreeView1Click();
}

void TForm1::N6Click() { close(); }

void TForm1::N14Click()
{
    // Every frequency point and unit goes, and the emptied tree is what the
    // window saves: one key must not do that unasked.
    if (!ConfirmAreYouSure(N14->text()))
        return;
    // The monitor walks the nodes: they go only between two of its units.
    WaitForMonitorIdle();
    {
        const std::lock_guard gate(deleteGate_);
        tree_.clear();
    }
    ForgetShownUnit();
    ShowFreqPointPage();
}

void TForm1::WaitForMonitorIdle()
{
    if (!MonitorBusy())
        return;
    TreeView1->setEnabled(false);
    // The monitor's findings arrive as events; the operator's input waits.
    while (MonitorBusy()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(kMonitorWaitStepMs);
    }
    TreeView1->setEnabled(true);
}

// --- device commands -------------------------------------------------------------

void TForm1::RunDeviceCommand(const QAction& entry, CommandOutcome (DeviceCommands::*command)(const SelectedNode&))
{
    if (const auto unit = CommandUnit(entry))
        (commands_.get()->*command)(*unit);
}

void TForm1::SpeedButton3Click(const QAction& entry) { RunDeviceCommand(entry, &DeviceCommands::RemoteLoad); }

void TForm1::SpeedButton4Click(const QAction& entry)
{
    const auto unit = CommandUnit(entry);
    if (!unit)
        return;
    auto* button = qobject_cast<QAbstractButton*>(ToolBar1->widgetForAction(SpeedButton4));
    commands_->RemoteSave(*unit, button);
}

void TForm1::SpeedButton8Click(const QAction& entry) { RunDeviceCommand(entry, &DeviceCommands::FactorySetting); }
void TForm1::SpeedButton7Click(const QAction& entry) { RunDeviceCommand(entry, &DeviceCommands::Restart); }
void TForm1::btnSaveDevCfgClick(const QAction& entry) { RunDeviceCommand(entry, &DeviceCommands::LocalSave); }
void TForm1::btnLoadDevCfgClick(const QAction& entry) { RunDeviceCommand(entry, &DeviceCommands::LocalLoad); }
void TForm1::btnUndoClick(const QAction& entry) { RunDeviceCommand(entry, &DeviceCommands::Undo); }
void TForm1::btnRedoClick(const QAction& entry) { RunDeviceCommand(entry, &DeviceCommands::Redo); }
bool TForm1::ActsOnShownUnit(const QAction& entry) const
{
    return std::find(unitCommandEntries_.begin(), unitCommandEntries_.end(), &entry) != unitCommandEntries_.end();
}

void TForm1::mnuModifIpClick()
{
    // The dialog lives with the other forms; a window without them asks a fresh one.
    std::unique_ptr<TfrmModifIp> own;
    TfrmModifIp* dialog = env_.Forms ? env_.Forms->ModifIpDialog() : nullptr;
    if (!dialog)
        dialog = (own = std::make_unique<TfrmModifIp>()).get();
    RunModal(*dialog);
}

void TForm1::mnuDevNameManageClick()
{
    std::unique_ptr<TfrmDevNameManage> own;
    TfrmDevNameManage* dialog = env_.Forms ? env_.Forms->DevNameManageDialog() : nullptr;
    if (!dialog)
        dialog = (own = std::make_unique<TfrmDevNameManage>()).get();
    dialog->FillFromTypeNames(windowTitle());
    RunModal(*dialog);
}

void TForm1::SpeedButton5Click() { close(); }

}  // namespace vek
