#pragma once
// The PID pass list of the two-output multiplexer pages: per input, the
// PIDs passed to output A, B or both ("A", "B", "A,B" = 1, 2, 3), optionally
// under a new PID. Items travel as 5 bytes {output, old PID, new PID}, PIDs
// big-endian, one input's list per request (frames/ItemListBinding.h).
//
//   auto* list = new TfmPidPass2Out(page);
//   list->EditEntryHook = [this](auto& e) { return EditPidPass2OutEntry(this, e); };
//   TransparentTransmitBinding view(*list, lists, OutputOldNewPidItems());
#include "editors/TransparentTransmitBinding.h"
#include "editors/TransparentTransmitList.h"

namespace vek {

// Inputs whose lists the unit keeps.
constexpr int kPidPass2OutInputs = 8;

// "A", "B", "A,B" for 1, 2, 3; empty for any other value.
QString PidPassOutputText(int selector);
// Caption "0x" and the input as 4 hexadecimal digits; output; old and new PID.
void ShowPidPass2OutItem(QTreeWidgetItem* row);

PidPassItemCodec OutputOldNewPidItems();

class TfmPidPass2Out : public TransparentTransmitList {
public:
    explicit TfmPidPass2Out(QWidget* parent = nullptr);
};

// The entry dialog: input shown and read as hexadecimal, output, PIDs. An input the
// lists cannot hold (outside 1..8) is refused with a message and the entry
// stays as it was; false then, and when the operator cancels.
bool EditPidPass2OutEntry(QWidget* parent, TTransparentTransmitEntry& entry);

// The same dialog for a unit that keeps the lists of inputs 1..inputs,
// optionally showing and reading the input in decimal; caption is the
// dialog's window title; rangeLabel, when given, replaces "(1~inputs)".
struct PidPass2OutDialogStyle {
    int inputs = kPidPass2OutInputs;
    bool decimalInput = false;
    QString caption;
    QString rangeLabel;
};
bool EditPidPass2OutEntry(QWidget* parent, TTransparentTransmitEntry& entry, const PidPass2OutDialogStyle& style);
// Row texts as ShowPidPass2OutItem, the input in decimal.
void ShowPidPass2OutItemDecimal(QTreeWidgetItem* row);

}  // namespace vek
