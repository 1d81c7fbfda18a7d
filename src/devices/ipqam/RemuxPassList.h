#pragma once
// The PID pass list and NIT upload of a remux page, the same on every page:
// the unit's pass list follows the operator's edits entry by entry.
class QTreeWidgetItem;
class QWidget;

namespace vek {

class RemuxCommands;
class TfmNIT;
class TfmTransparentTransmit;

// A request the unit leaves unanswered is told (parent's message box) and
// the list shows what the unit holds as far as the page knows; false then.
bool AddPassEntry(QWidget* parent, TfmTransparentTransmit& list, const RemuxCommands& cmd, int output);
// The selected entry, from the unit and the list. A row goes to the output
// it was read from or added to, never to the one shown since.
bool DeletePassEntry(QWidget* parent, TfmTransparentTransmit& list, const RemuxCommands& cmd);
// The unit keeps entries by their PIDs: the old one goes before the new one
// comes, or both would stay; an entry taken back as it was sends nothing.
// showRow redraws the edited row.
bool ModifyPassEntry(QWidget* parent, TfmTransparentTransmit& list, const RemuxCommands& cmd,
                     void (*showRow)(QTreeWidgetItem*));
// Builds the NIT's packets, sends them and tells the operator how it went.
void SendRemuxNit(QWidget* parent, TfmNIT& nit, const RemuxCommands& cmd, int output);

}  // namespace vek
