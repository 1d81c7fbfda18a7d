/*
 * Shows the sign-in form on top of a SignInSession, which holds the table, the chosen user and the
 * sign-in state. The constructor loads the session at once and leaves the controls to a callback,
 * which builds and fills them later. User actions on the list and the check box go straight to the
 * session, while OK hands it the selected entry and the typed password. The dialog is accepted
 * only after a successful sign-in, and every way of cancelling passes through reject().
 */
#include "shell/users/TForm7.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "shell/app/UnreadFileNotice.h"
#include "shell/mainwindow/DialogLayout.h"
#include "shell/users/UserDialogHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vek {

namespace {

constexpr int kMaxInputChars = 16;

}  // namespace

TForm7::TForm7(const QString& folder, QWidget* parent) : TDeferredDialog(parent), session_(folder)
{
    setObjectName("Form7");
    setWindowTitle("User Sign In");
    setModal(true);
    // Runs before the controls exist, so the session's state can be asked without them.
    LoadSession();
    // With auto sign-in the form is never shown: its controls wait for that.
    BuildContent([this] {
        BuildControls();
        FillControls();
    });
}

void TForm7::BuildControls()
{
    Label1 = new QLabel("UserName:    ", this);
    Label2 = new QLabel("PassWord    ", this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    // Otherwise Enter in the box would add the typed text as an item, and SelectedEntry would take
    // it for a table entry.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // Names compare exactly: typing "op" must not complete to (and choose) "Op".
    ComboBox1->completer()->setCaseSensitivity(Qt::CaseSensitive);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setMaxLength(kMaxInputChars);
    Edit2->installEventFilter(this);
    CheckBox1 = new QCheckBox("Auto Register ", this);
    CheckBox1->setObjectName("CheckBox1");
    BitBtn1 = new QPushButton(QString::fromStdString(Msg(MsgId::Ok)), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton(QString::fromStdString(Msg(MsgId::Cancel)), this);
    BitBtn2->setObjectName("BitBtn2");
    // Enter signs in only from the password edit.
    for (QPushButton* button : {BitBtn1, BitBtn2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(CheckBox1, 2, 1);
    LayOutDialog(this, {BitBtn1, BitBtn2}, grid);

    // activated and clicked fire only on user action, so FillControls can set the index and the
    // check mark without calling back into the session.
    ConnectGuarded(ComboBox1, &QComboBox::activated, this, &TForm7::ComboBox1Click);
    ConnectGuarded(CheckBox1, &QCheckBox::clicked, this, &TForm7::CheckBox1Click);
    ConnectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    ConnectGuarded(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    ConnectGuarded(Edit2, &QLineEdit::returnPressed, this, [this] { BitBtn1Click(); });
}

void TForm7::LoadSession()
{
    session_.load();
    TellUnreadFile(session_.unreadFile(), kUnreadUserFileTexts);
}

// Without controls only the session is reloaded; the build callback fills them later from what it
// then holds.
void TForm7::FormCreate()
{
    LoadSession();
    if (ContentBuilt())
        FillControls();
}

void TForm7::FillControls()
{
    // Rows follow userNames() from an empty list, so a row number is the index chooseUser gets,
    // and a second fill adds no duplicates.
    ComboBox1->clear();
    for (const std::string& name : session_.userNames())
        ComboBox1->addItem(FromTableText(name));
    ComboBox1->setCurrentIndex(session_.currentIndex());
    CheckBox1->setChecked(session_.autoSignIn());
}

void TForm7::ComboBox1Click(int index) { session_.chooseUser(index); }

void TForm7::CheckBox1Click(bool checked) { session_.setAutoSignIn(checked); }

std::optional<std::string> TForm7::SelectedEntry() const
{
    // Editing the text leaves the current index on the last item: with "Op" chosen and "Opx" typed
    // the index still names "Op", so the texts are compared too.
    const int index = ComboBox1->currentIndex();
    if (index < 0 || ComboBox1->currentText() != ComboBox1->itemText(index))
        return std::nullopt;
    return ToTableText(ComboBox1->itemText(index));  // items come from the table
}

void TForm7::BitBtn1Click()
{
    // Either argument may be nullopt, for typed text in the list or a password the table cannot
    // hold.
    if (session_.trySignIn(SelectedEntry(), ToTableText(Edit2->text()))) {
        // The sign-in stands; only the table's write is told.
        TellSaveNotDone(session_.signInSave(), session_.filePath(), MsgId::FmtFileNotWritten, this);
        accept();
        return;
    }
    ShowMessageBox({.text = CatalogText(MsgId::UserNamePasswordError), .icon = QMessageBox::Critical,
                    .buttons = QMessageBox::Ok},
                   this);
    // The form stays open for another try, with the chosen user kept.
    Edit2->clear();
}

void TForm7::BitBtn2Click() { reject(); }

void TForm7::reject()
{
    // Qt sends Escape and the close button here as well, so the session hears of every cancel
    // before the dialog finishes.
    session_.cancel();
    QDialog::reject();
}

void TForm7::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Edit2->setFocus();
}

bool TForm7::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit2) {
        if (event->type() == QEvent::FocusIn)
            SetEditColour(Edit2, kEditWaitingColour);
        else if (event->type() == QEvent::FocusOut)
            SetEditColour(Edit2, kEditInUseColour);
    }
    // The filter only watches the focus to recolour the edit; the event still reaches it.
    return QDialog::eventFilter(watched, event);
}

}  // namespace vek
