#pragma once
// Modal entry dialogs of the PID-pass lists. EditEntry shows an entry and,
// on OK, writes the edits back; an edit that does not convert is reported
// and leaves the entry as it was.
#include "core/TransparentTransmitEntry.h"
#include "widgets/ListFill.h"

#include <QDialog>

#include <span>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vek {

// The output combo of the ISDB dialogs: "A" (0) and "B" (1).
std::span<const TextValue> IsdbOutputItems();

// Whether both PIDs typed into a PID-pass dialog fit their 13 bits; the
// operator is told when they do not.
bool PidsFit(int oldPid, int newPid, QWidget* parent);

// The controls every PID-pass dialog has.
class PidPassDialogBase : public QDialog {
public:
    QLineEdit* edtInChId;
    QComboBox* edtOutChId;
    QLineEdit* edtOldPid;
    QLineEdit* edtNewPid;
    QLabel* lblInput_chunnel;
    QLabel* lblOutput_chunnel;
    QLabel* lblOld_pid;
    QLabel* lblNew_pid;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    PidPassDialogBase(QWidget* parent, const char* pidRange);
    void AddRow(QLabel* label, QWidget* edit, QLabel* hint = nullptr);

private:
    int rows_ = 0;
};

// Edits one entry: channel, output choice (when the entry has one), PIDs;
// with an output layer edit in the ISDB dialogs.
class TfrmTransparentTransmitTpl : public PidPassDialogBase {
public:
    explicit TfrmTransparentTransmitTpl(QWidget* parent = nullptr);

    QLabel* lblInChIdRange;

    virtual void LoadCaptions();
    bool EditEntry(TTransparentTransmitEntry& entry);

protected:
    struct WithOutputLayer {};
    TfrmTransparentTransmitTpl(QWidget* parent, WithOutputLayer);

    QLineEdit* outLayerEdit_ = nullptr;
};

// The same dialog without output choice, channel fixed by the host.
class TfrmTransparentTransmit2 : public TfrmTransparentTransmitTpl {
public:
    explicit TfrmTransparentTransmit2(QWidget* parent = nullptr);
};

// The ISDB dialogs: output "A"/"B" and an output layer.
class IsdbPidPassDialog : public TfrmTransparentTransmitTpl {
public:
    QLabel* lblOutLayer;
    QLineEdit* edtOutLayer;
    QLabel* Label1;

    void LoadCaptions() override;

protected:
    explicit IsdbPidPassDialog(QWidget* parent);
};

class TfrmD89TransparentTransmitTpl : public IsdbPidPassDialog {
public:
    explicit TfrmD89TransparentTransmitTpl(QWidget* parent = nullptr);
};

class TfrmIsdbTransparentTransmitTpl : public IsdbPidPassDialog {
public:
    explicit TfrmIsdbTransparentTransmitTpl(QWidget* parent = nullptr);
};

// The older dialog: its hosts fill and read the controls themselves.
class TfrmTransparentTransmit : public PidPassDialogBase {
public:
    explicit TfrmTransparentTransmit(QWidget* parent = nullptr);

    QLabel* lblInputChRange;

    void LoadCaptions();
};

}  // namespace vek
