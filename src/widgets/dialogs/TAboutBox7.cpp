/*
 * Asks for a single value whose allowed keys, length and final check all depend on kind_. Ask sets
 * the kind, prompt and start text, then runs the dialog. While it is open, each text change
 * updates the length limit, and OK closes it only if CheckParameter has no objection.
 */
#include "widgets/dialogs/TAboutBox7.h"

#include "core/MessageCatalog.h"
#include "platform/DialogGate.h"
#include "widgets/EditHelpers.h"
#include "widgets/dialogs/DialogParts.h"
#include "widgets/dialogs/ParameterCheck.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

TAboutBox7::TAboutBox7(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutBox7");
    setWindowTitle("Setting Parameters");
    label = NewNamedLabel(this, "label", {});
    Edit1 = NewNamedEdit(this, "Edit1");
    BitBtn1 = NewNamedButton(this, "BitBtn1", QString::fromStdString(Msg(MsgId::Ok)));
    BitBtn2 = NewNamedButton(this, "BitBtn2", QString::fromStdString(Msg(MsgId::Cancel)));
    BitBtn1->setDefault(true);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(Edit1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(ButtonRow({BitBtn1, BitBtn2}));

    // Reads kind_ at each key press, because the kind is set only after construction.
    InstallKeyFilter(Edit1, [this](QChar key) { return ParameterKeyPasses(kind_, key); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { UpdateMaxLength(); });
    connect(BitBtn1, &QPushButton::clicked, this, &TAboutBox7::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TAboutBox7::showEvent(QShowEvent* event)
{
    // SetKind does not update the limit, and setting an empty text on an empty edit emits no
    // textChanged, so the limit is worked out again here.
    UpdateMaxLength();
    QDialog::showEvent(event);
}

// If the kind allows 3 characters and the edit holds 5, the limit is 5; after one deletion it
// becomes 4.
void TAboutBox7::UpdateMaxLength()
{
    // Never below what the edit already holds: a start text is not cut.
    Edit1->setMaxLength(std::max<int>(ParameterMaxLength(kind_, Edit1->text()), int(Edit1->text().size())));
}

void TAboutBox7::BitBtn1Click()
{
    // No value means the text passes. A message is shown and the dialog stays open; an empty
    // message refuses silently.
    const std::optional<QString> refused = CheckParameter(kind_, Edit1->text());
    if (!refused) {
        accept();
        return;
    }
    if (!refused->isEmpty())
        ShowMessage(*refused, this);
}

std::optional<QString> TAboutBox7::Ask(int kind, const QString& prompt, const QString& text, QWidget* parent)
{
    TAboutBox7 dialog(parent);
    // The kind comes before the text, since setText triggers UpdateMaxLength, which uses kind_.
    dialog.SetKind(kind);
    dialog.label->setText(prompt);
    dialog.Edit1->setText(text);
    if (RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.Edit1->text();
}

}  // namespace vek
