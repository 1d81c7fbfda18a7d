/*
 * Drives the "User Setting" dialog through its own widgets on a user table written to a temporary
 * folder. A test signs in one row with open(), unlocks the fields with authorise(), then selects
 * and types before it clicks a button. BitBtn3, BitBtn4 and BitBtn5 add, change and remove an
 * entry in the open dialog, BitBtn1 confirms and writes the file, BitBtn2 cancels. Results are
 * read from the widgets, the collected messages, the status panel signals and the file. Two tests
 * go on to the sign-in form.
 */
#include "ShellForms.h"
#include "UserLevelNames.h"

#include "shell/users/TAboutBox12.h"
#include "shell/users/TForm7.h"
#include "support/qt/DialogScript.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

// "admin" (Admin), "op" (Operator), "boss" (Admin), "eve" (Operator).
const std::vector<TestUser> kUsers = {
    {"admin", "qbold", A}, {"op", "op1", O}, {"boss", "boss2", A}, {"eve", "eve3", O}};

// The pointers are empty until open() has run, so a test calls it first; a second call starts over
// from a freshly written file.
class UserSettingDialog : public ::testing::Test {
protected:
    // Signs in user `current` and opens the dialog as "User Setting" does.
    void open(int current)
    {
        WriteUsers(dir.path(), kUsers, current);
        session = std::make_unique<SignInSession>(dir.path());
        session->load();
        dialog = std::make_unique<TAboutBox12>(*session);
        // A spy records what is emitted after it is attached. Placed before the two filling calls,
        // it would also catch panel texts sent while the dialog opens, so exact lists prove there
        // are none.
        panels = std::make_unique<QSignalSpy>(dialog.get(), &TAboutBox12::StatusPanelText);
        dialog->ClearInputs();
        dialog->FillFromTable();
        dialog->show();
    }
    // Types the password and ticks "Edit Information".
    void authorise(const QString& password)
    {
        // The password goes in first because the click is what has it checked. click() also
        // toggles, so the helper expects an unticked box; a ticked one would be unticked.
        dialog->Edit2->setText(password);
        dialog->CheckBox1->click();
    }
    void choose(int index)
    {
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is sent by hand. This also lets a test choose the row that is
        // already current, as choose(2) does after open(2).
        dialog->ComboBox1->setCurrentIndex(index);
        emit dialog->ComboBox1->activated(index);
    }
    void typeEntry(const QString& name, const QString& password, const QString& repeat)
    {
        dialog->Edit1->setText(name);
        dialog->Edit3->setText(password);
        dialog->Edit4->setText(repeat);
    }
    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < dialog->ComboBox1->count(); ++i)
            out << dialog->ComboBox1->itemText(i);
        return out;
    }
    QStringList onDiskNames() const
    {
        const UserTable t = ReadUsers(dir.path());
        QStringList out;
        for (int i = 0; i < t.count; ++i)
            out << QString::fromStdString(t.names[static_cast<std::size_t>(i)].text());
        return out;
    }
    QStringList panelTexts() const
    {
        QStringList out;
        for (const QList<QVariant>& call : *panels)
            out << QString("%1:%2").arg(call[0].toInt()).arg(call[1].toString());
        return out;
    }

    // Members are destroyed in reverse order: the spy and the dialog go before the session the
    // dialog was built on, and the folder goes last. Keep the session declared above the dialog.
    QTemporaryDir dir;
    DialogScript dialogs;
    std::unique_ptr<SignInSession> session;
    std::unique_ptr<TAboutBox12> dialog;
    std::unique_ptr<QSignalSpy> panels;
};

}  // namespace

TEST_F(UserSettingDialog, OpensLockedWithTheSignedInUser)
{
    open(2);
    EXPECT_EQ(dialog->windowTitle(), "User Setting");
    EXPECT_EQ(dialog->Edit5->text(), "boss");
    EXPECT_TRUE(dialog->Edit5->isReadOnly());
    EXPECT_EQ(names(), (QStringList{"admin", "op", "boss", "eve"}));
    EXPECT_EQ(dialog->ComboBox1->currentIndex(), 2);
    EXPECT_EQ(dialog->ComboBox3->currentText(), "Admin");
    for (QWidget* w : std::initializer_list<QWidget*>{dialog->ComboBox1, dialog->ComboBox3, dialog->Edit1,
                                                      dialog->Edit3, dialog->Edit4, dialog->BitBtn3,
                                                      dialog->BitBtn4, dialog->BitBtn5})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(dialog->CheckBox1->isChecked());
}

TEST_F(UserSettingDialog, WrongPasswordKeepsTheGroupLocked)
{
    open(1);
    authorise("nope");
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"UserName/PassWord Error"});
    EXPECT_FALSE(dialog->CheckBox1->isChecked());
    EXPECT_FALSE(dialog->Edit1->isEnabled());
    EXPECT_FALSE(dialog->BitBtn4->isEnabled());
}

TEST_F(UserSettingDialog, RightsFollowTheLevelOfTheSignedInUser)
{
    struct Case {
        int current;
        const char* password;
        bool admin;
        bool levelAndRemove;  // user 0 signed in: its level and removal stay locked
    };
    // Rows 0 and 2 are both Admin and may choose users and add, yet row 0 has its own level and
    // removal locked. An Operator gets the entry fields and BitBtn4.
    const Case cases[] = {{1, "op1", false, false}, {2, "boss2", true, true}, {0, "qbold", true, false}};
    for (const Case& c : cases) {
        open(c.current);
        authorise(c.password);
        ASSERT_TRUE(dialog->CheckBox1->isChecked()) << c.current;
        EXPECT_EQ(dialog->Edit1->text().toStdString(), kUsers[static_cast<std::size_t>(c.current)].name);
        EXPECT_EQ(dialog->Edit3->text(), c.password);
        EXPECT_TRUE(dialog->Edit1->isEnabled());
        EXPECT_TRUE(dialog->BitBtn4->isEnabled());
        EXPECT_EQ(dialog->ComboBox1->isEnabled(), c.admin) << c.current;
        EXPECT_EQ(dialog->BitBtn3->isEnabled(), c.admin) << c.current;
        EXPECT_EQ(dialog->ComboBox3->isEnabled(), c.levelAndRemove) << c.current;
        EXPECT_EQ(dialog->BitBtn5->isEnabled(), c.levelAndRemove) << c.current;
    }
}

TEST_F(UserSettingDialog, OperatorChangesOnlyTheOwnEntry)
{
    open(1);
    authorise("op1");
    typeEntry("opal", "new1", "new1");
    // A disabled combo box can still be changed from code, so this reaches past the locked widget
    // and tests the change itself. Index 1 is Admin.
    dialog->ComboBox3->setCurrentIndex(1);  // no promotion by an Operator
    dialog->BitBtn4->click();
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    // The change shows in the open dialog at once: the signed-in name follows, and Edit2 takes
    // over the new password, so the confirming click below is made with the password that is now
    // valid.
    EXPECT_EQ(dialog->Edit5->text(), "opal");
    EXPECT_EQ(dialog->Edit2->text(), "new1");
    dialog->BitBtn1->click();

    const UserTable t = ReadUsers(dir.path());
    EXPECT_EQ(onDiskNames(), (QStringList{"admin", "opal", "boss", "eve"}));
    EXPECT_EQ(t.passwords[1].text(), "new1");
    EXPECT_EQ(t.level(1), O);
    EXPECT_EQ(t.passwords[3].text(), "eve3");
    EXPECT_EQ(panelTexts(), (QStringList{"0: User Name  opal", "1:User's Authority  Operator",
                                         "2:Auto Register  No"}));
}

TEST_F(UserSettingDialog, UserZeroStaysAdmin)
{
    open(2);
    authorise("boss2");
    choose(0);
    EXPECT_EQ(dialog->ComboBox3->currentText(), "Admin");
    EXPECT_FALSE(dialog->ComboBox3->isEnabled());
    EXPECT_FALSE(dialog->BitBtn5->isEnabled());
    dialog->ComboBox3->setCurrentIndex(0);
    typeEntry("root", "r00t", "r00t");
    dialog->BitBtn4->click();
    dialog->BitBtn1->click();
    const UserTable t = ReadUsers(dir.path());
    EXPECT_EQ(t.names[0].text(), "root");
    EXPECT_EQ(t.level(0), A);
}

TEST_F(UserSettingDialog, AdminAddsAndChangesLevelsWithTheInputChecks)
{
    open(2);
    authorise("boss2");
    // The second row has two equal but empty passwords, so it shows that completeness is tested
    // before the comparison; the third passes the first check and fails on "a" against "b".
    const struct {
        const char* name;
        const char* password;
        const char* repeat;
        const char* message;
    } refused[] = {
        {"", "x", "x", "Please Input Complete Parameters"},
        {"new", "", "", "Please Input Complete Parameters"},
        {"new", "a", "b", "Input Password Mismatch"},
    };
    for (const auto& c : refused) {
        typeEntry(c.name, c.password, c.repeat);
        dialog->BitBtn3->click();
    }
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"Please Input Complete Parameters",
                                                   "Please Input Complete Parameters",
                                                   "Input Password Mismatch"}));
    EXPECT_EQ(names().size(), 4);

    typeEntry("new", "pw", "pw");
    dialog->ComboBox3->setCurrentIndex(1);
    dialog->BitBtn3->click();
    EXPECT_EQ(names().last(), "new");
    EXPECT_EQ(dialog->ComboBox1->currentIndex(), 4);

    choose(3);  // eve becomes Admin
    EXPECT_TRUE(dialog->ComboBox3->isEnabled());
    dialog->ComboBox3->setCurrentIndex(1);
    // Nothing is typed here: choosing row 3 has already filled the name and both password fields
    // from that entry, so the click changes just the level. Without that filling, texts left from
    // another row would overwrite eve.
    dialog->BitBtn4->click();
    dialog->BitBtn1->click();

    const UserTable t = ReadUsers(dir.path());
    EXPECT_EQ(onDiskNames(), (QStringList{"admin", "op", "boss", "eve", "new"}));
    EXPECT_EQ(t.level(3), A);
    EXPECT_EQ(t.level(4), A);
    EXPECT_EQ(t.passwords[4].text(), "pw");
}

TEST_F(UserSettingDialog, RemovalBeforeTheSignedInUserKeepsItCurrent)
{
    open(2);
    authorise("boss2");
    choose(2);
    dialog->BitBtn5->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"The User ID Is In Use"});

    choose(1);
    // Removing row 1 moves "boss" from row 2 to row 1. The stored current index must drop from 2
    // to 1 with it, or the file would name "eve" as the signed-in user.
    dialog->BitBtn5->click();
    EXPECT_EQ(names(), (QStringList{"admin", "boss", "eve"}));
    EXPECT_TRUE(dialog->Edit1->text().isEmpty());
    dialog->BitBtn1->click();

    const UserTable t = ReadUsers(dir.path());
    EXPECT_EQ(onDiskNames(), (QStringList{"admin", "boss", "eve"}));
    EXPECT_EQ(t.currentIndex, 1);
    EXPECT_EQ(t.names[t.currentIndex].text(), "boss");
}

TEST_F(UserSettingDialog, CancelWritesNothingButAnEditedPasswordStaysInUse)
{
    open(1);
    authorise("op1");
    typeEntry("op", "changed", "changed");
    dialog->BitBtn4->click();
    dialog->BitBtn2->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(ReadUsers(dir.path()).passwords[1].text(), "op1");
    EXPECT_TRUE(panels->isEmpty());

    // The next opening authorises with the new password only.
    dialog->ClearInputs();
    // Both calls are what open() makes before showing; repeated on the same dialog they stand for
    // a second opening. The session is not loaded again, which is why it still knows "changed"
    // while the file has "op1".
    dialog->FillFromTable();
    authorise("op1");
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"UserName/PassWord Error"});
    authorise("changed");
    EXPECT_TRUE(dialog->CheckBox1->isChecked());
}

TEST_F(UserSettingDialog, AutoRegisterNeedsThePasswordOnlyToTurnOn)
{
    open(1);
    dialog->CheckBox2->click();  // no password yet
    EXPECT_FALSE(dialog->CheckBox2->isChecked());
    EXPECT_FALSE(session->autoSignIn());

    dialog->Edit2->setText("op1");
    dialog->CheckBox2->click();
    EXPECT_TRUE(session->autoSignIn());
    dialog->BitBtn1->click();  // without "Edit Information": only the flag's panel
    EXPECT_EQ(ReadUsers(dir.path()).autoSignIn, 1);
    EXPECT_EQ(panelTexts(), QStringList{"2:Auto Register  Yes"});

    open(1);
    session->setAutoSignIn(true);
    // The flag was set on the session directly, so the box has to be refreshed first. Left
    // unticked, it would be turned on by the click instead of off.
    dialog->FillFromTable();
    dialog->CheckBox2->click();  // turning off needs nothing
    EXPECT_FALSE(session->autoSignIn());
}

// U+00E9 is one byte in Latin-1 and two in UTF-8. Stored as UTF-8, the sixteen characters would
// need 32 bytes, more than an entry holds, and the comparison at the next sign-in would fail.
TEST_F(UserSettingDialog, AFullLengthAccentedPasswordStillSignsInNextTime)
{
    // Sixteen characters fill sixteen bytes of the entry, so nothing is cut.
    const QString password(16, QChar(0xE9));
    open(1);
    authorise("op1");
    typeEntry("op", password, password);
    dialog->BitBtn4->click();
    dialog->BitBtn1->click();

    TForm7 next(dir.path());
    next.ComboBox1->setCurrentIndex(1);
    emit next.ComboBox1->activated(1);
    next.Edit2->setText(password);
    next.BitBtn1->click();
    EXPECT_TRUE(next.SignedIn());
}

TEST_F(UserSettingDialog, ATextTheTableCannotHoldIsRefusedNotReplaced)
{
    const QString chineseName = QString::fromUtf8("管理员");
    const QString chinesePassword = QString::fromUtf8("密码保护");
    open(2);
    authorise("boss2");
    const struct {
        QString name, password, repeat;
        int editedRow;  // -1: Add
    } refused[] = {
        {chineseName, chinesePassword, chinesePassword, -1},
        {"new", chinesePassword, chinesePassword, -1},
        {chineseName, "boss2", "boss2", 2},
        {"boss", chinesePassword, chinesePassword, 2},
    };
    for (const auto& c : refused) {
        // Choosing fills the fields from the entry, so it has to come before typeEntry() or it
        // would replace the texts under test.
        if (c.editedRow >= 0)
            choose(c.editedRow);
        typeEntry(c.name, c.password, c.repeat);
        (c.editedRow < 0 ? dialog->BitBtn3 : dialog->BitBtn4)->click();
    }
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList(4, "Names And Passwords Take Only Latin-1 Characters"));
    EXPECT_EQ(names(), (QStringList{"admin", "op", "boss", "eve"}));

    // The authorisation password is not turned into "?" either.
    dialog->Edit2->setText(chinesePassword);
    dialog->BitBtn1->click();
    const UserTable t = ReadUsers(dir.path());
    EXPECT_EQ(onDiskNames(), (QStringList{"admin", "op", "boss", "eve"}));
    EXPECT_EQ(t.passwords[2].text(), "boss2");
}

TEST(SignInWithOldTable, QuestionMarksStoredEarlierMatchNoOtherCharacters)
{
    // A table written before such texts were refused: "???" / "????".
    QTemporaryDir dir;
    DialogScript dialogs;
    WriteUsers(dir.path(), {{"admin", "qbold", A}, {"???", "????", O}}, 1);
    TForm7 form(dir.path());
    ASSERT_EQ(form.ComboBox1->currentIndex(), 1);
    form.Edit2->setText(QString::fromUtf8("密码保护"));
    form.BitBtn1->click();
    EXPECT_FALSE(form.SignedIn());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"UserName/PassWord Error"});
    form.Edit2->setText("????");  // the file loads as it always did
    form.BitBtn1->click();
    EXPECT_TRUE(form.SignedIn());
}

TEST_F(UserSettingDialog, NamesAndPasswordsCannotBeCopiedOut)
{
    open(2);
    authorise("boss2");
    QApplication::clipboard()->setText("before");
    for (QLineEdit* edit : {dialog->Edit1, dialog->Edit2, dialog->Edit3, dialog->Edit4}) {
        edit->setFocus();
        // With nothing selected a copy would do nothing anyway and the test would pass for the
        // wrong reason. Cut is tried too, and the text must survive it.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
        EXPECT_FALSE(edit->text().isEmpty()) << edit->objectName().toStdString();
        EXPECT_EQ(QApplication::clipboard()->text(), "before") << edit->objectName().toStdString();
    }
}
