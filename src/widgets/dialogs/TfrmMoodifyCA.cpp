/*
 * Edits CA rows through a list and two edits that mirror the selected row. Selecting a row loads
 * its texts into the edits, and leaving an edit writes its text back into the row. The list items
 * hold the working copy, so the caller's vector changes only when Edit copies Rows back after OK.
 * Texts are stored as typed, without any check.
 */
#include "widgets/dialogs/TfrmMoodifyCA.h"

#include "core/MessageCatalog.h"
#include "platform/DialogGate.h"
#include "widgets/EditHelpers.h"
#include "widgets/dialogs/DialogParts.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

// A tree widget can have a current item that is not selected, so both are tested. Gives null for
// an empty list, and callers then do nothing.
QTreeWidgetItem* SelectedRow(const QTreeWidget* list)
{
    QTreeWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

}  // namespace

TfrmMoodifyCA::TfrmMoodifyCA(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmMoodifyCA");
    setWindowTitle(QString::fromStdString(Msg(MsgId::ModifyCa)));
    lvCa = NewReportList(this, "lvCa", 2);
    lvCa->setHeaderLabels({"EMM PID", "CA SYSTEM ID"});
    edtEmmPid = NewNamedEdit(this, "edtEmmPid");
    edtCaSystemId = NewNamedEdit(this, "edtCaSystemId");
    btnOk = NewNamedButton(this, "btnOk", QString::fromStdString(Msg(MsgId::Ok)));
    btnCancel = NewNamedButton(this, "btnCancel", QString::fromStdString(Msg(MsgId::Cancel)));

    auto* edits = new QFormLayout;
    edits->addRow("EMM PID", edtEmmPid);
    edits->addRow("CA SYSTEM ID", edtCaSystemId);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvCa);
    layout->addLayout(edits);
    layout->addLayout(ButtonRow({btnOk, btnCancel}));

    // Tied to the selection rather than to a mouse click, so moving through the rows by keyboard
    // loads the edits too.
    connect(lvCa, &QTreeWidget::itemSelectionChanged, this, &TfrmMoodifyCA::lvCaClick);
    ConnectExit(edtEmmPid, [this] { edtEmmPidExit(); });
    ConnectExit(edtCaSystemId, [this] { edtCaSystemIdExit(); });
    // OK stores what is still being typed, as leaving the edit would.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        // Only the edit that still has the focus needs this; the other one stored its text when it
        // was left.
        if (edtEmmPid->hasFocus())
            edtEmmPidExit();
        if (edtCaSystemId->hasFocus())
            edtCaSystemIdExit();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(320, 300);
}

void TfrmMoodifyCA::SetRows(const std::vector<CaEntryText>& rows)
{
    // Deletes the old items. The edits are emptied below so that no text of a removed row stays
    // behind.
    lvCa->clear();
    for (const CaEntryText& row : rows)
        lvCa->addTopLevelItem(new QTreeWidgetItem({row.emmPid, row.caSystemId}));
    edtEmmPid->clear();
    edtCaSystemId->clear();
}

// Returns all rows in list order, including those never touched.
std::vector<CaEntryText> TfrmMoodifyCA::Rows() const
{
    std::vector<CaEntryText> rows;
    for (int i = 0; i < lvCa->topLevelItemCount(); ++i)
        rows.push_back({lvCa->topLevelItem(i)->text(0), lvCa->topLevelItem(i)->text(1)});
    return rows;
}

// Without a selected row the edits keep their texts.
void TfrmMoodifyCA::lvCaClick()
{
    if (const QTreeWidgetItem* item = SelectedRow(lvCa)) {
        edtEmmPid->setText(item->text(0));
        edtCaSystemId->setText(item->text(1));
    }
}

// The text goes to the row selected at this moment, so the edit must be left before the selection
// moves on. With no row selected, the typed text is stored nowhere.
void TfrmMoodifyCA::edtEmmPidExit()
{
    if (QTreeWidgetItem* item = SelectedRow(lvCa))
        item->setText(0, edtEmmPid->text());
}

void TfrmMoodifyCA::edtCaSystemIdExit()
{
    if (QTreeWidgetItem* item = SelectedRow(lvCa))
        item->setText(1, edtCaSystemId->text());
}

bool TfrmMoodifyCA::Edit(std::vector<CaEntryText>& rows, QWidget* parent)
{
    TfrmMoodifyCA dialog(parent);
    dialog.SetRows(rows);
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    // Replaces the whole vector, and only after OK; the return above leaves it as it was.
    rows = dialog.Rows();
    return true;
}

}  // namespace vek
