/*
 * Edits a working copy of the session's users and puts it into the session's table on confirm.
 * reload() fills the copy and ends editing; beginEditing() must then succeed before add, edit or
 * remove change anything. These check the rights again themselves, so rights() only tells what to
 * enable. Changes stay in the copy until confirm(), except that an edit of the signed-in user's
 * entry also updates the session's credentials at once. The signed-in user's own level is read
 * from the table, not from the copy.
 */
#include "shell/users/UserSettingsEditor.h"

namespace vek {

const char* UserEditMessage(UserEditError error)
{
    switch (error) {
    case UserEditError::None: return "";
    case UserEditError::NotAuthorised: return "UserName/PassWord Error";
    case UserEditError::Incomplete: return "Please Input Complete Parameters";
    case UserEditError::PasswordMismatch: return "Input Password Mismatch";
    case UserEditError::TableFull: return "The User Table Is Full";
    case UserEditError::NoUsers: return "Data Null";
    case UserEditError::UserInUse: return "The User ID Is In Use";
    case UserEditError::NotPermitted: return "Operation Not Permitted";
    case UserEditError::UnstorableText: return "Names And Passwords Take Only Latin-1 Characters";
    }
    // Reached only by a value outside the enumeration; with no default case the compiler can warn
    // of an enumerator left out above.
    return "";
}

namespace {

std::string Cut(const std::string& text)
{
    return text.substr(0, UserSettingsEditor::kMaxInputChars);
}

// A stored text longer than the input limit stays whole while it is not changed.
std::string CutUnlessKept(const std::string& text, const std::string& stored)
{
    // Table entries hold 20 characters, the inputs 16: an 18-character name handed back unchanged
    // keeps all 18, a changed one is cut to 16.
    return text == stored ? stored : Cut(text);
}

}  // namespace

UserSettingsEditor::UserSettingsEditor(SignInSession& session) : session_(session) { reload(); }

void UserSettingsEditor::reload()
{
    const UserTable& t = session_.table();
    users_.clear();
    // The count is a byte and could exceed the 50 entries of the arrays, hence the second bound.
    for (std::size_t i = 0; i < t.count && i < UserTable::kMaxUsers; ++i)
        users_.push_back({t.names[i].text(), t.passwords[i].text(), t.level(i)});
    currentIndex_ = t.currentIndex;
    shownName_ = session_.currentName();
    editing_ = false;
}

bool UserSettingsEditor::isAuthorised(const std::optional<std::string>& password) const
{
    // When the shown name is no longer the session's current one, no password authorises until
    // reload() brings them together. The test of password must precede its dereference.
    return shownName_ == session_.currentName() && password && *password == session_.currentPassword();
}

bool UserSettingsEditor::currentIsAdmin() const
{
    const UserTable& t = session_.table();
    // Uses the table's own index with the table's levels, as currentIndex_ may have moved after a
    // removal. The bound comes first because level() throws for an index of 50 or more.
    return t.currentIndex < UserTable::kMaxUsers && t.level(t.currentIndex) == UserLevel::Admin;
}

UserEditError UserSettingsEditor::beginEditing(const std::optional<std::string>& password)
{
    // A wrong password also ends editing that was already on.
    editing_ = isAuthorised(password);
    return editing_ ? UserEditError::None : UserEditError::NotAuthorised;
}

UserSettingsEditor::Rights UserSettingsEditor::rights(int selectedIndex) const
{
    Rights r;
    if (!editing_)
        return r;
    r.editEntry = true;
    if (currentIsAdmin()) {
        r.chooseUser = true;
        r.add = true;
        // For user 0 an Admin can still choose users and add, but neither change the level nor
        // remove.
        r.changeLevel = selectedIndex != 0;
        r.remove = selectedIndex != 0;
    }
    return r;
}

UserSettingsEditor::User UserSettingsEditor::select(int index)
{
    if (index < 0 || index >= static_cast<int>(users_.size()))
        return {};
    if (index == 0)
        users_[0].level = UserLevel::Admin;
    return users_[static_cast<std::size_t>(index)];
}

UserEditError UserSettingsEditor::checkInput(const std::string& name, const std::string& password,
                                             const std::string& repeat) const
{
    if (!editing_)
        return UserEditError::NotAuthorised;
    // Tested before the comparison, so a missing repetition reports Incomplete and not a mismatch.
    // The passwords are compared uncut, so a difference past character 16 counts too.
    if (name.empty() || password.empty() || repeat.empty())
        return UserEditError::Incomplete;
    if (password != repeat)
        return UserEditError::PasswordMismatch;
    return UserEditError::None;
}

UserEditError UserSettingsEditor::add(const std::string& name, const std::string& password,
                                      const std::string& repeat, UserLevel level)
{
    if (const UserEditError e = checkInput(name, password, repeat); e != UserEditError::None)
        return e;
    if (!currentIsAdmin())
        return UserEditError::NotPermitted;
    // confirm() copies the list into arrays of 50 entries and relies on this limit.
    if (users_.size() >= UserTable::kMaxUsers)
        return UserEditError::TableFull;
    users_.push_back({Cut(name), Cut(password), level});
    return UserEditError::None;
}

UserEditError UserSettingsEditor::edit(int index, const std::string& name,
                                       const std::string& password, const std::string& repeat,
                                       UserLevel level)
{
    if (const UserEditError e = checkInput(name, password, repeat); e != UserEditError::None)
        return e;
    if (index < 0 || index >= static_cast<int>(users_.size()))
        return UserEditError::NotPermitted;
    const bool admin = currentIsAdmin();
    // An Operator reaches only the own entry, and the level argument is then ignored below.
    if (!admin && index != currentIndex_)
        return UserEditError::NotPermitted;
    User& user = users_[static_cast<std::size_t>(index)];
    user.name = CutUnlessKept(name, user.name);
    user.password = CutUnlessKept(password, user.password);
    if (index == 0)
        user.level = UserLevel::Admin;
    else if (admin)
        user.level = level;
    // The shown name and the session's name must change together, or isAuthorised() would refuse
    // every password. From here on confirm() needs the new password.
    if (index == currentIndex_) {
        shownName_ = user.name;
        session_.setCurrentCredentials(user.name, user.password);
    }
    return UserEditError::None;
}

UserEditError UserSettingsEditor::remove(int index)
{
    if (!editing_)
        return UserEditError::NotAuthorised;
    if (users_.empty())
        return UserEditError::NoUsers;
    // Comes before the rights check, so an Operator removing the own entry gets UserInUse rather
    // than NotPermitted.
    if (index == currentIndex_)
        return UserEditError::UserInUse;
    if (!currentIsAdmin() || index <= 0 || index >= static_cast<int>(users_.size()))
        return UserEditError::NotPermitted;
    // With the signed-in user at 3, removing 1 moves that user to 2, while removing 4 leaves the
    // index at 3.
    users_.erase(users_.begin() + index);
    // The signed-in user keeps its place among the working entries; the
    // table's index follows only together with the entries, on Confirm.
    if (index < currentIndex_)
        --currentIndex_;
    return UserEditError::None;
}

// Does not need editing to be on. Turning it on with a wrong password changes nothing and reports
// nothing, so the caller has to read autoSignIn() again.
void UserSettingsEditor::setAutoSignIn(bool on, const std::optional<std::string>& password)
{
    if (!on)
        session_.setAutoSignIn(false);
    else if (isAuthorised(password))
        session_.setAutoSignIn(true);
}

SaveOutcome UserSettingsEditor::confirm(const std::optional<std::string>& password)
{
    if (editing_ && isAuthorised(password)) {
        UserTable& t = session_.mutableTable();
        // At most 50 users, so the count and the index fit their bytes.
        t.count = static_cast<std::uint8_t>(users_.size());
        for (std::size_t i = 0; i < users_.size(); ++i) {
            t.names[i].assign(users_[i].name);
            t.passwords[i].assign(users_[i].password);
            t.levels[i] = static_cast<std::uint8_t>(users_[i].level);
        }
        t.currentIndex = static_cast<std::uint8_t>(currentIndex_);
        // Must follow the copying of levels and index, since it reads both from the table.
        session_.setCurrentLevel(t.level(t.currentIndex));
    }
    // Also saves an auto sign-in change made without editing.
    return session_.save();
}

}  // namespace vek
