/*
 * Lets the operator edit the four bytes of one backup entry in a modal dialog. EditBackupEntry
 * fills the edits with Show, runs the dialog and writes the caller's entry only after OK. Entry
 * parses and checks the edits, both when OK is pressed and when the result is fetched.
 */
#include "pages/TfmSparePrgItem.h"

#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/NamedWidgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace vek {

TfmSparePrgItem::TfmSparePrgItem(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfmSparePrgItem"));
    setWindowTitle(QStringLiteral("Backup Item"));
    edtSrcPort = NamedEdit(nullptr, "edtSrcPort");
    edtSrcPrgSeq = NamedEdit(nullptr, "edtSrcPrgSeq");
    edtBackupPort = NamedEdit(nullptr, "edtBackupPort");
    edtBackupPrgSeq = NamedEdit(nullptr, "edtBackupPrgSeq");
    btnOk = NamedButton(nullptr, "btnOk", "OK");
    btnCancel = NamedButton(nullptr, "btnCancel", "Cancel");
    auto* grid = new QGridLayout(this);
    const std::pair<const char*, QLineEdit*> rows[] = {{"lblSrcPort", edtSrcPort},
                                                       {"lblSrcPrgSeq", edtSrcPrgSeq},
                                                       {"lblBackupPort", edtBackupPort},
                                                       {"lblBackupPrgSeq", edtBackupPrgSeq}};
    // Runs parallel to rows: r indexes this array and the grid row, and ends as the row of the
    // buttons.
    const char* texts[] = {"Src Port", "Src Prg Seq", "Backup Port", "Backup Prg Seq"};
    int r = 0;
    for (const auto& [label, edit] : rows) {
        grid->addWidget(NamedLabel(nullptr, label, QString::fromLatin1(texts[r])), r, 0);
        grid->addWidget(edit, r++, 1);
    }
    grid->addWidget(btnOk, r, 0);
    grid->addWidget(btnCancel, r, 1);
    ConnectGuarded(btnOk, &QPushButton::clicked, this, [this] {
        // Entry has already shown its message when it fails, and the dialog stays open for a
        // correction.
        if (Entry())
            accept();
    });
    ConnectGuarded(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TfmSparePrgItem::Show(const BackupEntry& entry)
{
    int i = 0;
    // The same edit order as in Entry, and that order is the byte order of the entry.
    for (QLineEdit* e : {edtSrcPort, edtSrcPrgSeq, edtBackupPort, edtBackupPrgSeq})
        e->setText(QString::number(entry[std::size_t(i++)]));
}

std::optional<BackupEntry> TfmSparePrgItem::Entry()
{
    BackupEntry entry{};
    int i = 0;
    for (QLineEdit* e : {edtSrcPort, edtSrcPrgSeq, edtBackupPort, edtBackupPrgSeq}) {
        bool ok = false;
        const int value = e->text().trimmed().toInt(&ok);
        // Checked before the cast, which would turn 256 into 0 and -1 into 255. Empty text fails
        // the conversion and is refused too.
        if (!ok || value < 0 || value > 255) {
            ShowMessage(CatalogFormat(MsgId::FmtNoValue0To255, e->text()), this);
            return std::nullopt;
        }
        entry[std::size_t(i++)] = static_cast<std::uint8_t>(value);
    }
    return entry;
}

bool EditBackupEntry(BackupEntry& entry, QWidget* parent)
{
    TfmSparePrgItem dialog(parent);
    dialog.Show(entry);
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    // The edits are parsed again because the OK handler only tested them and kept no result.
    const std::optional<BackupEntry> edited = dialog.Entry();
    if (!edited)
        return false;
    entry = *edited;
    return true;
}

}  // namespace vek
