#pragma once
// "Prg Backup" of the teletext multiplexer page: the unit's backup programs
// (a source program and the program that replaces it when the source fails)
// as a list of at most 256 four-byte entries.
//
//   47 43 19 00      -> echo, then count (4 bytes, least significant first) and entries
//   47 43 19 01 count entries, padded to 1032 bytes
//
// Set sends only a list read from the shown unit (Get): a list nobody read
// would replace the unit's backups.
#include "frames/ItemListModel.h"

#include <QWidget>

#include <functional>
#include <string>

#include "core/Selection.h"

class QPushButton;
class QTreeView;

namespace vek {

class TfmSparePrg : public QWidget {
public:
    using UnitSource = std::function<SelectedNode()>;

    TfmSparePrg(UnitSource unit, QWidget* parent);

    void SetTimeoutMs(int ms) { timeoutMs_ = ms; }
    void btnAddClick();
    void btnDelClick();
    void btnModifyClick();
    void btnClearClick();
    void btnGetTransparentTransmitTableClick();
    void btnSetTransparentTransmitTableClick();

    ItemListModel& Entries() { return entries_; }

    QPushButton* btnAdd;
    QPushButton* btnDel;
    QPushButton* btnModify;
    QPushButton* btnClear;
    QPushButton* btnGetTransparentTransmitTable;
    QPushButton* btnSetTransparentTransmitTable;
    QTreeView* lvTransparentTransmit;

private:
    std::string UnitKey() const;
    int SelectedRow() const;

    UnitSource unit_;
    ItemListModel entries_;
    std::string readFrom_;  // the unit the list was read from; empty: none
    int timeoutMs_ = 1000;
};

}  // namespace vek
