/*
 * Routes message boxes, modal dialogs and file dialogs either to the installed answerer or to the
 * real Qt dialog. Each of the three gates asserts the UI thread, holds a ModalHoldScope until it
 * returns, and only then looks at g_answerer. The plain message helpers just fill in a request and
 * go through the message box gate.
 */
#include "platform/DialogGate.h"

#include "platform/ReplyWait.h"
#include "platform/UiThread.h"

#include <QApplication>
#include <QFileDialog>

namespace vek {
namespace {

DialogAnswerer* g_answerer = nullptr;

QWidget* DefaultParent(QWidget* parent)
{
    return parent ? parent : QApplication::activeWindow();
}

}  // namespace

void SetDialogAnswerer(DialogAnswerer* answerer) { g_answerer = answerer; }
DialogAnswerer* CurrentDialogAnswerer() { return g_answerer; }

namespace {

// Kept here rather than as Qt's application display name, which Qt would
// append to every window title.
QString& StoredApplicationTitle()
{
    static QString title;
    return title;
}

}  // namespace

void SetApplicationTitle(const QString& title) { StoredApplicationTitle() = title; }

QString ApplicationTitle()
{
    const QString& title = StoredApplicationTitle();
    return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

QMessageBox::StandardButton ShowMessageBox(const MessageRequest& request, QWidget* parent)
{
    VEK_ASSERT_UI_THREAD("ShowMessageBox");
    const ModalHoldScope hold;
    MessageRequest filled = request;
    // Filled before the answerer is asked, so a script sees the same caption as the operator.
    if (filled.title.isEmpty())
        filled.title = ApplicationTitle();
    if (g_answerer)
        return g_answerer->answerMessage(filled);
    QMessageBox box(filled.icon, filled.title, filled.text, filled.buttons, DefaultParent(parent));
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void ShowMessage(const QString& text, QWidget* parent)
{
    ShowMessageBox({.text = text}, parent);
}

void ShowErrorMessage(const QString& text, QWidget* parent)
{
    ShowMessageBox({.text = text, .icon = QMessageBox::Critical}, parent);
}

int RunModal(QDialog& dialog)
{
    VEK_ASSERT_UI_THREAD("RunModal");
    const ModalHoldScope hold(&dialog);
    if (!g_answerer)
        return dialog.exec();
    // exec() clears the result of an earlier run, but show() does not, so a reused dialog is reset
    // by hand.
    dialog.setResult(0);
    dialog.show();
    const int result = g_answerer->answerModal(dialog);
    // The answerer may have clicked a button that already closed the dialog; a second done() would
    // emit its finished signals again. The caller gets the answerer's value either way.
    if (dialog.isVisible())
        dialog.done(result);
    return result;
}

QString RunFileDialog(const FileDialogRequest& request, QWidget* parent)
{
    VEK_ASSERT_UI_THREAD("RunFileDialog");
    const ModalHoldScope hold;
    if (g_answerer)
        return g_answerer->answerFile(request);
    QFileDialog dialog(DefaultParent(parent), request.title, request.directory, request.filter);
    // Saving accepts a name that does not exist yet; opening requires an existing file.
    const bool save = request.kind == FileDialogKind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

}  // namespace vek
