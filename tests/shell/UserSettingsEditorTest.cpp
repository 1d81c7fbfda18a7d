/*
 * Checks the rules for changing users without the dialog. start() writes a table, loads a session
 * from it and puts an editor on that session. beginEditing() with the current password unlocks
 * add(), edit() and remove(), which work on the editor's own list; confirm() with the current
 * password moves that list into the session and the file, and reload() drops it. The signed-in
 * user's password is the exception: an edit changes it in the session at once.
 */
#include "shell/users/UserSettingsEditor.h"

#include "ShellFiles.h"
#include "UserLevelNames.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

// Users "u0" (Admin), "u1" .. with passwords "p0", "p1" ..; levels given.
UserTable Table(const std::vector<UserLevel>& levels, int current)
{
    // Row i gets the name "u" + i and the password "p" + i, so after a removal a name still tells
    // which row it came from. The table has room for 50 users, and current must be below the
    // number of levels.
    UserTable t;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        t.names[i].assign("u" + std::to_string(i));
        t.passwords[i].assign("p" + std::to_string(i));
        t.levels[i] = static_cast<std::uint8_t>(levels[i]);
    }
    t.count = static_cast<std::uint8_t>(levels.size());
    t.currentIndex = static_cast<std::uint8_t>(current);
    return t;
}

class UserSettings : public ::testing::Test {
protected:
    // Signs in user `current` of a table with the given levels.
    void start(const std::vector<UserLevel>& levels, int current)
    {
        WriteAll(dir.filePath("Info1.bin"), UserTableToFile(Table(levels, current)));
        session = std::make_unique<SignInSession>(dir.path());
        session->load();
        editor = std::make_unique<UserSettingsEditor>(*session);
    }
    std::string password() const { return session->currentPassword(); }
    UserTable onDisk() const { return UserTableFromFile(ReadAll(dir.filePath("Info1.bin"))); }

    QTemporaryDir dir;
    std::unique_ptr<SignInSession> session;
    std::unique_ptr<UserSettingsEditor> editor;
};

}  // namespace

TEST_F(UserSettings, RightsFollowTheSignedInUsersLevel)
{
    using R = UserSettingsEditor::Rights;
    struct Case {
        const char* what;
        std::vector<UserLevel> levels;
        int current;
        int selected;
        R rights;
    };
    // Rights depend on the selected row as well as on the level. User 0 may change the level of
    // row 2 or remove it, but not do so to its own row, and the Admin in row 1 is held back on row
    // 0 in the same way.
    const Case cases[] = {
        {"operator", {A, O, O}, 1, 1, {true, false, false, false, false}},
        {"admin at 0 on itself", {A, A, O}, 0, 0, {true, true, true, false, false}},
        {"admin at 0 on another", {A, A, O}, 0, 2, {true, true, true, true, true}},
        {"admin at 1 on user 0", {A, A, O}, 1, 0, {true, true, true, false, false}},
        {"a level byte of 2 is an operator", {A, static_cast<UserLevel>(2)}, 1, 1,
         {true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.levels, c.current);
        const R none = editor->rights(c.selected);
        EXPECT_FALSE(none.editEntry || none.add || none.remove);  // before authorising
        EXPECT_EQ(editor->beginEditing("wrong"), UserEditError::NotAuthorised);
        ASSERT_EQ(editor->beginEditing(password()), UserEditError::None);
        const R r = editor->rights(c.selected);
        EXPECT_EQ(r.editEntry, c.rights.editEntry);
        EXPECT_EQ(r.chooseUser, c.rights.chooseUser);
        EXPECT_EQ(r.add, c.rights.add);
        EXPECT_EQ(r.changeLevel, c.rights.changeLevel);
        EXPECT_EQ(r.remove, c.rights.remove);
    }
}

TEST_F(UserSettings, OperatorEditsOnlyTheOwnNameAndPassword)
{
    start({A, O, O}, 1);
    ASSERT_EQ(editor->beginEditing("p1"), UserEditError::None);
    // The inputs are complete and the two passwords equal, so the refusals come from the missing
    // right and not from the input checks.
    EXPECT_EQ(editor->edit(2, "x", "y", "y", O), UserEditError::NotPermitted);
    EXPECT_EQ(editor->add("x", "y", "y", O), UserEditError::NotPermitted);
    EXPECT_EQ(editor->remove(2), UserEditError::NotPermitted);
    // Asking for Admin is no error here; the name and password are taken and the level is dropped.
    EXPECT_EQ(editor->edit(1, "me", "new", "new", A), UserEditError::None);
    EXPECT_EQ(editor->users()[1].level, O);  // the level list stays closed to an operator
    EXPECT_EQ(editor->users()[1].name, "me");
    // The edit replaced the current password, so confirming with "p1" would no longer commit the
    // list.
    EXPECT_EQ(editor->confirm("new"), SaveOutcome::Saved);
    EXPECT_EQ(onDisk().names[1].text(), "me");
    EXPECT_EQ(onDisk().level(1), O);
}

TEST_F(UserSettings, InputChecksComeInTheDialogsOrder)
{
    start({A, O}, 0);
    ASSERT_EQ(editor->beginEditing("p0"), UserEditError::None);
    EXPECT_EQ(editor->add("", "a", "a", O), UserEditError::Incomplete);
    // An empty repeat also differs from "a", yet the result is Incomplete: emptiness is tested
    // before the comparison.
    EXPECT_EQ(editor->add("n", "a", "", O), UserEditError::Incomplete);
    EXPECT_EQ(editor->add("n", "a", "b", O), UserEditError::PasswordMismatch);
    EXPECT_EQ(editor->edit(1, "n", "", "", O), UserEditError::Incomplete);
    EXPECT_STREQ(UserEditMessage(UserEditError::Incomplete), "Please Input Complete Parameters");
    EXPECT_STREQ(UserEditMessage(UserEditError::PasswordMismatch), "Input Password Mismatch");
    EXPECT_EQ(editor->users().size(), 2u);
}

TEST_F(UserSettings, UserZeroStaysAdmin)
{
    start({A, A}, 1);
    ASSERT_EQ(editor->beginEditing("p1"), UserEditError::None);
    // The edit succeeds for the name and password; the requested Operator level is ignored for row
    // 0.
    EXPECT_EQ(editor->edit(0, "root", "pw", "pw", O), UserEditError::None);
    EXPECT_EQ(editor->users()[0].level, A);
    EXPECT_EQ(editor->remove(0), UserEditError::NotPermitted);
    // A table that lost the level of user 0 gets it back when the user is chosen.
    start({O, A}, 1);
    ASSERT_EQ(editor->beginEditing("p1"), UserEditError::None);
    EXPECT_EQ(editor->select(0).level, A);
}

TEST_F(UserSettings, AddRefusesA51stUser)
{
    start({A}, 0);
    ASSERT_EQ(editor->beginEditing("p0"), UserEditError::None);
    // One user exists, so the loop adds 49, "n1" to "n49", and fills rows 1 to 49. The next add
    // would be the 51st user and is refused; the last valid row is 49.
    for (int i = 1; i < 50; ++i)
        ASSERT_EQ(editor->add("n" + std::to_string(i), "p", "p", O), UserEditError::None);
    EXPECT_EQ(editor->add("n50", "p", "p", O), UserEditError::TableFull);
    EXPECT_STRNE(UserEditMessage(UserEditError::TableFull), "");
    ASSERT_EQ(editor->confirm("p0"), SaveOutcome::Saved);
    EXPECT_EQ(onDisk().count, 50);
    EXPECT_EQ(onDisk().names[49].text(), "n49");
}

TEST_F(UserSettings, RemovingAUserBeforeTheSignedInUserKeepsItCurrent)
{
    start({A, O, A, O}, 2);
    ASSERT_EQ(editor->beginEditing("p2"), UserEditError::None);
    EXPECT_EQ(editor->remove(2), UserEditError::UserInUse);
    EXPECT_STREQ(UserEditMessage(UserEditError::UserInUse), "The User ID Is In Use");
    EXPECT_EQ(editor->remove(1), UserEditError::None);
    // Row 1 is gone and "u2" moved from row 2 to row 1, so the index follows it. Left at 2, it
    // would point at "u3".
    EXPECT_EQ(editor->currentIndex(), 1);
    EXPECT_EQ(editor->users()[1].name, "u2");
    ASSERT_EQ(editor->confirm("p2"), SaveOutcome::Saved);
    const UserTable t = onDisk();
    EXPECT_EQ(t.count, 3);
    EXPECT_EQ(t.currentIndex, 1);
    EXPECT_EQ(t.names[t.currentIndex].text(), "u2");
    EXPECT_EQ(session->currentIndex(), 1);
}

TEST_F(UserSettings, RemoveWithoutConfirmLeavesTheTableConsistent)
{
    // The index shift belongs to the removed entry: a later Confirm without
    // "Edit Information" must not point the table at another user.
    start({A, O, A}, 2);
    ASSERT_EQ(editor->beginEditing("p2"), UserEditError::None);
    ASSERT_EQ(editor->remove(1), UserEditError::None);
    editor->reload();  // the dialog was closed with its cancel button and opened again
    EXPECT_EQ(editor->users().size(), 3u);
    EXPECT_EQ(editor->currentIndex(), 2);
    // reload() ended the editing, so the session's own table is written. Had remove() already
    // shifted the session's index, the file would hold index 1 and point at "u1".
    EXPECT_EQ(editor->confirm("p2"), SaveOutcome::Saved);  // "Edit Information" not ticked
    EXPECT_EQ(onDisk().currentIndex, 2);
    EXPECT_EQ(onDisk().names[2].text(), "u2");
    EXPECT_TRUE(editor->isAuthorised("p2"));
}

TEST_F(UserSettings, CancelledEditKeepsTheNewPasswordInMemoryOnly)
{
    start({A, O}, 1);
    ASSERT_EQ(editor->beginEditing("p1"), UserEditError::None);
    ASSERT_EQ(editor->edit(1, "u1", "fresh", "fresh", O), UserEditError::None);
    EXPECT_EQ(session->currentPassword(), "fresh");
    // reload() starts from the session, not from the file, so the new password survives while the
    // file still has "p1".
    editor->reload();  // closed without Confirm, opened again
    EXPECT_FALSE(editor->isAuthorised("p1"));
    EXPECT_TRUE(editor->isAuthorised("fresh"));
    EXPECT_EQ(onDisk().passwords[1].text(), "p1");
}

TEST_F(UserSettings, AutoSignInNeedsAuthorisationOnlyToTurnOn)
{
    start({A}, 0);
    editor->setAutoSignIn(true, "wrong");
    EXPECT_FALSE(session->autoSignIn());
    editor->setAutoSignIn(true, "p0");
    EXPECT_TRUE(session->autoSignIn());
    editor->setAutoSignIn(false, "");
    EXPECT_FALSE(session->autoSignIn());
}

TEST_F(UserSettings, ConfirmCommitsOnlyWhenEditingAndAuthorised)
{
    start({A, O}, 0);
    ASSERT_EQ(editor->beginEditing("p0"), UserEditError::None);
    ASSERT_EQ(editor->add("new", "pw", "pw", A), UserEditError::None);
    EXPECT_EQ(editor->confirm("wrong"), SaveOutcome::Saved);  // written, but the users stay as they were
    EXPECT_EQ(onDisk().count, 2);
    // The confirm with the wrong password kept the editor's list, so the same addition can still
    // be committed with the right one.
    EXPECT_EQ(editor->confirm("p0"), SaveOutcome::Saved);
    EXPECT_EQ(onDisk().count, 3);
    EXPECT_EQ(onDisk().names[2].text(), "new");
    EXPECT_EQ(onDisk().level(2), A);
}

TEST_F(UserSettings, InputIsCutToTheEditBoxes)
{
    start({A}, 0);
    ASSERT_EQ(editor->beginEditing("p0"), UserEditError::None);
    const std::string longText(30, 'x');
    ASSERT_EQ(editor->add(longText, longText, longText, O), UserEditError::None);
    EXPECT_EQ(editor->users()[1].name.size(), 16u);
    ASSERT_EQ(editor->confirm("p0"), SaveOutcome::Saved);
    // Input of 30 characters is cut to 16, the length of the edit boxes, although the stored field
    // has room for 20.
    EXPECT_EQ(onDisk().names[1].length, 16);
}
