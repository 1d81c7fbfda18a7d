#include "core/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

namespace vek {

namespace {

enum class Try { Taken, Busy, Stale, Failed };

// One try at the lock file as it is now. Stale: the file was taken while its
// holder removed it; the next try opens the one under the name.
Try TryLock(const std::string& lockPath, int& fd)
{
    // Never through a link, never waiting on a pipe put under the name.
    fd = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0)
        return Try::Failed;
    struct stat held {};
    Try result = Try::Failed;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat named {};
            const bool same = ::lstat(lockPath.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
                              named.st_ino == held.st_ino;
            if (same)
                return Try::Taken;
            result = Try::Stale;
        } else if (errno == EWOULDBLOCK || errno == EINTR) {
            result = Try::Busy;
        }
    }
    ::close(fd);
    fd = -1;
    return result;
}

}  // namespace

std::optional<FileLock> FileLock::Take(const std::string& path, std::chrono::milliseconds wait)
{
    using Clock = std::chrono::steady_clock;
    const std::string lockPath = LockPathOf(path);
    const auto until = Clock::now() + wait;
    for (;;) {
        int fd = -1;
        switch (TryLock(lockPath, fd)) {
        case Try::Taken:
            return FileLock(lockPath, fd);
        case Try::Failed:
            return std::nullopt;
        case Try::Stale:
        case Try::Busy:
            if (Clock::now() >= until)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
    }
}

FileLock::FileLock(FileLock&& other) noexcept
    : lockPath_(std::move(other.lockPath_)), fd_(std::exchange(other.fd_, -1))
{
}

FileLock::~FileLock()
{
    if (fd_ < 0)
        return;
    // Removed while still held: a copy that opened it meanwhile finds it
    // gone once it takes it, and tries the name again. Only the file this
    // holder locked is removed: when the name was taken from under it and
    // another holder made a new lock file, that one stays.
    struct stat held {};
    struct stat named {};
    if (::fstat(fd_, &held) == 0 && ::lstat(lockPath_.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
        ::unlink(lockPath_.c_str());
    ::close(fd_);
}

}  // namespace vek
