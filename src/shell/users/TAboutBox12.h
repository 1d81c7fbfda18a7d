#pragma once
// "User Setting": the signed-in user authorises with the password, then edits
// the own entry (Operator) or every user (Admin), and turns auto sign-in on or
// off. The dialog shows and edits the working copy of UserSettingsEditor;
// Confirm writes the user table, the cancel button writes nothing.
#include "shell/users/UserSettingsEditor.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vek {

class TAboutBox12 : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox12(SignInSession& session, QWidget* parent = nullptr);

    QLineEdit* Edit5;  // the signed-in user's name, read-only
    QLineEdit* Edit2;  // the signed-in user's password, authorises the changes
    QCheckBox* CheckBox2;  // "Auto Register "
    QGroupBox* GroupBox1;
    QCheckBox* CheckBox1;  // "Edit Information"
    QComboBox* ComboBox1;  // user names
    QComboBox* ComboBox3;  // "Operator", "Admin"
    QLineEdit* Edit1;      // new user name
    QLineEdit* Edit3;      // new password
    QLineEdit* Edit4;      // its repetition
    QPushButton* BitBtn3;  // "Add"
    QPushButton* BitBtn4;  // "Edit"
    QPushButton* BitBtn5;  // "Cancel": removes the selected user
    QPushButton* BitBtn1;  // "Confirm"
    QPushButton* BitBtn2;  // closes without writing

    // Empties the inputs and locks the editing group.
    void ClearInputs();
    // Shows the user table and the signed-in user; run after ClearInputs
    // before every showing.
    void FillFromTable();

    void CheckBox1Click(bool checked);
    void ComboBox1Click(int index);
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void CheckBox2Click(bool checked);
    void BitBtn1Click();

    const UserSettingsEditor& Editor() const { return editor_; }

signals:
    // Confirm's texts for the main window's status bar panels.
    void StatusPanelText(int panel, const QString& text);

private:
    void SetEditing(QWidget* widget, bool enabled);
    void ShowEditError(UserEditError error);
    UserLevel ChosenLevel() const;
    std::optional<std::string> Password() const;
    // The new name and the two passwords, or nullopt (reported) when one holds
    // a character the user table cannot store.
    struct NewEntry {
        std::string name;
        std::string password;
        std::string repeat;
    };
    std::optional<NewEntry> TypedEntry();

    SignInSession& session_;
    UserSettingsEditor editor_;
};

}  // namespace vek
