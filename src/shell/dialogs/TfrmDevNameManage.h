#pragma once
// "Gen Dev Name File": produces and edits a device-name file. The grid holds
// one row per device type (Dev Id, Display, Old Name, New Name); Save writes
// the software name and each row's Display and New Name, Load fills the grid
// from a file. Neither changes the running program's names or title.
#include "core/DevNameFile.h"

#include "widgets/DeferredDialog.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vek {

class TfrmDevNameManage : public TDeferredDialog {
    Q_OBJECT
public:
    explicit TfrmDevNameManage(QWidget* parent = nullptr);

    // The main window's filling: every named type code 0..254 with Display
    // "1" and its name as old and new name; the software name is the title.
    void FillFromTypeNames(const QString& windowTitle);
    void Button1Click();  // save
    void LoadDevNameFileClick();

    std::vector<DevNameRow> Rows() const;  // Dev Id, Display, New Name
    // The file the dialogs propose: the program's path with ".ini".
    static QString DefaultFilePath();

    QTableWidget* sgDevNameManage = nullptr;
    QLineEdit* edtSoftwareName = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* LoadDevNameFile = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void ClearRows();
    void AppendRow(const QString& id, const QString& display, const QString& oldName, const QString& newName);
};

}  // namespace vek
