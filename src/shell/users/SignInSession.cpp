#include "shell/users/SignInSession.h"

namespace vek {

namespace {

// Every byte of the block may have become two in the file; one more shows a
// file too long to be a table.
constexpr std::size_t kMaxUserFileBytes = 2 * UserTable::kSize + 1;

}  // namespace

SignInSession::SignInSession(const QString& folder)
    : file_(FileInFolder(folder, UserTable::kFileName), kMaxUserFileBytes)
{
}

void SignInSession::load()
{
    const FileHead file = ReadFileHead(file_.path(), kMaxUserFileBytes);
    const std::optional<UserTable> whole =
        file.state == FileHeadState::Read ? WholeUserTable(file.bytes) : std::nullopt;
    // The users of a table that cannot be read must outlive the default
    // user's sign-in, which writes the table.
    unread_ = file.state == FileHeadState::Missing || whole ? UnreadFile{} : SetUnreadFileAside(file_.path());
    if (whole)
        file_.noteRead(file);
    else
        file_.noteAbsent();
    table_ = whole.value_or(UserTable{});
    if (table_.count == 0)
        table_.setDefaultUser();
    takeCurrentUser();
    signedIn_ = table_.autoSignInOn();
}

std::vector<std::string> SignInSession::userNames() const
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < table_.count && i < UserTable::kMaxUsers; ++i)
        names.push_back(table_.names[i].text());
    return names;
}

void SignInSession::chooseUser(int index)
{
    if (index < 0 || index >= table_.count)
        return;
    table_.currentIndex = static_cast<std::uint8_t>(index);
    takeCurrentUser();
}

void SignInSession::takeCurrentUser()
{
    const std::size_t i = table_.currentIndex;
    if (i >= table_.count || i >= UserTable::kMaxUsers) {
        currentName_.clear();
        currentPassword_.clear();
        currentLevel_ = UserLevel::Operator;
        return;
    }
    currentName_ = table_.names[i].text();
    currentPassword_ = table_.passwords[i].text();
    currentLevel_ = table_.level(i);
}

bool SignInSession::trySignIn(const std::optional<std::string>& selectedEntry,
                              const std::optional<std::string>& password)
{
    signedIn_ = selectedEntry && *selectedEntry == currentName_ && password && *password == currentPassword_;
    if (signedIn_)
        signInSave_ = save();  // a table that cannot be written does not stop the sign-in
    return signedIn_;
}

SaveOutcome SignInSession::save()
{
    if (unread_.held())
        return SaveOutcome::NotWritten;
    // The file holds plain-text passwords: only its owner may read it.
    return file_.save(UserTableToFile(table_), FileAccess::OwnerOnly);
}

void SignInSession::setCurrentCredentials(const std::string& name, const std::string& password)
{
    currentName_ = name;
    currentPassword_ = password;
}

}  // namespace vek
