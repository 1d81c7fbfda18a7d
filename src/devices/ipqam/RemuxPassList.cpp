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

void AddPassEntry(TfmTransparentTransmit& list, const RemuxCommands& cmd, int output)
{
    TTransparentTransmitEntry entry{1, 0, output, 1, 1};
    if (!list.EditEntryHook || !list.EditEntryHook(entry))
        return;
    list.AddItem(entry);
    cmd.AddTransparentEntry(output, entry.inputChannel, {entry.oldPid, entry.newPid});
}

void DeletePassEntry(TfmTransparentTransmit& list, const RemuxCommands& cmd, int output)
{
    QTreeWidgetItem* row = list.lvTransparentTransmit->currentItem();
    const TTransparentTransmitEntry* e = TransparentTransmitList::EntryOf(row);
    if (!e || !row->isSelected())
        return;
    cmd.DeleteTransparentEntry(output, e->inputChannel, {e->oldPid, e->newPid});
    list.btnDelClick();
}

void ModifyPassEntry(TfmTransparentTransmit& list, const RemuxCommands& cmd, int output,
                     void (*showRow)(QTreeWidgetItem*))
{
    const TTransparentTransmitEntry* e = TransparentTransmitList::EntryOf(list.lvTransparentTransmit->currentItem());
    if (!e)
        return;
    const TTransparentTransmitEntry before = *e;
    // The row may go while the dialog is open; only a row still there is sent.
    QTreeWidgetItem* row = list.ModifySelected();
    if (!row)
        return;
    showRow(row);
    const TTransparentTransmitEntry& after = *TransparentTransmitList::EntryOf(row);
    cmd.DeleteTransparentEntry(output, before.inputChannel, {before.oldPid, before.newPid});
    cmd.AddTransparentEntry(output, after.inputChannel, {after.oldPid, after.newPid});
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
