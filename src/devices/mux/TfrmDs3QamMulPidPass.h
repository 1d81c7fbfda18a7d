#pragma once
// The DS3 QAM modulator's PID pass entry dialog: input "ASI" (1) or "DS3"
// (2) and the two PIDs in hexadecimal. Both PIDs convert before the entry
// changes; the shown range is not enforced.
#include "editors/TransparentTransmitDialogs.h"

class QComboBox;

namespace vek {

class TfrmDs3QamMulPidPass : public PidPassDialogBase {
public:
    explicit TfrmDs3QamMulPidPass(QWidget* parent = nullptr);

    QComboBox* cbInputCh;

    void LoadCaptions();
    // True when the operator confirmed and both PIDs converted.
    bool EditEntry(TTransparentTransmitEntry& entry);
};

// "ASI" for input 1, else "DS3"; then both PIDs as "0x" and four digits.
void ShowDs3PidPassRow(QTreeWidgetItem* row);

}  // namespace vek
