// The lock two copies take before they look at a file and replace it, when
// its lock file goes from under a holder (someone tidying the folder).
#include "core/FileLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace vek;

namespace {

namespace fs = std::filesystem;

class LockFileRemoved : public ::testing::Test {
protected:
    LockFileRemoved()
    {
        std::string pattern = (fs::temp_directory_path() / "vek-lockrm-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    }
    ~LockFileRemoved() override { fs::remove_all(folder); }
    std::string file() const { return (folder / "f.bin").string(); }
    fs::path folder;
};

}  // namespace

// While one copy holds the lock, another never takes it while the lock file
// is left alone. A lock file removed from under its holder cannot keep out a
// copy that makes a new one; but the first holder letting go never removes
// the second's lock file, so a third never takes the lock while the second
// holds it.
TEST_F(LockFileRemoved, AHolderLettingGoNeverRemovesAnotherHoldersLockFile)
{
    using std::chrono::milliseconds;
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "lock file removed while held" : "lock file left alone");
        std::optional<FileLock> first = FileLock::Take(file(), milliseconds(0));
        ASSERT_TRUE(first);
        if (removed)
            fs::remove(FileLock::LockPathOf(file()));
        std::optional<FileLock> second = FileLock::Take(file(), milliseconds(0));
        EXPECT_EQ(bool(second), removed);
        first.reset();
        if (second) {
            EXPECT_TRUE(fs::exists(FileLock::LockPathOf(file()))) << "the second holder's lock file went";
            EXPECT_FALSE(FileLock::Take(file(), milliseconds(0))) << "a third holder while the second holds it";
            second.reset();
        }
        EXPECT_FALSE(fs::exists(FileLock::LockPathOf(file()))) << "a lock file stays after every holder let go";
    }
}
