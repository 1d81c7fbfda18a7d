/*
 * Drives the sign-in form TForm7 through its controls against the user table in a temporary
 * folder. The typical path is to write a table, open the form, set name and password, click OK,
 * and then compare SignedIn, the session and the table read back from disk. A choice made in the
 * form reaches the disk with a successful sign-in, so some tests look at the folder or the table
 * before it as well. Two tests leave this path: one signs in during construction through the
 * table's flag, the other makes the form before its controls exist.
 */
#include "ShellForms.h"
#include "UserLevelNames.h"

#include "platform/Colors.h"
#include "platform/DialogGate.h"
#include "shell/users/TForm7.h"
#include "support/qt/DialogScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

class SignInForm : public ::testing::Test {
protected:
    // Shows the form without running it modally, so the test keeps control and can look at it
    // between two attempts.
    std::unique_ptr<TForm7> open()
    {
        auto form = std::make_unique<TForm7>(dir.path());
        form->show();
        return form;
    }
    // Types the password and presses OK.
    static void signIn(TForm7& form, const QString& password)
    {
        // The name box is left as it is, so the attempt is for the user the test, or the table's
        // current index, has chosen.
        form.Edit2->setText(password);
        form.BitBtn1->click();
    }
    QStringList entries(const TForm7& form) const
    {
        QStringList names;
        for (int i = 0; i < form.ComboBox1->count(); ++i)
            names << form.ComboBox1->itemText(i);
        return names;
    }

    QTemporaryDir dir;
    DialogScript dialogs;
};

}  // namespace

TEST_F(SignInForm, WithoutATableTheDefaultUserSignsInAndIsWritten)
{
    auto form = open();
    EXPECT_EQ(form->windowTitle(), "User Sign In");
    EXPECT_EQ(entries(*form), QStringList{"admin"});
    EXPECT_EQ(form->ComboBox1->currentIndex(), 0);
    EXPECT_FALSE(form->SignedIn());
    EXPECT_TRUE(FilesIn(dir.path()).isEmpty());  // the default is not written before a sign-in

    signIn(*form, "wrong");
    // A failed attempt opens one message box, empties the password and leaves the form open with
    // nothing written.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"UserName/PassWord Error"});
    EXPECT_TRUE(form->Edit2->text().isEmpty());
    EXPECT_TRUE(form->isVisible());  // another try
    EXPECT_FALSE(form->SignedIn());
    EXPECT_TRUE(FilesIn(dir.path()).isEmpty());

    signIn(*form, "qbold");
    EXPECT_TRUE(form->SignedIn());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The first successful sign-in turns the built-in default user into a table on disk with one
    // entry.
    const UserTable t = ReadUsers(dir.path());
    EXPECT_EQ(t.count, 1);
    EXPECT_EQ(t.currentIndex, 0);
    EXPECT_EQ(t.levels[0], 1);
    EXPECT_EQ(t.names[0].text(), "admin");
}

TEST_F(SignInForm, NameAndPasswordCompareExactly)
{
    WriteUsers(dir.path(), {{"admin", "qbold", A}, {"Op", "Secret", O}}, 1);
    struct Case {
        const char* name;      // typed into the name box; nullptr keeps the chosen entry
        const char* password;
        bool signsIn;
    };
    const Case cases[] = {
        {nullptr, "Secret", true},
        {nullptr, "secret", false},
        {nullptr, "Secret ", false},
        {"op", "Secret", false},     // typed text that is not the entry
        {"admin", "Secret", false},  // another user's name typed over the chosen one
    };
    for (const Case& c : cases) {
        // Each case starts with a new form, because a typed name or a finished sign-in would carry
        // over to the next one.
        auto form = open();
        ASSERT_EQ(form->ComboBox1->currentText(), "Op");
        // setEditText changes the text but not the current index, which still points at "Op". A
        // form that went by the index alone would accept the last two cases.
        if (c.name)
            form->ComboBox1->setEditText(c.name);
        signIn(*form, c.password);
        EXPECT_EQ(form->SignedIn(), c.signsIn) << (c.name ? c.name : "Op") << " / " << c.password;
    }
}

TEST_F(SignInForm, TypedNamesCompleteOnlyWithTheSameCase)
{
    // The current user is "admin", so signing in as "Op" depends on the typed name being matched
    // to its entry.
    WriteUsers(dir.path(), {{"admin", "qbold", A}, {"Op", "Secret", O}}, 0);
    struct Case {
        const char* typed;  // keys typed into the empty name box, then Enter
        bool signsIn;       // as "Op" with "Secret"
    };
    const Case cases[] = {{"op", false}, {"o", false}, {"Op", true}};
    for (const Case& c : cases) {
        auto form = open();
        QLineEdit* nameEdit = form->ComboBox1->lineEdit();
        ASSERT_NE(nameEdit, nullptr);
        nameEdit->setFocus();
        // The box opens with "admin" in it; without clearing it first, the keys would be added to
        // that name.
        nameEdit->selectAll();
        QTest::keyClick(nameEdit, Qt::Key_Backspace);
        QTest::keyClicks(nameEdit, c.typed);
        // Enter makes an editable QComboBox take the typed text. Its default completer ignores
        // case, which could turn "op" into "Op" and let the wrong spelling sign in.
        QTest::keyClick(nameEdit, Qt::Key_Return);
        signIn(*form, "Secret");
        EXPECT_EQ(form->SignedIn(), c.signsIn) << c.typed;
        EXPECT_EQ(form->ComboBox1->currentText() == "Op", c.signsIn) << c.typed;
    }
}

TEST_F(SignInForm, ChosenUserAndAutoRegisterReachTheFileWithTheSignIn)
{
    WriteUsers(dir.path(), {{"admin", "qbold", A}, {"op", "op1", O}}, 0);
    auto form = open();
    EXPECT_EQ(entries(*form), (QStringList{"admin", "op"}));
    form->ComboBox1->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // test emits it to act as one.
    emit form->ComboBox1->activated(1);
    form->CheckBox1->click();
    EXPECT_EQ(ReadUsers(dir.path()).autoSignIn, 0);  // not before the sign-in

    signIn(*form, "op1");
    ASSERT_TRUE(form->SignedIn());
    EXPECT_EQ(form->Session().currentName(), "op");
    EXPECT_STREQ(form->Session().levelText(), "Operator");
    const UserTable t = ReadUsers(dir.path());
    EXPECT_EQ(t.currentIndex, 1);
    EXPECT_EQ(t.autoSignIn, 1);
}

TEST_F(SignInForm, CancelSignsNobodyInAndWritesNothing)
{
    auto form = open();
    // The password is the one that would sign in, so the outcome depends on the button alone.
    form->Edit2->setText("qbold");
    form->BitBtn2->click();
    EXPECT_FALSE(form->SignedIn());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_TRUE(FilesIn(dir.path()).isEmpty());
}

TEST_F(SignInForm, AutoSignInFlagSignsInAtCreation)
{
    WriteUsers(dir.path(), {{"admin", "qbold", A}}, 0, true);
    // The form is never shown: the constructor itself reads the flag and signs the current user
    // in.
    EXPECT_TRUE(TForm7(dir.path()).SignedIn());
    // No users at all: the default user is signed in.
    WriteUsers(dir.path(), {}, 0, true);
    const TForm7 form(dir.path());
    EXPECT_TRUE(form.SignedIn());
    EXPECT_EQ(form.Session().currentName(), "admin");
}

// The program makes the form at start-up: the table is read then, the
// controls only if the form is shown.
TEST_F(SignInForm, MadeAtStartUpItReadsTheTableAndBuildsWhenShown)
{
    WriteUsers(dir.path(), {{"admin", "qbold", A}, {"op", "op1", O}}, 1);
    std::unique_ptr<TForm7> form;
    {
        // The guard covers just the construction; it is gone before the form is shown, so the
        // controls can be built then.
        const DeferContent startUp;
        form = std::make_unique<TForm7>(dir.path());
    }
    // Runs whatever the construction may have posted, to prove that no pending event builds the
    // controls later.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->ContentBuilt());
    // The control pointers stay null until the content is built, so code that runs before the
    // first show must not use them.
    EXPECT_EQ(form->ComboBox1, nullptr);
    EXPECT_EQ(form->Session().currentName(), "op");

    form->FormCreate();  // a reload before the first show
    EXPECT_FALSE(form->ContentBuilt());

    QString shownName;
    // The answer has to be in place before RunModal, which does not return until the dialog ends.
    // The callback runs while the form is shown, when ComboBox1 exists.
    dialogs.answerModal([&](QDialog&) {
        shownName = form->ComboBox1->currentText();
        signIn(*form, "op1");
        return form->result();
    });
    RunModal(*form);
    EXPECT_EQ(shownName, "op");
    EXPECT_EQ(entries(*form), (QStringList{"admin", "op"}));
    EXPECT_TRUE(form->SignedIn());
}

TEST_F(SignInForm, PasswordEditIsSkyBlueWhileItHasTheFocus)
{
    auto form = open();
    QFocusEvent in(QEvent::FocusIn);
    // The focus events are sent straight to the edit, so the test does not depend on the window
    // system giving the form the focus.
    QCoreApplication::sendEvent(form->Edit2, &in);
    EXPECT_EQ(form->Edit2->palette().color(QPalette::Base), BgrColor(0xF0CAA6));
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(form->Edit2, &out);
    EXPECT_EQ(form->Edit2->palette().color(QPalette::Base), QColor(Qt::white));
}
