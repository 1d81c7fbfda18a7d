#pragma once
// Decimal texts as operators type them and as the pages show them.
//
//   ParseDecimal(" -1.9 ")        -> -1.9 (nullopt when the text is not a number)
//   ScaleDecimal("128.14", 2)     -> 12814: the number x 10^2 truncated toward zero,
//                                    computed from the digits, so no binary rounding
//                                    turns 128.14 x 100 into 12813
//   FormatDecimal(6.875)          -> "6.875" (15 significant digits, no trailing zeros)
//
// Accepted form: optional blanks, an optional sign, digits with an optional '.'
// fraction (at least one digit in all), an optional exponent (e or E, optional
// sign, digits), optional blanks; at most 1024 characters in all. Independent
// of the process locale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vek {

std::optional<double> ParseDecimal(std::string_view text);

// value x 10^decimals truncated toward zero; nullopt when the text is not a
// number or the result does not fit in 64 bits. decimals may be negative.
std::optional<std::int64_t> ScaleDecimal(std::string_view text, int decimals);

// Shortest text of the value at 15 significant digits: 474, 6.875, -1.9, 0.
std::string FormatDecimal(double value);

}  // namespace vek
