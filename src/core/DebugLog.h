#pragma once
// Developer trace channel. Silent unless the environment variable VEK_DEBUG is
// set: "1" or "stderr" writes to standard error, any other value names a file.
#include <cstddef>
#include <string>

namespace vek {

bool DebugLogEnabled();
void DebugLog(const std::string& line);
// The bytes as "%2.2X " pairs on one line: 47 0F gives "47 0F ". Dumps stop
// at 6826 bytes, which is far beyond a single datagram.
std::string FormatDumpHex(const void* data, std::size_t count);
void DebugDumpHex(const void* data, std::size_t count);

}  // namespace vek
