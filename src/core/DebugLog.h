#pragma once
// Developer trace channel. Silent unless the environment variable VEK_DEBUG is
// set: "1" or "stderr" writes to standard error, any other value names a file.
#include <cstddef>
#include <string>

namespace vek {

bool DebugLogEnabled();
void DebugLog(const std::string& line);
// One line per 16 bytes: offset, hexadecimal bytes.
void DebugDumpHex(const std::string& title, const void* data, std::size_t size);

}  // namespace vek
