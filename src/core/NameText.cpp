#include "core/NameText.h"

#include "core/DvbText.h"

#include <algorithm>
#include <optional>

namespace vek {

namespace {

// The tables an edit may be written in, in the order they are tried: the
// default table first (no selector byte), UTF-8 last (it holds everything).
const std::vector<std::vector<std::uint8_t>>& Selectors()
{
    static const std::vector<std::vector<std::uint8_t>> selectors = [] {
        std::vector<std::vector<std::uint8_t>> s{{}};
        for (std::uint8_t b = 0x01; b <= 0x0B; ++b)
            if (b != 0x08)
                s.push_back({b});
        s.push_back({0x15});
        return s;
    }();
    return selectors;
}

// The code points of utf8; nothing when it is not UTF-8.
std::optional<std::u32string> CodePoints(std::string_view utf8)
{
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = std::uint8_t(utf8[i]);
        const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + std::size_t(extra) >= utf8.size())
            return std::nullopt;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k <= extra; ++k) {
            const auto next = std::uint8_t(utf8[i + std::size_t(k)]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        out += c;
        i += std::size_t(extra) + 1;
    }
    return out;
}

}  // namespace

EncodedName EncodeDvbName(std::string_view typed, std::size_t maxBytes, std::span<const std::uint8_t> asRead)
{
    const DvbText read(asRead);
    if (!asRead.empty() && read.Shown() == typed) {
        if (asRead.size() > maxBytes)
            return {{}, NameRefusal::Length};
        return {read.Bytes(), NameRefusal::None};
    }
    bool held = false;
    auto fits = [&](const std::optional<DvbText>& text) {
        if (!text)
            return false;
        held = true;
        return text->Bytes().size() <= maxBytes;
    };
    const auto refusal = [&] { return EncodedName{{}, held ? NameRefusal::Length : NameRefusal::Character}; };
    // A name the unit gave stays in its table: receivers were set up for it.
    if (!asRead.empty()) {
        if (const auto same = read.WithText(typed); fits(same))
            return {same->Bytes(), NameRefusal::None};
        return refusal();
    }
    for (const auto& selector : Selectors())
        if (const auto text = DvbText(selector).WithText(typed); fits(text))
            return {text->Bytes(), NameRefusal::None};
    return refusal();
}

std::string ShownDvbName(std::span<const std::uint8_t> bytes) { return DvbText(bytes).Shown(); }

std::size_t DvbNameExtent(std::span<const std::uint8_t> field)
{
    if (field.empty())
        return 0;
    const std::uint8_t first = field[0];
    // A name runs to its last byte that is not padding, in every table:
    // zeros inside are the unit's, a cut there would lose what follows.
    // A part-numbered selector (10 00 nn) holds zeros of its own.
    const std::size_t selector = first == 0x10 ? std::min<std::size_t>(3, field.size()) : 0;
    std::size_t end = field.size();
    while (end > selector && field[end - 1] == 0)
        --end;
    // A two-byte character ends whole, its zero low byte too; an odd last
    // byte that ends the field stays as the unit gave it.
    if ((first == 0x11 || first == 0x14) && (end - 1) % 2 != 0)
        end = std::min(end + 1, field.size());
    return end;
}

EncodedName EncodeRecordName(std::string_view typed, std::size_t maxBytes)
{
    const auto chars = CodePoints(typed);
    if (!chars)
        return {{}, NameRefusal::Character};
    EncodedName out;
    for (char32_t c : *chars) {
        if (c == 0 || c > 0xFF)
            return {{}, NameRefusal::Character};
        out.bytes.push_back(std::uint8_t(c));
    }
    if (out.bytes.size() > maxBytes)
        return {{}, NameRefusal::Length};
    return out;
}

std::string ShownRecordName(std::span<const std::uint8_t> bytes)
{
    std::string out;
    for (std::uint8_t b : bytes) {
        if (b == 0)
            break;
        if (b < 0x80) {
            out += char(b);
        } else {
            out += char(0xC0 | (b >> 6));
            out += char(0x80 | (b & 0x3F));
        }
    }
    return out;
}

}  // namespace vek
