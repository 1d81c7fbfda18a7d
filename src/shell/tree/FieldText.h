#pragma once
// Texts bound for fixed NUL-terminated fields of the operator's files.
#include <algorithm>
#include <cstddef>
#include <string>

namespace vek {

// The text up to its first NUL, cut to max characters: what a field of
// max + 1 bytes can hold and give back unchanged.
inline std::string CutToField(const std::string& text, std::size_t max)
{
    return text.substr(0, std::min(text.find('\0'), max));
}

}  // namespace vek
