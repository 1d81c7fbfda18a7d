/*
 * Converts a unit's parameter block to INI text and back, with both directions driven by the same
 * tables of keys and byte offsets. Writing loads each 32-bit word and formats it as hexadecimal,
 * signed decimal or a dotted address. Reading parses and checks every field into a list first and
 * stores into the block only after the last check has passed, so a refused text changes nothing.
 */
#include "core/CommsUnitConfig.h"

#include "core/IniText.h"

#include <array>
#include <charconv>
#include <vector>

namespace vek {
namespace {

constexpr std::string_view kCommsSection = "Params";

// offset is the byte position of a 32-bit word. The highest word listed is bytes 76 to 79, so the
// block size check in both public functions covers them all; a new key must stay inside that size
// too.
struct CommsIntKey {
    const char* key;
    std::size_t offset;
};
// After "pid", in the written order.
constexpr std::array<CommsIntKey, 6> kCommsIntKeys{{{"powSet", 4},
                                                    {"refch0", 68},
                                                    {"refch1", 76},
                                                    {"bandRateCtrl", 28},
                                                    {"userServiceCtrl", 24},
                                                    {"clearCnt", 64}}};
constexpr std::array<CommsIntKey, 3> kCommsAddressKeys{{{"ipaddr", 12}, {"ipmask", 16}, {"ipgateaddr", 20}}};

// Does no bounds check: the caller makes sure that four bytes exist at at. Each byte is widened
// before its shift, so a high byte of 0x80 or more never lands in the sign bit of an int. The
// bytes FF 01 00 00 give 0x1FF.
std::uint32_t CommsLoad(std::span<const std::uint8_t> block, std::size_t at)
{
    return std::uint32_t(block[at]) | std::uint32_t(block[at + 1]) << 8 | std::uint32_t(block[at + 2]) << 16 |
           std::uint32_t(block[at + 3]) << 24;
}

void CommsStore(std::span<std::uint8_t> block, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        block[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::string CommsHex(std::uint32_t value)
{
    char text[9];
    // Eight digits are the most a 32-bit value needs, so the buffer suffices. to_chars writes no
    // terminator, which is why the string is built up to the returned end.
    const auto end = std::to_chars(text, text + sizeof text, value, 16).ptr;
    std::string out(text, end);
    for (char& c : out)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The address a.b.c.d is the value a<<24 | b<<16 | c<<8 | d.
std::string CommsDotted(std::uint32_t value)
{
    return std::to_string(value >> 24) + '.' + std::to_string(value >> 16 & 0xFF) + '.' +
           std::to_string(value >> 8 & 0xFF) + '.' + std::to_string(value & 0xFF);
}

std::optional<std::uint32_t> CommsParseDotted(std::string_view text)
{
    std::uint32_t value = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (text.empty() || text.front() != '.')
                return std::nullopt;
            text.remove_prefix(1);
        }
        unsigned number = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        const std::size_t digits = static_cast<std::size_t>(end - text.data());
        // from_chars takes neither a sign nor leading blanks for an unsigned number, so "-1" and "
        // 1" fail here. Leading zeros pass within three digits and stay decimal: "010" is 10.
        if (ec != std::errc() || digits == 0 || digits > 3 || number > 255)
            return std::nullopt;
        text.remove_prefix(digits);
        value = value << 8 | number;
    }
    // Refuses anything behind the fourth number, such as a fifth part or a trailing blank.
    if (!text.empty())
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> CommsParseInteger(std::string_view text, int base)
{
    bool negative = false;
    // The sign is taken off by hand because from_chars refuses one for an unsigned type. In base
    // 16 it is left in place, so a signed hexadecimal text is refused.
    if (base == 10 && !text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // The whole text must be digits: "0x1FF" in base 16 stops at the x and is refused. The limit
    // on the magnitude keeps the negation below well inside 64 bits.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || magnitude > 0xFFFFFFFFu)
        return std::nullopt;
    return negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
}

// A key in quotes, built by appending: GCC's -O2 overlap check misreads a
// text put in front of a string.
std::string CommsQuoted(std::string_view key)
{
    std::string quoted(1, '"');
    quoted.append(key);
    quoted += '"';
    return quoted;
}

}  // namespace

std::string CommsUnitConfigText(std::span<const std::uint8_t> block)
{
    IniText ini;
    if (block.size() < kCommsUnitBlockSize)
        return ini.Serialize();
    ini.SetValue(kCommsSection, "pid", CommsHex(CommsLoad(block, 0)));
    // Words are written as signed numbers: FFFFFFFF becomes "-1", which ApplyCommsUnitConfig turns
    // back into the same bits.
    for (const CommsIntKey& k : kCommsIntKeys)
        ini.SetValue(kCommsSection, k.key, std::to_string(static_cast<std::int32_t>(CommsLoad(block, k.offset))));
    for (const CommsIntKey& k : kCommsAddressKeys)
        ini.SetValue(kCommsSection, k.key, CommsDotted(CommsLoad(block, k.offset)));
    return ini.Serialize();
}

std::optional<std::string> ApplyCommsUnitConfig(std::string_view text, std::span<std::uint8_t> block)
{
    if (block.size() < kCommsUnitBlockSize)
        return "the unit's block was not read";
    const IniText ini = IniText::Parse(text);
    std::vector<std::pair<std::size_t, std::uint32_t>> fields;

    const std::optional<std::string> pid = ini.Value(kCommsSection, "pid");
    const std::optional<std::int64_t> pidValue = pid ? CommsParseInteger(*pid, 16) : std::nullopt;
    if (!pidValue)
        return "\"pid\" is missing or not hexadecimal";
    fields.emplace_back(0, static_cast<std::uint32_t>(*pidValue));

    for (const CommsIntKey& k : kCommsIntKeys) {
        const std::optional<std::string> value = ini.Value(kCommsSection, k.key);
        // An absent key gives 0, while a key that is present but unreadable gives nullopt and is
        // refused below.
        const std::optional<std::int64_t> number = value ? CommsParseInteger(*value, 10) : std::int64_t{0};
        // The parser lets magnitudes up to 0xFFFFFFFF through, so the signed range is checked
        // here: 2147483648 is refused.
        if (!number || *number < INT32_MIN || *number > INT32_MAX)
            return CommsQuoted(k.key) + " is not a number";
        fields.emplace_back(k.offset, static_cast<std::uint32_t>(static_cast<std::int32_t>(*number)));
    }
    for (const CommsIntKey& k : kCommsAddressKeys) {
        const std::string value = ini.Value(kCommsSection, k.key, "0.0.0.0");
        const std::optional<std::uint32_t> address = CommsParseDotted(value);
        if (!address)
            return CommsQuoted(k.key) + " is not an address: " + value;
        fields.emplace_back(k.offset, *address);
    }
    // Nothing from here on can fail, so the block gets either all the fields or none.
    for (const auto& [offset, value] : fields)
        CommsStore(block, offset, value);
    return std::nullopt;
}

}  // namespace vek
