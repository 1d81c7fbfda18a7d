#include "shell/monitor/TLogFile.h"

#include "core/AtomicFile.h"

#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vek {

TLogFile::~TLogFile() { Close(); }

bool TLogFile::Open(const std::string& path)
{
    Close();
    path_ = path;
    NoteFileOpen(path);
    // A regular file only: every report is a write from the window's thread,
    // and a pipe under the name would stop the window once it is full.
    if (IsOtherThanRegularFile(path))
        return false;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, O_APPEND) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void TLogFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool TLogFile::Append(const std::string& line)
{
    if (fd_ < 0 || line.empty())
        return false;
    const ssize_t written = ::write(fd_, line.data(), line.size());
    return written == static_cast<ssize_t>(line.size());
}

std::string ProgramFilePath()
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::string LogFilePathFor(const std::string& programPath, const std::string& folder)
{
    const std::size_t slash = programPath.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string() : programPath.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
    // A dot that starts the name is no extension (".hidden").
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    if (!folder.empty())
        dir = folder.back() == '/' ? folder : folder + '/';
    return dir + name + ".log";
}

TLogFile& OperationLog()
{
    static TLogFile log;
    return log;
}

}  // namespace vek
