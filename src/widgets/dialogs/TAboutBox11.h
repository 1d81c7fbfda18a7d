#pragma once
// The AC table's entry editor: the row's Number (shown, not editable), its AC
// Index label and its data as hexadecimal digits. The caller fills the
// fields, runs the dialog and reads them back when it was accepted:
//
//   TAboutBox11 editor(this);
//   editor.Fill({"3", "", ""});
//   if (RunModal(editor) == QDialog::Accepted) row = editor.Row();
#include "core/AcTable.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vek {

class TAboutBox11 : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox11(QWidget* parent = nullptr);

    void Fill(const AcRow& row);
    AcRow Row() const;

    void Edit3Change();
    // OK: both fields filled and whole bytes of data, else a warning and the
    // editor stays open.
    void BitBtn1Click();

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* Edit1;  // Number
    QLineEdit* Edit2;  // AC Index
    QLineEdit* Edit3;  // data
    QPushButton* BitBtn1;  // OK
    QPushButton* BitBtn2;  // Cancel
};

}  // namespace vek
