/*
 * Connects the main window's settings commands to the dialogs supplied by env_.Forms and to
 * settings_. The options dialog is filled from settings_, and only an accepted one is written
 * back, after which the title and logo are refreshed from the stored values. Without Forms, or
 * without the dialog asked for, a command does nothing.
 */
#include "shell/mainwindow/TForm1.h"

#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "shell/app/AppForms.h"
#include "shell/settings/SettingsBlock.h"
#include "shell/users/TAboutBox12.h"
#include "shell/app/TAboutBox8.h"
#include "shell/app/TfrmOptions.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

namespace vek {

namespace {

// The text as UTF-8 of at most maxBytes, never cut inside a character.
std::string Utf8Within(const QString& text, std::size_t maxBytes)
{
    QString cut = text;
    // The limit counts UTF-8 bytes, but cutting is by UTF-16 unit, so a surrogate pair goes as a
    // whole. With maxBytes 4, "ab€" takes 2 + 3 = 5 bytes and becomes "ab".
    while (static_cast<std::size_t>(cut.toUtf8().size()) > maxBytes)
        cut.chop(cut.size() > 1 && cut.at(cut.size() - 1).isLowSurrogate() ? 2 : 1);
    return cut.toStdString();
}

}  // namespace

bool TForm1::LoadLogoFile(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QPixmap picture;
    // Loaded into a local pixmap first, so a file that fails to decode leaves the present logo in
    // place.
    if (!picture.load(path))
        return false;
    Image1->setPixmap(picture);
    return true;
}

void TForm1::SystemSetting1Click()
{
    TfrmOptions* options = env_.Forms ? env_.Forms->OptionsDialog() : nullptr;
    if (!options)
        return;
    options->edtSoftTitle->setText(QString::fromStdString(settings_.title()));
    options->edtSoftImgFilename->setText(QString::fromStdString(settings_.logoPath()));
    options->chkIsRegistrySave->setChecked(settings_.isRegistrySave());
    if (RunModal(*options) != QDialog::Accepted)
        return;
    settings_.applyOptions(Utf8Within(options->edtSoftTitle->text(), SettingsBlock::kTitleField - 1),
                           Utf8Within(options->edtSoftImgFilename->text(), SettingsBlock::kLogoField - 1),
                           options->chkIsRegistrySave->isChecked());
    // Read back from settings_, so the window shows the title as stored, after any cut.
    setWindowTitle(QString::fromStdString(settings_.title()));
    LoadLogoFile(QString::fromStdString(settings_.logoPath()));
}

void TForm1::N31Click()
{
    TAboutBox12* users = env_.Forms ? env_.Forms->UsersDialog() : nullptr;
    if (!users)
        return;
    // Runs at each opening; a dialog handed out again must not deliver its text twice.
    connect(users, &TAboutBox12::StatusPanelText, this, &TForm1::SetPanelText, Qt::UniqueConnection);
    users->ClearInputs();
    users->FillFromTable();
    RunModal(*users);
}

void TForm1::N34Click()
{
    if (TAboutBox8* about = env_.Forms ? env_.Forms->AboutDialog() : nullptr)
        RunModal(*about);
}

void TForm1::edtOut2MuxTimeoutChange(const QString& text)
{
    settings_.setOut2MuxTimeoutSeconds(TextToInt(text));
}

}  // namespace vek
