/*
 * Turns texts typed for a unit into values the device tree can hold. The SMC address and port
 * parsers share one path: DecimalInRange accepts digits only, drops leading zeros and limits the
 * length before DigitValue converts. CheckIpv4Text takes its own route, since it filters out stray
 * characters first and then judges each field. The functions keep no state and report bad input
 * through their results.
 */
#include "shell/tree/EquipmentInput.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"

#include <algorithm>
#include <vector>

namespace vek {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// Value of a digit string of at most 9 digits.
long DigitValue(std::string_view digits)
{
    // Nine digits give at most 999999999, which fits even a 32-bit long, so callers must limit the
    // length first.
    long value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

std::string WithoutLineBreaks(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

std::string_view WithoutLeadingZeros(std::string_view digits)
{
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    return digits;
}

// Digits only (leading zeros allowed), with a value from min to max.
std::optional<int> DecimalInRange(std::string_view text, int min, int max)
{
    if (!AllDigits(text))
        return std::nullopt;
    const std::string_view digits = WithoutLeadingZeros(text);
    // The length is compared before converting, so a long text cannot overflow DigitValue. With
    // max 65535, "00065535" shrinks to five digits and passes, while "100000" has six and stops
    // here.
    if (digits.size() > std::to_string(max).size())
        return std::nullopt;
    const long value = DigitValue(digits);
    if (value < min || value > max)
        return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

Ipv4TextCheck CheckIpv4Text(std::string_view text)
{
    Ipv4TextCheck check;
    std::string reduced;
    for (char c : text)
        if (IsDigit(c) || c == '.')
            reduced += c;
    const auto dots = std::count(reduced.begin(), reduced.end(), '.');
    // The end tests look at the text as typed, not the reduced one. In " .1.2.3" the space hides
    // the leading dot, which is then caught below as an empty first field.
    if (dots != 3 || text.empty() || text.front() == '.' || text.back() == '.') {
        check.error = Ipv4TextError::Malformed;
        return check;
    }
    check.reduced = reduced;

    // The views point into check.reduced, so that string must stay unchanged while the fields are
    // read.
    std::vector<std::string_view> fields;
    std::string_view rest = *check.reduced;
    for (std::size_t dot; (dot = rest.find('.')) != std::string_view::npos; rest.remove_prefix(dot + 1))
        fields.push_back(rest.substr(0, dot));
    fields.push_back(rest);

    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string_view field = fields[i];
        if (field.empty() || field.size() > 3) {
            check.error = Ipv4TextError::Malformed;
            return check;
        }
        if (DigitValue(field) > 255) {
            check.error = i == 0   ? Ipv4TextError::FirstAbove255
                          : i == 1 ? Ipv4TextError::SecondAbove255
                                   : Ipv4TextError::Malformed;
            return check;
        }
    }
    return check;
}

std::string Ipv4ErrorMessage(Ipv4TextError error)
{
    switch (error) {
    case Ipv4TextError::None:
        return {};
    case Ipv4TextError::FirstAbove255:
        return "IP  <256";
    case Ipv4TextError::SecondAbove255:
        return "IP <256";
    case Ipv4TextError::Malformed:
        break;
    }
    return Msg(MsgId::IpAddressError);
}

std::optional<int> ParseSmcAddress(std::string_view text)
{
    return DecimalInRange(WithoutLineBreaks(text), 1, 255);
}

std::string StoredSmcAddress(std::string_view text, std::size_t maxLength)
{
    const std::string plain = WithoutLineBreaks(text);
    // Zeros go only when the text is too long: with maxLength 8, "007" stays "007" but "000000007"
    // becomes "7".
    if (plain.size() <= maxLength)
        return plain;
    return std::string(WithoutLeadingZeros(plain));
}

std::optional<int> ParsePortText(std::string_view text) { return DecimalInRange(text, 0, 65535); }

int MapIdentityType(int identityType)
{
    constexpr int kSuperEncoderIdentity = 0x48;
    constexpr int kSuperEncoderKind = 13;
    constexpr int kIpQamNew = 0x90;
    if (identityType == kSuperEncoderIdentity)
        return kSuperEncoderKind;
    // The range test keeps the cast from dropping high bits: 0x9000 swaps to 0x90, but 0x19000
    // must not be taken for it.
    if (identityType >= 0 && identityType <= 0xFFFF
        && SwapWord(static_cast<std::uint16_t>(identityType)) == kIpQamNew)
        return kIpQamNew;
    return identityType;
}

std::string CutUtf8(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // text[end] is the first byte left out. For "aé" (61 C3 A9) and maxBytes 2 it is A9, a
    // continuation byte, so end steps back to 1 and "a" remains.
    std::size_t end = maxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

}  // namespace vek
