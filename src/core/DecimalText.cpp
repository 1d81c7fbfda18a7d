#include "core/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace vek {
namespace {

// The pieces of a decimal text; digits holds integer and fraction digits
// together, fractionDigits says how many of them follow the point.
struct DecimalParts {
    bool negative = false;
    std::string_view integerDigits;
    std::string_view fractionDigits;
    long exponent = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Digits(std::string_view text, std::size_t& pos)
{
    const std::size_t start = pos;
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    return text.substr(start, pos - start);
}

// Longer texts are refused: no operator types them, and with at most this
// many digits an exponent clamped to 100000 still gives 0 or an overflow,
// exactly as the full exponent would.
constexpr std::size_t kMaxDecimalText = 1024;

std::optional<DecimalParts> SplitDecimal(std::string_view text)
{
    if (text.size() > kMaxDecimalText)
        return std::nullopt;
    std::size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    std::size_t end = text.size();
    while (end > pos && IsBlank(text[end - 1]))
        --end;
    text = text.substr(0, end);

    DecimalParts parts;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        parts.negative = text[pos++] == '-';
    parts.integerDigits = Digits(text, pos);
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        parts.fractionDigits = Digits(text, pos);
    }
    if (parts.integerDigits.empty() && parts.fractionDigits.empty())
        return std::nullopt;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            negativeExponent = text[pos++] == '-';
        const std::string_view exponentDigits = Digits(text, pos);
        if (exponentDigits.empty())
            return std::nullopt;
        // Beyond a few thousand the result is 0 or overflows anyway.
        for (char c : exponentDigits)
            parts.exponent = std::min(parts.exponent * 10 + (c - '0'), 100000L);
        if (negativeExponent)
            parts.exponent = -parts.exponent;
    }
    if (pos != text.size())
        return std::nullopt;
    return parts;
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view text)
{
    const auto parts = SplitDecimal(text);
    if (!parts)
        return std::nullopt;
    // from_chars takes neither '+' nor blanks and ignores the locale.
    std::string canonical;
    if (parts->negative)
        canonical += '-';
    canonical += parts->integerDigits.empty() ? std::string_view("0") : parts->integerDigits;
    canonical += '.';
    canonical += parts->fractionDigits;
    canonical += 'e';
    canonical += std::to_string(parts->exponent);
    double value = 0;
    const auto result = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
    if (result.ec != std::errc() || result.ptr != canonical.data() + canonical.size())
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> ScaleDecimal(std::string_view text, int decimals)
{
    const auto parts = SplitDecimal(text);
    if (!parts)
        return std::nullopt;
    std::string digits(parts->integerDigits);
    digits += parts->fractionDigits;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return 0;
    // Scale of the last digit after applying exponent and decimals.
    const long shift = parts->exponent + decimals - static_cast<long>(parts->fractionDigits.size());
    long keep = static_cast<long>(digits.size()) + shift;  // digits left of the point
    if (keep <= static_cast<long>(first))
        return 0;

    // Magnitude limit: 2^63 for negative results, 2^63 - 1 otherwise.
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) +
                                (parts->negative ? 1u : 0u);
    std::uint64_t magnitude = 0;
    for (long i = static_cast<long>(first); i < keep; ++i) {
        const unsigned digit = i < static_cast<long>(digits.size()) ? unsigned(digits[i] - '0') : 0u;
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (parts->negative)
        return static_cast<std::int64_t>(0 - magnitude);
    return static_cast<std::int64_t>(magnitude);
}

std::string FormatDecimal(double value)
{
    if (value == 0)
        return "0";  // also for -0
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

}  // namespace vek
