/*
 * Keeps a table of PID pass entries in which each row owns its entry as item data and the cells
 * are only a painted view of it. AddItem stores the entry and paints the row; later changes go to
 * the stored entry and need another PaintRow. Adding and modifying pass a copy of an entry to
 * EditEntryHook and keep it only when the hook returns true. The two derived classes supply the
 * columns, the entry new rows start from and the painter that fits those columns.
 */
#include "editors/TransparentTransmitList.h"

#include "editors/TransparentTransmitDialogs.h"
#include "frames/SideValues.h"
#include "platform/Guard.h"
#include "widgets/ItemData.h"
#include "widgets/ListFill.h"

#include <QHBoxLayout>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vek {
namespace {

// The prefix is joined after the upper-casing, so 0x1f shows as "0x001F" and not "0X001F".
QString PrefixedHex4(unsigned value) { return "0x" + QString("%1").arg(value & 0xFFFF, 4, 16, QChar('0')).toUpper(); }

QPushButton* Button(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

// Fills three columns in the order TfmTransparentTransmit names them. Even the channel is
// hexadecimal: 10 shows as "0x000A".
void ShowTransparentItem(QTreeWidgetItem* row)
{
    const TTransparentTransmitEntry* e = TransparentTransmitList::EntryOf(row);
    if (!e)
        return;
    row->setText(0, PrefixedHex4(e->inputChannel));
    row->setText(1, PrefixedHex4(e->oldPid));
    row->setText(2, PrefixedHex4(e->newPid));
}

// Fills five columns in the order TfmIsdbTransparentTransmit names them; a change to one order
// must be made in the other.
void ShowPidPassItem(QTreeWidgetItem* row)
{
    const TTransparentTransmitEntry* e = TransparentTransmitList::EntryOf(row);
    if (!e)
        return;
    // An output no item offers reads "unknown", never the first item's name.
    const char* output = FindNameByValue(e->outputChoice, IsdbOutputItems());
    row->setText(0, PrefixedHex4(e->inputChannel));
    row->setText(1, output ? QString::fromLatin1(output) : UnknownText());
    // Only the low 16 bits show, so a layer of -1 reads "0xFFFF".
    row->setText(2, PrefixedHex4(static_cast<unsigned>(e->outputLayer)));
    row->setText(3, PrefixedHex4(e->oldPid));
    row->setText(4, PrefixedHex4(e->newPid));
}

// The painter has to match the columns given with it. The entry is kept as the starting value for
// btnAddClick.
TransparentTransmitList::TransparentTransmitList(QWidget* parent, const QStringList& columns,
                                                 TTransparentTransmitEntry newEntry,
                                                 void (*defaultPainter)(QTreeWidgetItem*))
    : QWidget(parent), columns_(columns), newEntry_(newEntry), defaultPainter_(defaultPainter)
{
    lvTransparentTransmit = new QTreeWidget(this);
    lvTransparentTransmit->setObjectName("lvTransparentTransmit");
    lvTransparentTransmit->setRootIsDecorated(false);
    lvTransparentTransmit->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvTransparentTransmit->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvTransparentTransmit->setColumnCount(static_cast<int>(columns.size()));
    btnAdd = Button(this, "btnAdd");
    btnDel = Button(this, "btnDel");
    btnModify = Button(this, "btnModify");
    btnClear = Button(this, "btnClear");
    btnGetTransparentTransmitTable = Button(this, "btnGetTransparentTransmitTable");
    btnSetTransparentTransmitTable = Button(this, "btnSetTransparentTransmitTable");

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnDel, btnModify, btnClear, btnGetTransparentTransmitTable,
                           btnSetTransparentTransmitTable})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvTransparentTransmit, 1);
    layout->addLayout(buttons);

    // Get and Set are not connected here: the list has no link to a unit.
    ConnectGuarded(btnAdd, &QPushButton::clicked, this, &TransparentTransmitList::btnAddClick);
    ConnectGuarded(btnDel, &QPushButton::clicked, this, &TransparentTransmitList::btnDelClick);
    ConnectGuarded(btnModify, &QPushButton::clicked, this, &TransparentTransmitList::btnModifyClick);
    ConnectGuarded(btnClear, &QPushButton::clicked, this, &TransparentTransmitList::btnClearClick);
    // Needs all six buttons and the tree to exist.
    LoadCaptions();
}

void TransparentTransmitList::LoadCaptions()
{
    btnAdd->setText("Add");
    btnDel->setText("Delete");
    btnModify->setText("Modify");
    btnClear->setText("Clear");
    btnGetTransparentTransmitTable->setText("Get");
    btnSetTransparentTransmitTable->setText("Set");
    lvTransparentTransmit->setHeaderLabels(columns_);
}

// The pointer leads into the row's own data and is valid only as long as the row. Null when there
// is no row.
TTransparentTransmitEntry* TransparentTransmitList::EntryOf(const QTreeWidgetItem* row)
{
    return row ? NodeRecord<TTransparentTransmitEntry>(row) : nullptr;
}

// The entries come in display order, top row first. They are the rows' own, not copies: do not
// keep them past a delete or clear, and repaint a row after changing its entry.
std::vector<TTransparentTransmitEntry*> TransparentTransmitList::Entries() const
{
    std::vector<TTransparentTransmitEntry*> entries;
    for (int i = 0; i < lvTransparentTransmit->topLevelItemCount(); ++i)
        if (auto* e = EntryOf(lvTransparentTransmit->topLevelItem(i)))
            entries.push_back(e);
    return entries;
}

// A hook replaces the default painter entirely, so it must fill every column itself.
void TransparentTransmitList::PaintRow(QTreeWidgetItem* row)
{
    if (PaintRowHook)
        PaintRowHook(row);
    else
        defaultPainter_(row);
}

// Giving the tree to the constructor appends the row and makes the tree its owner. The record has
// to be set before painting, because the painters read it through EntryOf and do nothing without
// one.
QTreeWidgetItem* TransparentTransmitList::AddItem(const TTransparentTransmitEntry& entry)
{
    auto* row = new QTreeWidgetItem(lvTransparentTransmit);
    SetNodeRecord(row, entry);
    PaintRow(row);
    return row;
}

void TransparentTransmitList::btnAddClick()
{
    if (!EditEntryHook)
        return;
    // A copy, so what is typed for one new row does not become the starting value of the next.
    TTransparentTransmitEntry entry = newEntry_;
    if (EditEntryHook(entry))
        AddItem(entry);
}

// Returns the repainted row, or null when nothing was changed: no selected row, no hook, the edit
// not confirmed, or the row gone meanwhile.
QTreeWidgetItem* TransparentTransmitList::ModifySelected()
{
    QTreeWidgetItem* row = lvTransparentTransmit->currentItem();
    const TTransparentTransmitEntry* entry = EntryOf(row);
    // The current row can be unselected, and then it does not count. The entry is tested first
    // because a null row has none, which keeps row->isSelected() from being reached with null.
    if (!entry || !row->isSelected() || !EditEntryHook)
        return nullptr;
    // Only the index survives the dialog: it turns invalid when the row goes.
    const QPersistentModelIndex where(lvTransparentTransmit->currentIndex());
    // The hook edits a copy, since the row and its entry may be deleted while the dialog is open.
    TTransparentTransmitEntry edited = *entry;
    if (!EditEntryHook(edited) || !where.isValid() || where.parent().isValid())
        return nullptr;
    // Looked up anew by its present position: if a row above was deleted during the dialog, row 3
    // is found at 2.
    row = lvTransparentTransmit->topLevelItem(where.row());
    TTransparentTransmitEntry* kept = EntryOf(row);
    if (!kept)
        return nullptr;
    *kept = edited;
    PaintRow(row);
    return row;
}

void TransparentTransmitList::btnModifyClick() { ModifySelected(); }

// Deleting the item also takes it out of the tree; without a selected current row nothing happens.
void TransparentTransmitList::btnDelClick()
{
    QTreeWidgetItem* row = lvTransparentTransmit->currentItem();
    if (row && row->isSelected())
        delete row;  // the row's entry goes with it
}

// Deletes all rows with their entries at once and does not ask first.
void TransparentTransmitList::btnClearClick() { lvTransparentTransmit->clear(); }

// Three columns, painted by ShowTransparentItem, which shows neither output nor layer.
TfmTransparentTransmit::TfmTransparentTransmit(QWidget* parent)
    : TransparentTransmitList(parent, {"Ch Number", "Input PID(0x)", "Output PID(0x)"},
                              TTransparentTransmitEntry{1, 0, 1, 1, 1}, &ShowTransparentItem)
{
    setObjectName("fmTransparentTransmit");
}

// Five columns, painted by ShowPidPassItem, with the output shown by name.
TfmIsdbTransparentTransmit::TfmIsdbTransparentTransmit(QWidget* parent)
    : TransparentTransmitList(parent,
                              {"Ch Number", "Output", "Output Layer Number", "Input PID(0x)", "Output PID(0x)"},
                              TTransparentTransmitEntry{1, 1, 1, 1, 1}, &ShowPidPassItem)
{
    setObjectName("fmIsdbTransparentTransmit");
}

}  // namespace vek
