#pragma once
// List frames of PID-pass (transparent transmit) tables. Each row owns its
// TTransparentTransmitEntry; the list order is the table order. The hosting
// frame sets EditEntryHook (the dialog for one entry) and may set
// PaintRowHook; it binds the Get and Set buttons to its own handlers.
// The hook edits a copy of the entry: the rows may be cleared while its
// dialog is open (the monitor re-activates a frame whenever a unit comes
// online), and a row that went is not written.
#include "core/TransparentTransmitEntry.h"

#include <QWidget>

#include <functional>
#include <vector>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

// Row texts: "0x" and 4 upper-case hexadecimal digits for channel and PIDs.
void ShowTransparentItem(QTreeWidgetItem* row);
// The ISDB row: channel, the output item's name ("A", "B"), output layer and PIDs.
void ShowPidPassItem(QTreeWidgetItem* row);

class TransparentTransmitList : public QWidget {
public:
    using EditHook = std::function<bool(TTransparentTransmitEntry&)>;
    using PaintHook = std::function<void(QTreeWidgetItem*)>;

    EditHook EditEntryHook;
    PaintHook PaintRowHook;

    QTreeWidget* lvTransparentTransmit;
    QPushButton* btnAdd;
    QPushButton* btnDel;
    QPushButton* btnModify;
    QPushButton* btnClear;
    QPushButton* btnGetTransparentTransmitTable;
    QPushButton* btnSetTransparentTransmitTable;

    void LoadCaptions();
    // Appends a row with its own copy of the entry and paints it.
    QTreeWidgetItem* AddItem(const TTransparentTransmitEntry& entry);
    // The rows' entries from the first row to the last.
    std::vector<TTransparentTransmitEntry*> Entries() const;
    static TTransparentTransmitEntry* EntryOf(const QTreeWidgetItem* row);

    // Edits a copy of the selected row's entry through EditEntryHook and, when
    // confirmed and the row still exists, writes it back and repaints the row;
    // that row, nullptr otherwise.
    QTreeWidgetItem* ModifySelected();

    void btnAddClick();
    void btnModifyClick();
    void btnDelClick();
    void btnClearClick();

protected:
    TransparentTransmitList(QWidget* parent, const QStringList& columns, TTransparentTransmitEntry newEntry,
                            void (*defaultPainter)(QTreeWidgetItem*));

private:
    void PaintRow(QTreeWidgetItem* row);

    QStringList columns_;
    TTransparentTransmitEntry newEntry_;
    void (*defaultPainter_)(QTreeWidgetItem*);
};

class TfmTransparentTransmit : public TransparentTransmitList {
public:
    explicit TfmTransparentTransmit(QWidget* parent = nullptr);
};

class TfmIsdbTransparentTransmit : public TransparentTransmitList {
public:
    explicit TfmIsdbTransparentTransmit(QWidget* parent = nullptr);
};

}  // namespace vek
