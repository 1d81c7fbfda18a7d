#pragma once
// An advisory lock that copies of the program (and threads of one) take
// before they look at a file and replace it, so that no other copy replaces
// it in between. The lock is held on "<path>.lock" beside the file; the last
// holder removes that file as it lets go, so nothing stays in the folder (a
// holder never removes a lock file another holder made under the name).
#include <chrono>
#include <optional>
#include <string>

namespace vek {

class FileLock {
public:
    // How long a lock that another holds is waited for by default: a save
    // holds it only from its look at the file to the rename.
    static constexpr std::chrono::milliseconds kDefaultWait{5000};

    // Takes the lock for path; nullopt when the lock file cannot be made or
    // opened (a folder that cannot be written, something that is no file
    // under its name) or another holder kept it for longer than wait.
    static std::optional<FileLock> Take(const std::string& path, std::chrono::milliseconds wait = kDefaultWait);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    static std::string LockPathOf(const std::string& path) { return path + ".lock"; }

private:
    FileLock(std::string lockPath, int fd) : lockPath_(std::move(lockPath)), fd_(fd) {}

    std::string lockPath_;
    int fd_ = -1;
};

}  // namespace vek
