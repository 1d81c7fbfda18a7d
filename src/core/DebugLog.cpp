/*
 * Writes trace lines to a channel picked from the environment on first use. Every write goes
 * through DebugLog, which does nothing when no channel is open; the hex dump is formatted first
 * and then takes the same path.
 */
#include "core/DebugLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vek {

namespace {

std::FILE* Channel()
{
    // Initialised once, even with several threads, so later changes to the variable have no
    // effect. A file that cannot be opened leaves tracing off.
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
    // Keeps each line and its flush together when threads log at once.
    std::lock_guard lock(ChannelMutex());
    std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
}

std::string FormatDumpHex(const void* data, std::size_t count)
{
    constexpr std::size_t kMaxDumpBytes = 20480 / 3;
    static const char digits[] = "0123456789ABCDEF";
    const auto* p = static_cast<const unsigned char*>(data);
    count = std::min(count, kMaxDumpBytes);
    std::string text;
    text.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[p[i] >> 4];
        text += digits[p[i] & 0x0F];
        text += ' ';
    }
    return text;
}

void DebugDumpHex(const void* data, std::size_t count)
{
    // Checked here as well to spare the formatting when tracing is off.
    if (DebugLogEnabled())
        DebugLog(FormatDumpHex(data, count));
}

}  // namespace vek
