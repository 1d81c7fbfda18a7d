#pragma once
// The "AC Table" dialog: the program-wide access-criteria table that every
// scrambler page offers in its AC choice lists and sends to its unit. An AC
// Index label is the unit's bytes, shown one byte a character: untouched it
// goes back as those bytes, typed it goes out one byte a character. Rows
// are added and changed through the entry editor (TAboutBox11), deleted,
// opened from and saved to a table file. Add, Edit, Delete and Open change
// the table at once; Confirm only decides whether the caller sends it.
//
//   if (TAboutBox10::EditTable(SharedAcTable(), this)) ...send the table...
#include "core/AcTable.h"

#include <QDialog>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

// The one table of the program, shared by every scrambler page.
std::vector<AcRow>& SharedAcTable();

// A unit's address and port.
using AcTableSource = std::pair<std::string, int>;
// The unit whose whole read the shared table holds; none once it is emptied.
// Every view that reads a unit's table into it sets it, so a view's own mark
// vouches for the rows only while this still names the same unit.
std::optional<AcTableSource>& SharedAcTableReadFrom();
// Whether that read held every record the unit keeps; rows of a read that
// did not are shown, never sent.
bool& SharedAcTableWhole();
// The shared table empty and no unit's.
void ClearSharedAcTable();
// True when the view read the table of the unit at ip:port (its own mark)
// and the shared table still holds that read, not one of another unit's.
bool SharedAcTableIsFrom(const std::optional<AcTableSource>& viewMark, const std::string& ip, int port);

class TAboutBox10 : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox10(QWidget* parent = nullptr);

    // Shows the table modally; afterwards it holds the dialog's rows however
    // the dialog closed. True when it closed confirmed.
    static bool EditTable(std::vector<AcRow>& table, QWidget* parent = nullptr);

    void SetRows(const std::vector<AcRow>& rows);
    std::vector<AcRow> Rows() const;
    bool Confirmed() const { return confirmed_; }

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnOpenClick();
    void btnSaveClick();
    // Closes confirmed unless the last row repeats an earlier one.
    void btnConfirmClick();

    QTreeWidget* ListView1;
    QPushButton* btnConfirm;
    QPushButton* btnCancel;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    QPushButton* btnOpen;
    QPushButton* btnSave;

private:
    void AppendRow(const AcRow& row);
    // The item shows the row; the label's own bytes ride along unseen.
    static void ShowRow(QTreeWidgetItem& item, const AcRow& row);
    static AcRow RowOf(const QTreeWidgetItem& item);
    // The row changes only when the editor was accepted and a typed label
    // fits one byte a character; a label left alone keeps its bytes.
    bool RunEditor(AcRow& row);

    bool confirmed_ = false;
};

}  // namespace vek
