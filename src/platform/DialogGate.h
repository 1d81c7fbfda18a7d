#pragma once
// The one road for every message box, modal dialog and file dialog.
//
// Pages never call QMessageBox, QDialog::exec or QFileDialog themselves:
//
//   ShowMessage(CatalogText(MsgId::SettingFailure));      // caption: application title, OK
//   if (ShowMessageBox({.title = CatalogText(MsgId::Vek), .text = CatalogText(MsgId::DoYouWantToSend),
//                       .icon = QMessageBox::Question,
//                       .buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel})
//       == QMessageBox::Yes) ...
//   if (RunModal(dialog) == QDialog::Accepted) ...        // dialog filled before, read after
//   const QString path = RunFileDialog({.kind = FileDialogKind::Save, .title = "Save",
//                                       .filter = "Config files (*.bin)", .defaultSuffix = "bin"});
//   if (path.isEmpty()) return;                            // cancelled
//
// Designated initializers follow the member order (title, text, icon, buttons).
// Every text shown comes from the message catalog (platform/CatalogText.h); a
// test over the sources refuses a literal text in these calls.
//
// Tests install a DialogAnswerer (tests/support/qt/DialogScript.h) that answers
// each request from a script and records what was asked; no nested event loop
// runs then. Without an answerer the real dialogs are shown.
#include <QDialog>
#include <QMessageBox>
#include <QString>

namespace vek {

struct MessageRequest {
    QString title{};  // empty: the application title
    QString text{};
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

enum class FileDialogKind { Open, Save };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString title{};
    QString filter{};         // "Config files (*.bin);;All files (*)"
    QString directory{};      // starting folder; empty: the current one
    QString fileName{};       // proposed name
    QString defaultSuffix{};  // appended to a name typed without one (save)
};

// Answers the gate's requests in place of the real dialogs.
class DialogAnswerer {
public:
    virtual ~DialogAnswerer() = default;
    virtual QMessageBox::StandardButton answerMessage(const MessageRequest& request) = 0;
    // The dialog is shown (not modal) when this runs; the answer may fill or
    // click its controls and returns the modal result.
    virtual int answerModal(QDialog& dialog) = 0;
    // The chosen path, empty for Cancel.
    virtual QString answerFile(const FileDialogRequest& request) = 0;
};

// Installs the answerer (not owned); nullptr brings the real dialogs back.
void SetDialogAnswerer(DialogAnswerer* answerer);
DialogAnswerer* CurrentDialogAnswerer();

// The title of the application's own boxes ("Network Management System").
// Set once at start-up; window titles stay as each window sets them.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

// The message gate: shows the box and returns the button pressed
// (Escape or closing the box gives Cancel, No or the only button, as Qt decides).
QMessageBox::StandardButton ShowMessageBox(const MessageRequest& request, QWidget* parent = nullptr);
// A plain information box with the application title and OK.
void ShowMessage(const QString& text, QWidget* parent = nullptr);
// The box of the application's error handler: application title, error icon, OK.
void ShowErrorMessage(const QString& text, QWidget* parent = nullptr);

// The modal gate: runs the dialog modally and returns its result
// (QDialog::Accepted, QDialog::Rejected or a value given to done()).
int RunModal(QDialog& dialog);

// The file-dialog gate: the chosen path, empty when cancelled.
QString RunFileDialog(const FileDialogRequest& request, QWidget* parent = nullptr);

}  // namespace vek
