#pragma once
// What a long run watches of its own process: resident memory, heap in use,
// threads and open file descriptors, read from /proc and malloc.
#include <dirent.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace vek::soak {

struct ProcessFigures {
    long residentKiB = 0;
    std::uint64_t heapBytes = 0;  // in use, every arena and the mapped blocks
    int threads = 0;
    int fileDescriptors = 0;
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

inline int CountOpenFileDescriptors()
{
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int n = 0;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.')
            ++n;
    closedir(dir);
    return n - 1;  // the one reading the folder
}

inline std::uint64_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

inline ProcessFigures ReadProcessFigures()
{
    return {StatusField("VmRSS"), HeapInUse(), static_cast<int>(StatusField("Threads")), CountOpenFileDescriptors()};
}

}  // namespace vek::soak
