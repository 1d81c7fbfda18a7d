#pragma once
// What a long run watches of its own process: resident memory, heap in use,
// threads and open file descriptors, read from /proc and malloc.
#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace vek::soak {

struct ProcessFigures {
    long residentKiB = 0;
    std::uint64_t heapBytes = 0;  // in use, every arena and the mapped blocks
    int threads = 0;
    int fileDescriptors = 0;  // besides the sockets and pipes
    int pipes = 0;            // a ping being started holds a pair for a moment
    int sockets = 0;          // the monitor's probe and a page's request may be in flight
};

inline long StatusField(const char* name)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(name) + ":";
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

// Open descriptors other than sockets and pipes, sockets, and pipes, without
// the one reading the folder.
inline void CountOpenFileDescriptors(int& files, int& sockets, int& pipes)
{
    files = sockets = pipes = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return;
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
            continue;
        char target[256] = {};
        const std::string path = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        const std::string link = n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
        if (link.rfind("socket:", 0) == 0)
            ++sockets;
        else if (link.rfind("pipe:", 0) == 0)
            ++pipes;
        else
            ++files;
    }
    closedir(dir);
}

inline std::uint64_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

inline ProcessFigures ReadProcessFigures()
{
    ProcessFigures f{StatusField("VmRSS"), HeapInUse(), static_cast<int>(StatusField("Threads")), 0, 0, 0};
    CountOpenFileDescriptors(f.fileDescriptors, f.sockets, f.pipes);
    return f;
}

}  // namespace vek::soak
