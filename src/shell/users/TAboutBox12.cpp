/*
 * Builds the user-setting dialog and carries its input to a UserSettingsEditor, which decides what
 * the operator may do. ClearInputs empties and locks the controls, and FillFromTable then loads
 * the users. Ticking CheckBox1 with an accepted password in Edit2 unlocks the group, whose buttons
 * add, edit or remove a user in the editor first and change the list only on success. Rows of
 * ComboBox1 and entries of editor_.users() share one index, so both must change together. Confirm
 * hands over to the editor, updates the status panels and closes the dialog.
 */
#include "shell/users/TAboutBox12.h"

#include "core/MessageCatalog.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "shell/app/UnreadFileNotice.h"
#include "shell/mainwindow/DialogLayout.h"
#include "shell/users/UserDialogHelpers.h"
#include "widgets/EditHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace vek {

namespace {

constexpr int kInputLimit = static_cast<int>(UserSettingsEditor::kMaxInputChars);

QLineEdit* NewEdit(QWidget* parent, const char* name, bool password)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(kInputLimit);
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Enter confirms only from the repeated password.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// The editor works on the same session from which BitBtn1Click later reads the file path and the
// current level.
TAboutBox12::TAboutBox12(SignInSession& session, QWidget* parent)
    : QDialog(parent), session_(session), editor_(session)
{
    setObjectName("AboutBox12");
    setWindowTitle("User Setting");

    Edit5 = NewEdit(this, "Edit5", false);
    Edit5->setReadOnly(true);
    Edit2 = NewEdit(this, "Edit2", true);
    CheckBox2 = new QCheckBox("Auto Register ", this);
    CheckBox2->setObjectName("CheckBox2");

    GroupBox1 = new QGroupBox(this);
    CheckBox1 = new QCheckBox("Edit Information", GroupBox1);
    CheckBox1->setObjectName("CheckBox1");
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox3 = new QComboBox(GroupBox1);
    ComboBox3->setObjectName("ComboBox3");
    // The order matters: ChosenLevel and the places that show a user's level take row 1 as Admin
    // and row 0 as Operator.
    ComboBox3->addItems({"Operator", "Admin"});
    Edit1 = NewEdit(GroupBox1, "Edit1", false);
    Edit3 = NewEdit(GroupBox1, "Edit3", true);
    Edit4 = NewEdit(GroupBox1, "Edit4", true);
    BitBtn3 = NewButton(GroupBox1, "BitBtn3", "Add");
    BitBtn4 = NewButton(GroupBox1, "BitBtn4", "Edit");
    BitBtn5 = NewButton(GroupBox1, "BitBtn5", "Cancel");
    BitBtn1 = NewButton(this, "BitBtn1", "Confirm");
    BitBtn2 = NewButton(this, "BitBtn2", QString::fromStdString(Msg(MsgId::Cancel)));
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4})
        BlockCopyOut(edit);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel("User Name     ", this), 0, 0);
    top->addWidget(Edit5, 0, 1);
    top->addWidget(new QLabel("Pass Word     ", this), 1, 0);
    top->addWidget(Edit2, 1, 1);
    top->addWidget(CheckBox2, 2, 1);

    auto* group = new QGridLayout(GroupBox1);
    group->addWidget(CheckBox1, 0, 0, 1, 2);
    group->addWidget(new QLabel("Choose User    ", GroupBox1), 1, 0);
    group->addWidget(ComboBox1, 1, 1);
    group->addWidget(new QLabel("User Level     ", GroupBox1), 2, 0);
    group->addWidget(ComboBox3, 2, 1);
    group->addWidget(new QLabel("New UserName    ", GroupBox1), 3, 0);
    group->addWidget(Edit1, 3, 1);
    group->addWidget(new QLabel("New PassWord    ", GroupBox1), 4, 0);
    group->addWidget(Edit3, 4, 1);
    group->addWidget(new QLabel("New PassWord    ", GroupBox1), 5, 0);
    group->addWidget(Edit4, 5, 1);
    auto* groupButtons = new QHBoxLayout;
    groupButtons->addWidget(BitBtn3);
    groupButtons->addWidget(BitBtn4);
    groupButtons->addWidget(BitBtn5);
    group->addLayout(groupButtons, 6, 0, 1, 2);

    LayOutDialog(this, {BitBtn1, BitBtn2}, top, GroupBox1);

    // QCheckBox::clicked and QComboBox::activated come from the operator's actions, not from
    // setChecked or setCurrentIndex. The handlers can therefore set these controls without running
    // themselves again, but code that does so must also update whatever depends on them.
    ConnectGuarded(CheckBox1, &QCheckBox::clicked, this, &TAboutBox12::CheckBox1Click);
    ConnectGuarded(ComboBox1, &QComboBox::activated, this, &TAboutBox12::ComboBox1Click);
    ConnectGuarded(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    ConnectGuarded(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    ConnectGuarded(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    ConnectGuarded(CheckBox2, &QCheckBox::clicked, this, &TAboutBox12::CheckBox2Click);
    ConnectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    ConnectGuarded(Edit4, &QLineEdit::returnPressed, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    ClearInputs();
}

void TAboutBox12::SetEditing(QWidget* widget, bool enabled)
{
    widget->setEnabled(enabled);
    SetEditColour(widget, enabled ? kEditInUseColour : kEditWaitingColour);
}

// Goes further than unticking CheckBox1: the password in Edit2, the shown name and the user list
// are emptied as well.
void TAboutBox12::ClearInputs()
{
    for (QLineEdit* edit : {Edit1, Edit3, Edit4, Edit2, Edit5})
        edit->clear();
    ComboBox1->clear();
    for (QWidget* widget : {static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(ComboBox3),
                            static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit3),
                            static_cast<QWidget*>(Edit4)})
        SetEditing(widget, false);
    CheckBox1->setChecked(false);
    // setChecked above does not run CheckBox1Click, so the editor has to be told here that editing
    // is over.
    editor_.endEditing();
    for (QPushButton* button : {BitBtn3, BitBtn4, BitBtn5})
        button->setEnabled(false);
}

// Expects an empty ComboBox1, as ClearInputs leaves it: users are only appended, so filling twice
// would list them twice and break the match between rows and users.
void TAboutBox12::FillFromTable()
{
    editor_.reload();
    CheckBox2->setChecked(editor_.autoSignIn());
    for (const UserSettingsEditor::User& user : editor_.users())
        ComboBox1->addItem(FromTableText(user.name));
    SetEditTextWithin(Edit5, FromTableText(editor_.shownName()), kInputLimit);
    // The index is checked before users() is read with it; one outside the list shows the level as
    // Operator.
    const int current = editor_.currentIndex();
    ComboBox1->setCurrentIndex(current);
    const bool admin = current >= 0 && current < static_cast<int>(editor_.users().size()) &&
                       editor_.users()[static_cast<std::size_t>(current)].level == UserLevel::Admin;
    ComboBox3->setCurrentIndex(admin ? 1 : 0);
}

// Gives nullopt when the typed password has a character the table cannot hold. The callers pass
// that on to the editor rather than handle it themselves.
std::optional<std::string> TAboutBox12::Password() const { return ToTableText(Edit2->text()); }

// Shows its own message on failure, so a caller that gets nullopt simply returns. Whether the two
// passwords agree is not tested here; the repeat goes to the editor with the rest.
std::optional<TAboutBox12::NewEntry> TAboutBox12::TypedEntry()
{
    auto name = ToTableText(Edit1->text());
    auto password = ToTableText(Edit3->text());
    auto repeat = ToTableText(Edit4->text());
    if (!name || !password || !repeat) {
        // Never a substitute: "?" for each such character would let any such
        // characters sign in.
        ShowEditError(UserEditError::UnstorableText);
        return std::nullopt;
    }
    return NewEntry{std::move(*name), std::move(*password), std::move(*repeat)};
}

UserLevel TAboutBox12::ChosenLevel() const
{
    // Anything but row 1, including no selection at all, counts as the lower level.
    return ComboBox3->currentIndex() == 1 ? UserLevel::Admin : UserLevel::Operator;
}

void TAboutBox12::ShowEditError(UserEditError error)
{
    const QString text = QString::fromLatin1(UserEditMessage(error));
    if (error == UserEditError::NotAuthorised)
        ShowMessageBox({.text = text, .icon = QMessageBox::Critical, .buttons = QMessageBox::Ok}, this);
    else
        ShowMessage(text, this);
}

// Ticking has two ends: an accepted password unlocks the group and returns early, while a refused
// one unticks the box and runs on into the same locking steps as unticking by hand.
void TAboutBox12::CheckBox1Click(bool checked)
{
    if (checked) {
        const UserEditError error = editor_.beginEditing(Password());
        if (error == UserEditError::None) {
            for (QWidget* widget : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit3),
                                    static_cast<QWidget*>(Edit4)})
                SetEditing(widget, true);
            BitBtn4->setEnabled(true);
            // With no row selected the index is -1 and the three edits stay empty.
            const int index = ComboBox1->currentIndex();
            if (index >= 0 && index < static_cast<int>(editor_.users().size())) {
                const auto& user = editor_.users()[static_cast<std::size_t>(index)];
                SetEditTextWithin(Edit1, FromTableText(user.name), kInputLimit);
                // Both password edits start with the stored password, so changing just the name or
                // level sends a matching pair to the editor.
                SetEditTextWithin(Edit3, FromTableText(user.password), kInputLimit);
                SetEditTextWithin(Edit4, FromTableText(user.password), kInputLimit);
            }
            SetEditColour(ComboBox1, kEditInUseColour);
            SetEditColour(ComboBox3, kEditInUseColour);
            // BitBtn4 is open to whoever passed beginEditing; the user list, the level and the
            // other two buttons follow the rights for the selected row. That is why the two lists
            // get their colour and their enabled state separately here.
            const UserSettingsEditor::Rights rights = editor_.rights(index);
            ComboBox1->setEnabled(rights.chooseUser);
            BitBtn3->setEnabled(rights.add);
            ComboBox3->setEnabled(rights.changeLevel);
            BitBtn5->setEnabled(rights.remove);
            return;
        }
        ShowEditError(error);
        Edit2->setFocus();
        CheckBox1->setChecked(false);
    }
    // Runs after a refusal too. The list keeps its entries and selection, so a later tick fills
    // the edits again from the selected row.
    editor_.endEditing();
    for (QLineEdit* edit : {Edit1, Edit3, Edit4}) {
        edit->clear();
        SetEditing(edit, false);
    }
    for (QPushButton* button : {BitBtn3, BitBtn4, BitBtn5})
        button->setEnabled(false);
    SetEditing(ComboBox1, false);
    SetEditing(ComboBox3, false);
}

void TAboutBox12::ComboBox1Click(int index)
{
    const UserSettingsEditor::User user = editor_.select(index);
    SetEditTextWithin(Edit1, FromTableText(user.name), kInputLimit);
    SetEditTextWithin(Edit3, FromTableText(user.password), kInputLimit);
    SetEditTextWithin(Edit4, FromTableText(user.password), kInputLimit);
    ComboBox3->setCurrentIndex(user.level == UserLevel::Admin ? 1 : 0);
    // Rights are asked for again because they are looked up by row. Only the level and Cancel are
    // refreshed; choosing a user and Add keep the state set when editing began.
    const UserSettingsEditor::Rights rights = editor_.rights(index);
    ComboBox3->setEnabled(rights.changeLevel);
    BitBtn5->setEnabled(rights.remove);
}

void TAboutBox12::BitBtn3Click()
{
    const auto typed = TypedEntry();
    if (!typed)
        return;
    const UserEditError error = editor_.add(typed->name, typed->password, typed->repeat, ChosenLevel());
    if (error != UserEditError::None) {
        ShowEditError(error);
        return;
    }
    // The new user is the last one in the editor, so its row goes at the end too. Selecting it
    // does not run ComboBox1Click, and the typed texts stay in the edits.
    ComboBox1->addItem(FromTableText(editor_.users().back().name));
    ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
    ComboBox1->setFocus();
}

void TAboutBox12::BitBtn4Click()
{
    const auto typed = TypedEntry();
    if (!typed)
        return;
    const int index = ComboBox1->currentIndex();
    const UserEditError error = editor_.edit(index, typed->name, typed->password, typed->repeat, ChosenLevel());
    if (error != UserEditError::None) {
        ShowEditError(error);
        return;
    }
    // The index is used on users() only after edit() has accepted it.
    const auto& user = editor_.users()[static_cast<std::size_t>(index)];
    ComboBox1->setItemText(index, FromTableText(user.name));
    // When the current user's own entry changed, Edit2 takes the new password. Later checks read
    // it through Password(), and the old text would no longer match.
    if (index == editor_.currentIndex()) {
        SetEditTextWithin(Edit5, FromTableText(user.name), kInputLimit);
        Edit2->setText(FromTableText(user.password));
    }
}

void TAboutBox12::BitBtn5Click()
{
    const int index = ComboBox1->currentIndex();
    const UserEditError error = editor_.remove(index);
    if (error != UserEditError::None) {
        ShowEditError(error);
        return;
    }
    // Later rows move up by one, which keeps them in step with the editor's list. The edits are
    // emptied because they held the removed user's data.
    ComboBox1->removeItem(index);
    ComboBox1->setFocus();
    for (QLineEdit* edit : {Edit1, Edit3, Edit4})
        edit->clear();
}

void TAboutBox12::CheckBox2Click(bool checked)
{
    // The outcome is read back through autoSignIn() rather than assumed from the tick.
    editor_.setAutoSignIn(checked, Password());
    // Without the password the box does not turn auto sign-in on.
    if (checked && !editor_.autoSignIn())
        CheckBox2->setChecked(false);
}

void TAboutBox12::BitBtn1Click()
{
    // Taken before confirm() runs. It tells that editing was open with a valid password, not that
    // an entry really differs.
    const bool usersChanged = CheckBox1->isChecked() && editor_.isAuthorised(Password());
    // A table not written keeps the dialog open with the operator's edits.
    if (TellSaveNotDone(editor_.confirm(Password()), session_.filePath(), MsgId::FmtUserFileNotSaved, this))
        return;
    // Name and authority are sent only after authorised editing, whereas the auto sign-in text
    // goes out on every successful confirm.
    if (usersChanged) {
        emit StatusPanelText(0, " User Name  " + Edit5->text());
        emit StatusPanelText(1, session_.currentLevel() == UserLevel::Admin ? "User's Authority  Admin "
                                                                           : "User's Authority  Operator");
    }
    emit StatusPanelText(2, editor_.autoSignIn() ? "Auto Register  Yes" : "Auto Register  No");
    accept();
}

}  // namespace vek
