/*
 * A program's description, type and value rows are edited in a list with two edits below it.
 * Selecting a row copies its texts into the edits, BitBtn3 writes them back into that row, and
 * Confirm accepts the dialog. The list items are the working copy, so the caller's vector is
 * replaced only in Edit, after acceptance. Captions come from the message catalog and are loaded
 * again at each show.
 */
#include "widgets/dialogs/TAboutBox13.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "widgets/dialogs/DialogParts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vek {

TAboutBox13::TAboutBox13(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutBox13");
    lvPrgInfo = NewReportList(this, "lvPrgInfo", 3);
    // The labels and buttons start without text; LoadCaptions fills them at the end of the
    // constructor, so it must run after all of them exist.
    lblDesc = NewNamedLabel(this, "lblDesc", {});
    lblType = NewNamedLabel(this, "lblType", {});
    lblValue = NewNamedLabel(this, "lblValue", {});
    edtType = NewNamedEdit(this, "edtType");
    edtValue = NewNamedEdit(this, "edtValue");
    BitBtn3 = NewNamedButton(this, "BitBtn3", {});
    BitBtn1 = NewNamedButton(this, "BitBtn1", {});
    BitBtn2 = NewNamedButton(this, "BitBtn2", {});

    auto* edits = new QGridLayout;
    edits->addWidget(lblDesc, 0, 0, 1, 3);
    edits->addWidget(lblType, 1, 0);
    edits->addWidget(edtType, 1, 1);
    edits->addWidget(lblValue, 2, 0);
    edits->addWidget(edtValue, 2, 1);
    edits->addWidget(BitBtn3, 2, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvPrgInfo);
    layout->addLayout(edits);
    layout->addLayout(ButtonRow({BitBtn1, BitBtn2}));

    // Connected to the selection change instead of a click, so moving through the rows with the
    // keyboard fills the edits too.
    connect(lvPrgInfo, &QTreeWidget::itemSelectionChanged, this, &TAboutBox13::lvPrgInfoClick);
    connect(BitBtn3, &QPushButton::clicked, this, &TAboutBox13::BitBtn3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    LoadCaptions();
    resize(420, 380);
}

void TAboutBox13::LoadCaptions()
{
    setWindowTitle(CatalogText(MsgId::Modify));
    BitBtn3->setText(CatalogText(MsgId::Modify));
    BitBtn1->setText(CatalogText(MsgId::Confirm));
    BitBtn2->setText(CatalogText(MsgId::Cancel));
    // This label does double duty: selecting a row replaces the caption with that row's
    // description, and loading the captions again puts the caption back.
    lblDesc->setText(CatalogText(MsgId::Description));
    lblType->setText(CatalogText(MsgId::Type));
    lblValue->setText(CatalogText(MsgId::ValueHex));
    lvPrgInfo->setHeaderLabels({CatalogText(MsgId::Description), CatalogText(MsgId::Type), CatalogText(MsgId::ValueHex)});
}

void TAboutBox13::showEvent(QShowEvent* event)
{
    // Reading the catalog again here lets a dialog that is kept and shown later follow a change in
    // the catalog's texts.
    LoadCaptions();
    QDialog::showEvent(event);
}

void TAboutBox13::SetRows(const std::vector<ProgramInfoRow>& rows)
{
    lvPrgInfo->clear();
    for (const ProgramInfoRow& row : rows)
        lvPrgInfo->addTopLevelItem(new QTreeWidgetItem({row.description, row.type, row.value}));
    // Emptied along with the list, so texts of the earlier rows are not left standing beside the
    // new ones.
    edtType->clear();
    edtValue->clear();
}

std::vector<ProgramInfoRow> TAboutBox13::Rows() const
{
    std::vector<ProgramInfoRow> rows;
    for (int i = 0; i < lvPrgInfo->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvPrgInfo->topLevelItem(i);
        // The columns must be read in the order SetRows wrote them: description, type, value.
        rows.push_back({item->text(0), item->text(1), item->text(2)});
    }
    return rows;
}

void TAboutBox13::lvPrgInfoClick()
{
    const QTreeWidgetItem* item = lvPrgInfo->currentItem();
    // The signal also comes when a selection is removed, and a current item need not be selected.
    // The edits then keep their texts.
    if (!item || !item->isSelected())
        return;
    edtType->setText(item->text(1));
    edtValue->setText(item->text(2));
    lblDesc->setText(item->text(0));
}

void TAboutBox13::BitBtn3Click()
{
    QTreeWidgetItem* item = lvPrgInfo->currentItem();
    if (!item || !item->isSelected())
        return;
    // Rows reads the items and not the edits, so typed text counts only after this step has copied
    // it; Confirm alone does not pick it up. The texts are stored as typed, and parsing them is up
    // to the caller.
    item->setText(1, edtType->text());
    item->setText(2, edtValue->text());
}

bool TAboutBox13::Edit(std::vector<ProgramInfoRow>& rows, QWidget* parent)
{
    TAboutBox13 dialog(parent);
    dialog.SetRows(rows);
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    // Reached only after Confirm, so any other way of closing leaves the caller's rows untouched.
    rows = dialog.Rows();
    return true;
}

}  // namespace vek
