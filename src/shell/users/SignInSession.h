#pragma once
// The signed-in state of the process: the user table, the user chosen on the
// sign-in form, and whether the operator is signed in. One instance lives for
// the whole process; the sign-in form drives it before the main window exists,
// the main window and the user-setting dialog read and change it later.
#include "shell/app/OperatorFiles.h"
#include "shell/users/UserTable.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace vek {

class SignInSession {
public:
    // The file path is fixed here, once, from the folder (default: the
    // current folder), and used for every later read and write.
    explicit SignInSession(const QString& folder = QString());

    // Reads the table. A missing file, or one not read whole, gives the
    // default user "admin" in memory only; it reaches the file with the first
    // successful sign-in. A file not read whole (damaged, cut, or something
    // that is no file) is first moved aside untouched, so that no save
    // replaces the users it holds. With the auto sign-in flag set the
    // operator counts as signed in at once.
    void load();

    const QString& filePath() const { return file_.path(); }
    // The file the last load could not read whole, and where it went.
    const UnreadFile& unreadFile() const { return unread_; }
    const UserTable& table() const { return table_; }

    // The names of the users, in table order, for the user list.
    std::vector<std::string> userNames() const;
    int currentIndex() const { return table_.currentIndex; }

    // The operator chose a user in the list: it becomes the current user.
    // An index outside the users is ignored.
    void chooseUser(int index);

    const std::string& currentName() const { return currentName_; }
    const std::string& currentPassword() const { return currentPassword_; }
    UserLevel currentLevel() const { return currentLevel_; }
    const char* levelText() const { return LevelText(currentLevel_); }

    // The sign-in form's auto sign-in box; it reaches the file with the next
    // successful sign-in.
    void setAutoSignIn(bool on) { table_.autoSignIn = on ? 1 : 0; }
    bool autoSignIn() const { return table_.autoSignInOn(); }

    bool signedIn() const { return signedIn_; }

    // OK on the sign-in form. selectedEntry is the text of the user list's
    // selected entry, nullopt when the operator typed a name that is not an
    // entry: that never signs in; so does a password nullopt (one the table
    // cannot hold). Both texts compare exactly. On success the whole table is
    // written to the file; signInSave tells how that went.
    bool trySignIn(const std::optional<std::string>& selectedEntry, const std::optional<std::string>& password);
    void cancel() { signedIn_ = false; }
    // How the last successful sign-in's write of the table went.
    SaveOutcome signInSave() const { return signInSave_; }

    // Writes the table. NotWritten when the file could not be written, or
    // when it holds a table that could not be read and could not be moved
    // aside; ChangedSinceRead when another program (another copy of this
    // one) wrote the file since this one read or wrote it: its users stay.
    SaveOutcome save();

    // For the user-setting editor: the table in place, and the current user's
    // name and password, which an edit of the own entry changes at once.
    UserTable& mutableTable() { return table_; }
    void setCurrentCredentials(const std::string& name, const std::string& password);
    void setCurrentLevel(UserLevel level) { currentLevel_ = level; }

private:
    void takeCurrentUser();

    FileSinceRead file_;
    UnreadFile unread_;
    SaveOutcome signInSave_ = SaveOutcome::Saved;
    UserTable table_;
    std::string currentName_;
    std::string currentPassword_;
    UserLevel currentLevel_ = UserLevel::Operator;
    bool signedIn_ = false;
};

}  // namespace vek
