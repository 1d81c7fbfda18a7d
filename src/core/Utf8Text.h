#pragma once
// Telling whether bytes read from a file are UTF-8 before they are shown as
// text: bytes of another code page would show garbled and go back changed.
#include <cstdint>
#include <span>
#include <string_view>

namespace vek {

// Well-formed UTF-8: no stray or missing continuation byte, no overlong
// form, no surrogate, nothing beyond U+10FFFF.
bool IsUtf8(std::span<const std::uint8_t> text);
bool IsUtf8(std::string_view text);

}  // namespace vek
