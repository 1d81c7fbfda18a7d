/*
 * One AC table row is edited here as three texts: Fill puts it into the edits, BitBtn1Click lets
 * the dialog close as accepted only when the entry is complete, and Row reads it back. Keys for
 * the data edit are filtered as they are typed, and line breaks are removed whenever its text
 * changes. The label stays plain text; turning it into a unit's bytes is left to the caller.
 */
#include "widgets/dialogs/TAboutBox11.h"

#include "platform/DialogGate.h"
#include "widgets/EditHelpers.h"
#include "widgets/EditKeys.h"
#include "widgets/dialogs/DialogParts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {
namespace {

// The bound at 0x20 keeps out control characters that are not edit keys, whatever IsHexKey answers
// for them.
bool IsAcDataKey(QChar c) { return IsEditKey(c) || (c.unicode() >= 0x20 && IsHexKey(c)); }

void WarnAcEntry(QWidget* parent, const QString& text)
{
    ShowMessageBox({.title = {}, .text = text, .icon = QMessageBox::Warning}, parent);
}

}  // namespace

TAboutBox11::TAboutBox11(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutBox11");
    setWindowTitle("AC Table");
    Label1 = NewNamedLabel(this, "Label1", "Number:");
    Label2 = NewNamedLabel(this, "Label2", "AC Index");
    Label3 = NewNamedLabel(this, "Label3", "AC Data(0x)");
    Edit1 = NewNamedEdit(this, "Edit1");
    Edit1->setReadOnly(true);
    Edit1->setEnabled(false);
    Edit2 = NewNamedEdit(this, "Edit2");
    Edit2->setMaxLength(kAcIndexMaxChars);
    Edit3 = NewNamedEdit(this, "Edit3");
    // 510 digits: a record's data length is one byte.
    Edit3->setMaxLength(kAcDataMaxDigits);
    InstallKeyFilter(Edit3, IsAcDataKey);
    BitBtn1 = NewNamedButton(this, "BitBtn1", "OK");
    BitBtn2 = NewNamedButton(this, "BitBtn2", "Cancel");

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Edit3, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow({BitBtn1, BitBtn2}));

    // textChanged reports pasted text and setText as well as typing, so line breaks are caught
    // however they arrive.
    connect(Edit3, &QLineEdit::textChanged, this, &TAboutBox11::Edit3Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TAboutBox11::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 150);
}

void TAboutBox11::Fill(const AcRow& row)
{
    Edit1->setText(QString::fromStdString(row.number));
    // A unit's label may be longer than one typed here; it shows whole.
    const QString label = QString::fromStdString(row.acIndex);
    // The limit is raised before the text is set, because QLineEdit cuts text to its maximum
    // length. A short label keeps the normal limit, also when the editor is filled again after a
    // long one.
    Edit2->setMaxLength(std::max<int>(kAcIndexMaxChars, static_cast<int>(label.size())));
    Edit2->setText(label);
    Edit3->setText(QString::fromStdString(row.data));
}

AcRow TAboutBox11::Row() const
{
    return {Edit1->text().toStdString(), Edit2->text().toStdString(), Edit3->text().toStdString()};
}

void TAboutBox11::Edit3Change()
{
    QString text = Edit3->text();
    if (!text.contains('\r') && !text.contains('\n'))
        return;
    text.remove('\r');
    text.remove('\n');
    // Setting the text emits textChanged and enters this method again; the second pass finds no
    // line break and returns, which ends the recursion.
    Edit3->setText(text);
}

void TAboutBox11::BitBtn1Click()
{
    // Emptiness needs its own test, since a length of 0 is even and would pass the next one.
    if (Edit2->text().isEmpty() || Edit3->text().isEmpty()) {
        WarnAcEntry(this, "Please Input Value");
        return;
    }
    // Two digits make one byte: A1B2 is two bytes, while A1B leaves half a byte over and is
    // refused.
    if (Edit3->text().size() % 2 != 0) {
        WarnAcEntry(this, "The Length Of Data Can Not Be Odd");
        return;
    }
    accept();
}

}  // namespace vek
