#pragma once
// "Backup Item": one backup program entry (source port and program sequence,
// backup port and program sequence), each a byte. OK closes only when all
// four are whole numbers 0 to 255: a value is refused, never stored cut.
//
//   std::array<std::uint8_t, 4> entry{1, 1, 1, 1};
//   if (EditBackupEntry(entry, parent)) append(entry);
#include <QDialog>

#include <array>
#include <cstdint>
#include <optional>

class QLineEdit;
class QPushButton;

namespace vek {

using BackupEntry = std::array<std::uint8_t, 4>;

class TfmSparePrgItem : public QDialog {
public:
    explicit TfmSparePrgItem(QWidget* parent);

    void Show(const BackupEntry& entry);
    // The entry the edits give; nullopt (after saying why) when one does not fit a byte.
    std::optional<BackupEntry> Entry();

    QLineEdit* edtSrcPort;
    QLineEdit* edtSrcPrgSeq;
    QLineEdit* edtBackupPort;
    QLineEdit* edtBackupPrgSeq;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

// Shows the entry in the dialog; true with the entry changed when it closes with OK.
bool EditBackupEntry(BackupEntry& entry, QWidget* parent);

}  // namespace vek
