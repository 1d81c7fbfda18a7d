// The lock two copies take before they look at a file and replace it.
#include "core/FileLock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace vek;

namespace {

namespace fs = std::filesystem;

class LockFolder : public ::testing::Test {
protected:
    LockFolder()
    {
        // mkdtemp writes the folder's real name over the six X's, so the text must be a modifiable
        // string. Each test gets a fresh folder of its own.
        std::string pattern = (fs::temp_directory_path() / "vek-lock-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    }
    ~LockFolder() override { fs::remove_all(folder); }
    std::string file() const { return (folder / "f.bin").string(); }
    fs::path folder;
};

}  // namespace

TEST_F(LockFolder, AHeldLockKeepsAnotherTakerOutUntilItGoes)
{
    using std::chrono::milliseconds;
    {
        // The lock lasts as long as this object, and the inner braces end it before the checks
        // below.
        const auto held = FileLock::Take(file(), milliseconds(0));
        ASSERT_TRUE(held);
        EXPECT_TRUE(fs::exists(FileLock::LockPathOf(file())));
        EXPECT_FALSE(FileLock::Take(file(), milliseconds(0))) << "taken twice at once";
    }
    EXPECT_FALSE(fs::exists(FileLock::LockPathOf(file()))) << "the lock file stays in the folder";
    // The result is a temporary, so this lock is let go again at the end of the statement.
    EXPECT_TRUE(FileLock::Take(file(), milliseconds(0)));
}

TEST_F(LockFolder, ALockThatCannotBeMadeIsNotTaken)
{
    using std::chrono::milliseconds;
    struct Case {
        const char* what;
        std::string path;
        bool taken;
    };
    // A lock file a copy that ended left behind is taken over.
    std::ofstream((folder / "left.bin.lock").string()) << "";
    // The lock's name is the file's name with ".lock" added, so these entries stand exactly where
    // the locks for dir.bin and link.bin would be made.
    fs::create_directory(folder / "dir.bin.lock");
    // The link's target does not exist. Opening the link for creation and following it would make
    // "elsewhere", which the last check would find.
    fs::create_symlink(folder / "elsewhere", folder / "link.bin.lock");
    const Case cases[] = {
        {"left behind", (folder / "left.bin").string(), true},
        {"a folder at the lock's name", (folder / "dir.bin").string(), false},
        {"a link at the lock's name", (folder / "link.bin").string(), false},
        {"a folder that is not there", (folder / "none/f.bin").string(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A wait of zero keeps the refused cases from holding up the test.
        EXPECT_EQ(FileLock::Take(c.path, milliseconds(0)).has_value(), c.taken);
    }
    EXPECT_FALSE(fs::exists(folder / "elsewhere")) << "the lock was made through a link";
}
