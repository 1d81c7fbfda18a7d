#pragma once
// The data side of the "User Setting" dialog: a working copy of the users that
// the dialog edits, the rights of the signed-in user, and the commit into the
// user table on Confirm. The dialog shows what this class holds and turns its
// errors into messages with UserEditMessage.
//
// Rights: everybody first authorises with the signed-in user's password. An
// Operator may then change only the own name and password. An Admin may also
// choose any user, add users, change the level of every user but user 0, and
// remove every user but user 0 and the signed-in user. User 0 always stays
// Admin. Turning auto sign-in on needs authorisation, turning it off does not.
#include "shell/users/SignInSession.h"

#include <optional>
#include <string>
#include <vector>

namespace vek {

enum class UserEditError {
    None,
    NotAuthorised,     // wrong password, or "Edit Information" not ticked
    Incomplete,        // an empty name or password
    PasswordMismatch,  // the two new passwords differ
    TableFull,         // 50 users exist already
    NoUsers,           // remove with an empty list
    UserInUse,         // remove of the signed-in user
    NotPermitted,      // beyond the signed-in user's rights, or no such user
    UnstorableText,    // a character the table's 8-bit entries cannot hold
};

// The message the dialog shows for an error ("" for None).
const char* UserEditMessage(UserEditError error);

class UserSettingsEditor {
public:
    // Every edit box of the dialog takes at most 16 characters.
    static constexpr std::size_t kMaxInputChars = 16;

    struct User {
        std::string name;
        std::string password;
        UserLevel level = UserLevel::Operator;
    };

    // What the dialog enables once "Edit Information" is ticked with the right
    // password, for the user selected in its list.
    struct Rights {
        bool editEntry = false;    // name, passwords and the Edit button
        bool chooseUser = false;   // the user list
        bool add = false;
        bool changeLevel = false;  // the level list
        bool remove = false;
    };

    explicit UserSettingsEditor(SignInSession& session);

    // Fills the working copy from the session's table; run before every showing.
    void reload();

    const std::vector<User>& users() const { return users_; }
    // The signed-in user's index in the working copy.
    int currentIndex() const { return currentIndex_; }
    // The signed-in user's name as the dialog shows it.
    const std::string& shownName() const { return shownName_; }
    bool autoSignIn() const { return session_.autoSignIn(); }

    // A password nullopt (typed with a character the table cannot hold) is
    // right for nobody.
    bool isAuthorised(const std::optional<std::string>& password) const;

    // "Edit Information" ticked (with the password typed so far) or cleared.
    UserEditError beginEditing(const std::optional<std::string>& password);
    void endEditing() { editing_ = false; }
    bool editing() const { return editing_; }

    Rights rights(int selectedIndex) const;

    // The Admin chose a user in the list: the entry to show. User 0 is forced
    // back to Admin here. An index outside the list gives an empty entry.
    User select(int index);

    // Appends a user; the new user is the last entry.
    UserEditError add(const std::string& name, const std::string& password,
                      const std::string& repeat, UserLevel level);
    // Replaces the entry at index. An edit of the signed-in user's entry
    // changes the name and password used for authorisation at once.
    UserEditError edit(int index, const std::string& name, const std::string& password,
                       const std::string& repeat, UserLevel level);
    UserEditError remove(int index);

    // The dialog's auto sign-in box; takes effect in the table at once.
    void setAutoSignIn(bool on, const std::optional<std::string>& password);

    // Confirm: with editing on and the password right the working copy
    // becomes the table; the table is written to the file in every case.
    SaveOutcome confirm(const std::optional<std::string>& password);

private:
    bool currentIsAdmin() const;
    UserEditError checkInput(const std::string& name, const std::string& password,
                             const std::string& repeat) const;

    SignInSession& session_;
    std::vector<User> users_;
    int currentIndex_ = 0;
    std::string shownName_;
    bool editing_ = false;
};

}  // namespace vek
