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

class ReviewLockFolder : public ::testing::Test {
protected:
    ReviewLockFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "vek-rlock-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    }
    ~ReviewLockFolder() override { fs::remove_all(folder); }
    std::string file() const { return (folder / "f.bin").string(); }
    fs::path folder;
};

}  // namespace

// While one copy holds the lock, another never takes it, whether or not the
// lock file was removed meanwhile; and a third never takes it while the second
// holds it.
TEST_F(ReviewLockFolder, ALockFileRemovedWhileHeldNeverLetsTwoHoldersIn)
{
    using std::chrono::milliseconds;
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "lock file removed while held" : "lock file left alone");
        std::optional<FileLock> first = FileLock::Take(file(), milliseconds(0));
        ASSERT_TRUE(first);
        if (removed)
            fs::remove(FileLock::LockPathOf(file()));
        std::optional<FileLock> second = FileLock::Take(file(), milliseconds(0));
        EXPECT_FALSE(second) << "two holders at once";
        // The first lets go; the second (if it got in) still holds it.
        first.reset();
        if (second) {
            EXPECT_FALSE(FileLock::Take(file(), milliseconds(0))) << "a third holder while the second holds it";
        }
    }
}
