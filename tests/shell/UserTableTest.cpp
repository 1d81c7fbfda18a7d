/*
 * Checks the user table byte by byte and the sign-in that rests on it. A table is encoded to a
 * fixed block, and the block becomes a file in which a carriage return is put before a line feed;
 * reading goes the other way and rejects impossible counts, indexes and lengths. The later tests
 * put a SignInSession on such a file: load() reads it or falls back to the default user, and a
 * successful trySignIn() writes it back.
 */
#include "shell/users/SignInSession.h"
#include "shell/users/UserTable.h"

#include "ShellFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

using namespace vek;
using namespace vek::test;

namespace {

// Fifty names of 21 bytes take offsets 0 to 1049 and fifty passwords of the same size 1050 to
// 2099. Fifty level bytes follow from 2100 to 2149, then three single bytes, which makes 2153 in
// total.
constexpr std::size_t kLevels = 2100, kAutoFlag = 2150, kCount = 2151, kCurrent = 2152;

UserTable TableWithUsers(int n)
{
    UserTable t;
    for (int i = 0; i < n; ++i) {
        t.names[i].assign("user" + std::to_string(i));
        t.passwords[i].assign("pw" + std::to_string(i));
        t.levels[i] = i == 0 ? 1 : 0;
    }
    t.count = static_cast<std::uint8_t>(n);
    return t;
}

namespace fs = std::filesystem;
constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

fs::perms ModeOf(const QString& path)
{
    return fs::status(path.toStdString()).permissions() & fs::perms::mask;
}

}  // namespace

TEST(UserTable, BlockLayoutIsExact)
{
    UserTable t = TableWithUsers(2);
    t.autoSignIn = 1;
    t.currentIndex = 1;
    // Entry 1 has its characters at 21 to 40 and its length at 41. "user1" uses five, so byte 40
    // is unused space, and a round trip has to return it unchanged.
    t.names[1].chars[19] = 0x77;  // beyond the length: kept as it stands
    const auto image = t.encode();
    ASSERT_EQ(image.size(), 2153u);
    EXPECT_EQ(image[21 + 0], 'u');
    EXPECT_EQ(image[21 + 19], 0x77);
    EXPECT_EQ(image[21 + 20], 5);  // "user1"
    EXPECT_EQ(image[1050 + 21 + 0], 'p');
    EXPECT_EQ(image[1050 + 21 + 20], 3);  // "pw1"
    EXPECT_EQ(image[kLevels], 1);
    EXPECT_EQ(image[kAutoFlag], 1);
    EXPECT_EQ(image[kCount], 2);
    EXPECT_EQ(image[kCurrent], 1);
    EXPECT_EQ(UserTable::decode(image).encode(), image);
}

TEST(UserTable, NewlineTranslationRoundTrips)
{
    // 0x0A gains a 0x0D in the file; 0x0D and 0x1A stay single bytes.
    struct Case {
        const char* what;
        int users;
        std::size_t nameLength;
        std::size_t extraBytes;
    };
    // A length of 10 is stored as 0x0A, once for the name and once for the password, so the file
    // has 2155 bytes instead of 2153. Ten users put one such byte in the count. Lengths or counts
    // of 13 and 26 add nothing.
    const Case cases[] = {
        {"name and password of 10 characters", 1, 10, 2},
        {"name and password of 13 characters", 1, 13, 0},
        {"10 users", 10, 5, 1},
        {"13 users", 13, 5, 0},
        {"26 users (0x1A)", 26, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserTable t = TableWithUsers(c.users);
        t.names[0].assign(std::string(c.nameLength, 'n'));
        t.passwords[0].assign(std::string(c.nameLength, 'p'));
        const std::vector<std::uint8_t> file = UserTableToFile(t);
        EXPECT_EQ(file.size(), UserTable::kSize + c.extraBytes);
        EXPECT_EQ(UserTableFromFile(file).encode(), t.encode());
    }
}

TEST(UserTable, TranslationKeepsLoneCarriageReturnsAndEndsAtTheBlock)
{
    const std::vector<std::uint8_t> block = {0x0D, 0x0D, 0x0A, 0x0A, 0x1A, 0x0D};
    const std::vector<std::uint8_t> file = ToTextModeFile(block);
    EXPECT_EQ(file, (std::vector<std::uint8_t>{0x0D, 0x0D, 0x0D, 0x0A, 0x0D, 0x0A, 0x1A, 0x0D}));
    // A carriage return directly before a line feed is dropped and the others stay. The limit
    // counts bytes after translation: three of them use up the first four bytes of the file.
    EXPECT_EQ(FromTextModeFile(file, 100), block);
    EXPECT_EQ(FromTextModeFile(file, 3), (std::vector<std::uint8_t>{0x0D, 0x0D, 0x0A}));
}

TEST(UserTable, DamagedTableReadsAsNoUser)
{
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
    };
    // Three users make 0 to 2 the valid current indexes, so 3 is the first bad one. Offset 62 is
    // the length byte of name 2, the last entry in use; offset 1070 is that of password 0.
    const Case cases[] = {
        {"count above 50", kCount, 51},
        {"current index at the count", kCurrent, 3},
        {"current index above the count", kCurrent, 200},
        {"name length above 20", 21 * 2 + 20, 21},
        {"password length above 20", 1050 + 20, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserTable t = TableWithUsers(3);
        t.autoSignIn = 1;
        auto image = t.encode();
        image[c.offset] = c.value;
        const UserTable read = UserTableFromFile(ToTextModeFile(image));
        EXPECT_EQ(read.count, 0);
        EXPECT_FALSE(read.autoSignInOn());
    }
    // A length above 20 past the count carries no meaning.
    UserTable t = TableWithUsers(3);
    t.names[5].length = 99;
    EXPECT_EQ(UserTableFromFile(UserTableToFile(t)).count, 3);
}

class SignInFiles : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("Info1.bin"); }
    QTemporaryDir dir;
};

TEST_F(SignInFiles, NoFileOffersTheDefaultUserAndSignInWritesIt)
{
    SignInSession session(dir.path());
    session.load();
    EXPECT_EQ(session.userNames(), std::vector<std::string>{"admin"});
    EXPECT_EQ(session.currentName(), "admin");
    EXPECT_STREQ(session.levelText(), "Admin");
    EXPECT_FALSE(session.signedIn());
    EXPECT_FALSE(QFile::exists(path()));  // the default reaches the file only by a sign-in

    EXPECT_TRUE(session.trySignIn(std::string("admin"), "qbold"));
    const auto file = ReadAll(path());
    UserTable expected;
    expected.setDefaultUser();
    const auto image = expected.encode();
    // The default table contains no byte 0x0A, so the file equals the block with nothing added.
    EXPECT_EQ(file, std::vector<std::uint8_t>(image.begin(), image.end()));
    EXPECT_EQ(file[kCount], 1);
    EXPECT_EQ(file[kCurrent], 0);
    EXPECT_EQ(file[kLevels], 1);
    EXPECT_EQ(FilesIn(dir.path()), QStringList{"Info1.bin"});
    // Plain-text passwords: the owner alone may read the file.
    EXPECT_EQ(ModeOf(path()), kOwnerOnly);
}

TEST_F(SignInFiles, AnOldWorldReadableFileBecomesOwnerOnly)
{
    WriteAll(path(), UserTableToFile(TableWithUsers(2)));
    // The mode is set explicitly so that the starting point does not depend on the umask; the
    // sign-in must narrow it.
    fs::permissions(path().toStdString(), kOwnerOnly | fs::perms::group_read | fs::perms::others_read);
    SignInSession session(dir.path());
    session.load();
    ASSERT_TRUE(session.trySignIn(std::string("user0"), "pw0"));
    EXPECT_EQ(ModeOf(path()), kOwnerOnly);
}

TEST_F(SignInFiles, ComparisonIsExact)
{
    WriteAll(path(), UserTableToFile(TableWithUsers(3)));
    SignInSession session(dir.path());
    session.load();
    session.chooseUser(2);
    struct Case {
        const char* what;
        std::optional<std::string> entry;
        std::string password;
        bool ok;
    };
    const Case cases[] = {
        {"right", std::string("user2"), "pw2", true},
        {"case differs", std::string("user2"), "PW2", false},
        {"password prefix", std::string("user2"), "pw", false},
        {"password longer", std::string("user2"), "pw22", false},
        {"entry of another user", std::string("user1"), "pw2", false},
        {"typed name, no entry", std::nullopt, "pw2", false},
    };
    // The successful case comes first, so the later ones also show that a failed attempt ends an
    // earlier sign-in. The entry must name the chosen user 2 as well: "user1" with "pw2" fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(session.trySignIn(c.entry, c.password), c.ok);
        EXPECT_EQ(session.signedIn(), c.ok);
    }
}

TEST_F(SignInFiles, ChosenUserAndAutoFlagReachTheFileWithTheSignIn)
{
    WriteAll(path(), UserTableToFile(TableWithUsers(3)));
    SignInSession session(dir.path());
    session.load();
    session.chooseUser(1);
    session.setAutoSignIn(true);
    EXPECT_EQ(ReadAll(path())[kCurrent], 0);  // nothing written before the sign-in
    ASSERT_TRUE(session.trySignIn(std::string("user1"), "pw1"));

    SignInSession next(dir.path());
    next.load();
    EXPECT_TRUE(next.signedIn());  // auto sign-in
    EXPECT_EQ(next.currentIndex(), 1);
    EXPECT_EQ(next.currentName(), "user1");
    EXPECT_STREQ(next.levelText(), "Operator");
}

TEST_F(SignInFiles, CountZeroWithAutoFlagSignsInTheDefaultUser)
{
    // A count of zero is valid, unlike a damaged table, so the default user is supplied and the
    // stored flag still holds.
    UserTable t;
    t.autoSignIn = 1;
    WriteAll(path(), UserTableToFile(t));
    SignInSession session(dir.path());
    session.load();
    EXPECT_TRUE(session.signedIn());
    EXPECT_EQ(session.currentName(), "admin");
}

TEST_F(SignInFiles, DamagedFileGivesTheDefaultUserWithoutAutoSignIn)
{
    UserTable t = TableWithUsers(3);
    t.autoSignIn = 1;
    auto image = t.encode();
    // 60 is above the limit of 50, so the flag set above is dropped along with the three users.
    image[kCount] = 60;
    WriteAll(path(), ToTextModeFile(image));
    SignInSession session(dir.path());
    session.load();
    EXPECT_FALSE(session.signedIn());
    EXPECT_EQ(session.userNames(), std::vector<std::string>{"admin"});
    EXPECT_TRUE(session.trySignIn(std::string("admin"), "qbold"));
}

TEST_F(SignInFiles, UnwritableFolderStillSignsIn)
{
    // The folder does not exist, so writing fails; signing in succeeds all the same, and save()
    // reports the failure through its result.
    SignInSession session(dir.filePath("missing-folder"));
    session.load();
    EXPECT_TRUE(session.trySignIn(std::string("admin"), "qbold"));
    EXPECT_EQ(session.save(), SaveOutcome::NotWritten);
}
