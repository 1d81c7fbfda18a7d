#pragma once
// "Modify CA": edits a list of {EMM PID, CA system id} rows as texts. The
// operator picks a row and types its PID and system id; leaving an edit
// stores it in the picked row. The caller copies the rows in and reads them
// back after OK:
//
//   std::vector<CaEntryText> rows = ...;
//   if (TfrmMoodifyCA::Edit(rows, this)) ...store rows...
#include <QDialog>
#include <QString>

#include <vector>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vek {

struct CaEntryText {
    QString emmPid;
    QString caSystemId;
    friend bool operator==(const CaEntryText&, const CaEntryText&) = default;
};

class TfrmMoodifyCA : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMoodifyCA(QWidget* parent = nullptr);

    // Shows the rows modally; on OK they take the edited texts and true is
    // returned, otherwise they stay as they were.
    static bool Edit(std::vector<CaEntryText>& rows, QWidget* parent = nullptr);

    void SetRows(const std::vector<CaEntryText>& rows);
    std::vector<CaEntryText> Rows() const;

    void lvCaClick();
    void edtEmmPidExit();
    void edtCaSystemIdExit();

    QTreeWidget* lvCa;
    QLineEdit* edtEmmPid;
    QLineEdit* edtCaSystemId;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

}  // namespace vek
