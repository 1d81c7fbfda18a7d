#pragma once
// The program information dialog: a program shown as Description / Type /
// Value rows; the operator picks a row and changes its type and value (the
// description stays). The caller fills the rows, shows the dialog and reads
// the rows back after Confirm:
//
//   std::vector<ProgramInfoRow> rows = ...;
//   if (TAboutBox13::Edit(rows, this)) ...parse rows...
#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vek {

struct ProgramInfoRow {
    QString description;
    QString type;
    QString value;
    friend bool operator==(const ProgramInfoRow&, const ProgramInfoRow&) = default;
};

class TAboutBox13 : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox13(QWidget* parent = nullptr);

    // Shows the rows modally; on Confirm they take the edited texts and true
    // is returned, otherwise they stay as they were.
    static bool Edit(std::vector<ProgramInfoRow>& rows, QWidget* parent = nullptr);

    void SetRows(const std::vector<ProgramInfoRow>& rows);
    std::vector<ProgramInfoRow> Rows() const;

    void LoadCaptions();
    void lvPrgInfoClick();
    void BitBtn3Click();

    QTreeWidget* lvPrgInfo;
    QLabel* lblDesc;
    QLabel* lblType;
    QLabel* lblValue;
    QLineEdit* edtType;
    QLineEdit* edtValue;
    QPushButton* BitBtn3;  // Modify
    QPushButton* BitBtn1;  // Confirm
    QPushButton* BitBtn2;  // Cancel

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace vek
