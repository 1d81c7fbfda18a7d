#pragma once
// "Edit Program Info": one output program's PCR PID, PMT PID, name, number
// and the PID of each elementary stream. The hosting frame fills it from a
// record and reads it back after OK:
//
//   if (TfrmPrgEditing::EditProgram(record, this)) sendProgram(record);
//
// The read-back converts every text before it stores any: a text that is not
// hexadecimal throws ConvertError and leaves the record as it was.
#include "core/ProgramRecords.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vek {

class TfrmPrgEditing : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrgEditing(QWidget* parent = nullptr);

    void FormCreate();
    // Fills the edits and one grid row per stream (kind text, PID).
    void Fill(const ProgramRecord& record);
    // PIDs, number and name from the edits, stream PIDs from column 1; the
    // stream types are kept.
    void ReadBack(ProgramRecord& record) const;
    // Fill, show modally, ReadBack on OK; false when not confirmed.
    static bool EditProgram(ProgramRecord& record, QWidget* parent = nullptr);

    QLabel* Label4;
    QLineEdit* edtPcr_Pid;
    QLabel* Label3;
    QLineEdit* edtPmtPid;
    QLabel* lblPrgName;
    QLineEdit* edtPrgName;
    QLabel* lblPrgNum;
    QLineEdit* edtPrgNum;
    QTableWidget* sgPids;
    QLineEdit* Edit13;
    QLineEdit* Edit14;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

}  // namespace vek
