#include "devices/ipqam/RemuxPassList.h"

#include "devices/ipqam/RemuxCommands.h"
#include "editors/TfmNIT.h"
#include "editors/TransparentTransmitList.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"

#include <QTreeWidget>

#include <array>
#include <span>

namespace vek {

namespace {

bool Unanswered(QWidget* parent)
{
    ShowMessage(CatalogText(MsgId::SettingFailure), parent);
    return false;
}

// The unit keeps an entry as its channel and its two PIDs.
bool SameOnTheUnit(const TTransparentTransmitEntry& a, const TTransparentTransmitEntry& b)
{
    return a.inputChannel == b.inputChannel && a.oldPid == b.oldPid && a.newPid == b.newPid;
}

}  // namespace

bool AddPassEntry(QWidget* parent, TfmTransparentTransmit& list, const RemuxCommands& cmd, int output)
{
    TTransparentTransmitEntry entry{1, 0, output, 1, 1};
    if (!list.EditEntryHook || !list.EditEntryHook(entry))
        return true;
    QTreeWidgetItem* row = list.AddItem(entry);
    if (cmd.AddTransparentEntry(output, entry.inputChannel, {entry.oldPid, entry.newPid}))
        return true;
    delete row;  // an entry the unit did not take
    return Unanswered(parent);
}

bool DeletePassEntry(QWidget* parent, TfmTransparentTransmit& list, const RemuxCommands& cmd)
{
    QTreeWidgetItem* row = list.lvTransparentTransmit->currentItem();
    const TTransparentTransmitEntry* e = TransparentTransmitList::EntryOf(row);
    if (!e || !row->isSelected())
        return true;
    if (!cmd.DeleteTransparentEntry(e->outputChoice, e->inputChannel, {e->oldPid, e->newPid}))
        return Unanswered(parent);  // the unit may hold it still: the row stays
    list.btnDelClick();
    return true;
}

bool ModifyPassEntry(QWidget* parent, TfmTransparentTransmit& list, const RemuxCommands& cmd,
                     void (*showRow)(QTreeWidgetItem*))
{
    const TTransparentTransmitEntry* e = TransparentTransmitList::EntryOf(list.lvTransparentTransmit->currentItem());
    if (!e)
        return true;
    const TTransparentTransmitEntry before = *e;
    // The row may go while the dialog is open; only a row still there is sent.
    QTreeWidgetItem* row = list.ModifySelected();
    if (!row)
        return true;
    TTransparentTransmitEntry& after = *TransparentTransmitList::EntryOf(row);
    if (SameOnTheUnit(before, after)) {
        // Untouched: the unit holds the entry as it is, in its place.
        after = before;
        showRow(row);
        return true;
    }
    showRow(row);
    const int output = before.outputChoice;
    if (!cmd.DeleteTransparentEntry(output, before.inputChannel, {before.oldPid, before.newPid})) {
        // The old entry may still be on the unit, and the new one never went.
        after = before;
        showRow(row);
        return Unanswered(parent);
    }
    if (!cmd.AddTransparentEntry(output, after.inputChannel, {after.oldPid, after.newPid})) {
        delete row;  // the old entry is gone and the new one not taken
        return Unanswered(parent);
    }
    return true;
}

void SendRemuxNit(QWidget* parent, TfmNIT& nit, const RemuxCommands& cmd, int output)
{
    std::array<std::uint8_t, 2048 - 4> packets{};
    const int length = nit.BuildNitPackets(packets);
    if (length <= 0)
        return;
    const bool sent = cmd.SendNit(output, std::span(packets.data(), static_cast<std::size_t>(length)));
    ShowMessageBox({.text = CatalogText(sent ? MsgId::NitTableSendSuccess : MsgId::NitTableSendFailure),
                    .icon = QMessageBox::Information},
                   parent);
}

}  // namespace vek
