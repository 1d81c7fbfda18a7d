#pragma once
// The PID pass list and NIT upload of a remux page, the same on every page:
// the unit's pass list follows the operator's edits entry by entry.
class QTreeWidgetItem;
class QWidget;

namespace vek {

class RemuxCommands;
class TfmNIT;
class TfmTransparentTransmit;

void AddPassEntry(TfmTransparentTransmit& list, const RemuxCommands& cmd, int output);
// The selected entry, from the unit and the list.
void DeletePassEntry(TfmTransparentTransmit& list, const RemuxCommands& cmd, int output);
// The unit keeps entries by their PIDs: the old one goes before the new one
// comes, or both would stay. showRow redraws the edited row.
void ModifyPassEntry(TfmTransparentTransmit& list, const RemuxCommands& cmd, int output,
                     void (*showRow)(QTreeWidgetItem*));
// Builds the NIT's packets, sends them and tells the operator how it went.
void SendRemuxNit(QWidget* parent, TfmNIT& nit, const RemuxCommands& cmd, int output);

}  // namespace vek
