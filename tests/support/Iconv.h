#pragma once
// The C library's iconv, one converter per pair of codecs and thread: a walk
// that judges thousands of writes opens each codec's module once.
#include <optional>
#include <string>

namespace vek::test {

// input converted from codec `from` to codec `to`; nothing when either codec
// is unknown or the input holds bytes `from` does not read, and, if
// reversibleOnly, when a character had to be replaced.
std::optional<std::string> Iconv(const char* to, const char* from, const std::string& input,
                                 bool reversibleOnly = true);

}  // namespace vek::test
