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
#include "frames/UnitViews.h"

#include <QWidget>

#include <functional>
#include <vector>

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
    // What lets Set send the list: the page drops it with the list it
    // empties for another unit.
    std::vector<ReadMark*> ReadMarks() { return {&listRead_}; }

    QPushButton* btnAdd;
    QPushButton* btnDel;
    QPushButton* btnModify;
    QPushButton* btnClear;
    QPushButton* btnGetTransparentTransmitTable;
    QPushButton* btnSetTransparentTransmitTable;
    QTreeView* lvTransparentTransmit;

private:
    int SelectedRow() const;

    UnitSource unit_;
    ItemListModel entries_;
    ReadMark listRead_;  // the unit the list was read from
    int timeoutMs_ = 1000;
};

}  // namespace vek
