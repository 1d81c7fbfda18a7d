#include "core/DebugLog.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vek {

namespace {

std::FILE* Channel()
{
    static std::FILE* channel = [] () -> std::FILE* {
        const char* target = std::getenv("VEK_DEBUG");
        if (!target || !*target)
            return nullptr;
        if (std::string(target) == "1" || std::string(target) == "stderr")
            return stderr;
        return std::fopen(target, "a");
    }();
    return channel;
}

std::mutex& ChannelMutex()
{
    static std::mutex m;
    return m;
}

}  // namespace

bool DebugLogEnabled() { return Channel() != nullptr; }

void DebugLog(const std::string& line)
{
    std::FILE* out = Channel();
    if (!out)
        return;
    std::lock_guard lock(ChannelMutex());
    std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
}

void DebugDumpHex(const std::string& title, const void* data, std::size_t size)
{
    if (!DebugLogEnabled())
        return;
    const auto* p = static_cast<const unsigned char*>(data);
    DebugLog(title + " (" + std::to_string(size) + " bytes)");
    for (std::size_t row = 0; row < size; row += 16) {
        char line[16 * 3 + 16];
        int n = std::snprintf(line, sizeof line, "%04zX:", row);
        for (std::size_t i = row; i < size && i < row + 16; ++i)
            n += std::snprintf(line + n, sizeof line - n, " %02X", p[i]);
        DebugLog(line);
    }
}

}  // namespace vek
