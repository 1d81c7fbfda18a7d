/*
 * Replaces and reads whole files through POSIX calls. A write reports its path, follows a link to
 * the real file, fills a uniquely named file beside it, flushes and closes that, and renames it
 * over the target last; a failure on the way removes the temporary file. A read checks the file
 * type by name and again on the open descriptor, then gathers the bytes in a local buffer that
 * reaches the caller on success alone. The name counter and the listener are shared by all
 * threads, the first atomic, the second under a mutex.
 */
#include "core/AtomicFile.h"
#include "core/AtomicFileMode.h"
#include "core/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace vek {

namespace {

// Separates the names of threads writing the same path at once, which the process id alone would
// not.
std::atomic<unsigned> g_tempCounter{0};

std::mutex g_listenerMutex;
FileOpenListener g_listener;

// Creates a new temporary file beside path; -1 when none could be made.
int CreateTempBeside(const std::string& path, std::string& tempPath)
{
    // Only a name already taken, such as a leftover of an earlier process with the same id, leads
    // to another try; other errors end the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(g_tempCounter++);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// A write may take fewer bytes than offered, so the rest is offered again from where it stopped. A
// size of 0 succeeds without a call.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

FileOpenListener SetFileOpenListener(FileOpenListener listener)
{
    const std::lock_guard lock(g_listenerMutex);
    return std::exchange(g_listener, std::move(listener));
}

// The listener runs with the mutex held, so it must not call this function or SetFileOpenListener
// itself.
void NoteFileOpen(const std::string& path)
{
    const std::lock_guard lock(g_listenerMutex);
    if (g_listener)
        g_listener(path);
}

// A link's file is replaced in its own folder, so that the link stays.
bool FileNamedBy(const std::string& path, std::string& target)
{
    struct stat st {};
    // A failed lstat also yields the path unchanged, since a file about to be created does not
    // exist yet.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        target = path;
        return true;
    }
    // With a null buffer realpath allocates the result, which has to be released with free.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return false;
    target = resolved;
    std::free(resolved);
    return true;
}

bool IsOtherThanRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    return WriteFileReplacingWithMode(path, data, size, -1);
}

bool WriteFileReplacingWithMode(const std::string& path, const std::uint8_t* data, std::size_t size, int mode)
{
    NoteFileOpen(path);
    std::string target;
    if (!FileNamedBy(path, target))
        return false;
    struct stat old {};
    // Taken from the resolved target, so the permission bits kept are those of the real file and
    // not of the link.
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode))
        return false;
    std::string tempPath;
    const int fd = CreateTempBeside(target, tempPath);
    if (fd < 0)
        return false;
    // An explicit mode wins, then the old file's bits; -1 skips fchmod and leaves 0666 less the
    // umask, as open made it.
    const int bits = mode >= 0 ? mode : existed ? static_cast<int>(old.st_mode & 07777) : -1;
    // The data is flushed before the rename, or a crash could leave the name pointing at contents
    // that never reached the disk.
    bool ok = (bits < 0 || ::fchmod(fd, static_cast<mode_t>(bits)) == 0) && WriteAll(fd, data, size) &&
              ::fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is released even when an earlier
    // step failed.
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(tempPath.c_str(), target.c_str()) == 0)
        return true;
    ::unlink(tempPath.c_str());
    return false;
}

FileRead ReadRegularFile(const std::string& path, std::size_t maxSize, std::vector<std::uint8_t>& out)
{
    NoteFileOpen(path);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Failed;
    // Looked at before it is opened, and again once opened without waiting:
    // the name may have changed hands in between.
    if (!S_ISREG(st.st_mode))
        return FileRead::NotAFile;
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
        return FileRead::Failed;
    if (!S_ISREG(st.st_mode))
        return FileRead::NotAFile;
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > maxSize)
        return FileRead::TooLarge;
    // One byte more than the size told: a file that grew meanwhile shows.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return FileRead::Failed;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
        // Tested before the buffer grows: once it holds maxSize + 1 bytes, a full buffer ends
        // here, so the resize below always adds room. A file of 100 bytes starts with 101; if it
        // grew to fill them, the next size is 202 or maxSize + 1, whichever is less.
        if (got > maxSize)
            return FileRead::TooLarge;
        if (got == bytes.size())
            bytes.resize(std::min(bytes.size() * 2, maxSize + 1));
    }
    bytes.resize(got);
    out = std::move(bytes);
    return FileRead::Read;
}

bool ReadWholeFile(const std::string& path, std::size_t maxSize, std::vector<std::uint8_t>& out)
{
    return ReadRegularFile(path, maxSize, out) == FileRead::Read;
}

}  // namespace vek
