#include "support/emulator/EdgeValues.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace vek::test {

namespace {

constexpr std::size_t kShortestName = 4;

bool Printable(std::uint8_t b) { return b >= 0x20 && b <= 0x7E; }
bool Letter(std::uint8_t b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }

// "Новости" in ISO 8859-5, behind the selector of a table named by its number.
constexpr std::array<std::uint8_t, 7> kCyrillic8859{0xBD, 0xDE, 0xD2, 0xDE, 0xE1, 0xE2, 0xD8};
// "MTV Но" in UCS-2, big-endian.
constexpr std::array<std::uint8_t, 10> kUcs2{0x00, 0x4D, 0x00, 0x54, 0x00, 0x56, 0x04, 0x1D, 0x04, 0x3E};
// "新闻" in UTF-8; "Н" fills what a whole Chinese character does not.
constexpr std::array<std::uint8_t, 6> kChineseUtf8{0xE6, 0x96, 0xB0, 0xE9, 0x97, 0xBB};
constexpr std::array<std::uint8_t, 2> kCyrillicUtf8{0xD0, 0x9D};

template <std::size_t N>
void Fill(Bytes& out, std::size_t size, const std::array<std::uint8_t, N>& pattern)
{
    for (std::size_t i = 0; out.size() < size; ++i)
        out.push_back(pattern[i % N]);
}

Bytes Utf8Name(std::size_t size)
{
    Bytes out{0x15};
    std::size_t rest = size - 1;
    std::size_t twoByte = rest % 3 == 1 ? 2 : rest % 3 == 2 ? 1 : 0;  // rest >= 3: two of 2 take 4
    for (std::size_t chinese = (rest - 2 * twoByte) / 3; chinese > 0; --chinese)
        out.insert(out.end(), kChineseUtf8.begin() + static_cast<std::ptrdiff_t>(3 * (chinese % 2)),
                   kChineseUtf8.begin() + static_cast<std::ptrdiff_t>(3 * (chinese % 2) + 3));
    for (; twoByte > 0; --twoByte)
        out.insert(out.end(), kCyrillicUtf8.begin(), kCyrillicUtf8.end());
    return out;
}

// A name of exactly the plain one's size in another table, the table chosen
// by the plain name's bytes so that the same name gets the same edge one.
Bytes EdgeName(const Bytes& plain)
{
    const std::size_t size = plain.size();
    const unsigned table = std::accumulate(plain.begin(), plain.end(), 0u) % 3;
    Bytes out;
    if (table == 0) {
        out = {0x10, 0x00, 0x05};
        Fill(out, size, kCyrillic8859);
    } else if (table == 1 && (size - 1) % 2 == 0) {
        out = {0x11};
        Fill(out, size, kUcs2);
    } else {
        out = Utf8Name(size);
    }
    return out;
}

// Program records of the TLV lists (A0 with its 16-bit length and 8 bytes of
// values, then A1 with the streams): their tags and lengths hold the list
// together, so only their names change.
bool CarriesProgramRecords(const Bytes& datagram)
{
    constexpr std::size_t kStreamsTag = 11;
    for (std::size_t p = 0; p + kStreamsTag < datagram.size(); ++p)
        if (datagram[p] == 0xA0 && datagram[p + kStreamsTag] == 0xA1)
            return true;
    return false;
}

}  // namespace

std::size_t ReplyHead(const Bytes& datagram, const Bytes& request)
{
    const auto echo = std::mismatch(datagram.begin(), datagram.end(), request.begin(), request.end()).first;
    return std::max<std::size_t>(static_cast<std::size_t>(echo - datagram.begin()), 3);
}

Bytes EdgeValues(const Bytes& datagram, std::size_t head, bool coded, bool block)
{
    Bytes out = datagram;
    std::vector<bool> name(datagram.size(), false);
    for (std::size_t i = head; i < datagram.size();) {
        std::size_t end = i;
        while (end < datagram.size() && Printable(datagram[end]))
            ++end;
        // A printable length in front of its name (a name of 32 bytes
        // behind 0x20) is the length, not the name's first character.
        if (end - i > kShortestName && static_cast<std::size_t>(datagram[i]) == end - i - 1) {
            name[i] = true;
            ++i;
        }
        const auto letters = std::count_if(datagram.begin() + static_cast<std::ptrdiff_t>(i),
                                           datagram.begin() + static_cast<std::ptrdiff_t>(end), Letter);
        if (end - i >= kShortestName && letters < 2) {
            // Decimal text (an address "239.001.001.001"): kept as the unit's own text.
            std::fill(name.begin() + static_cast<std::ptrdiff_t>(i), name.begin() + static_cast<std::ptrdiff_t>(end),
                      true);
        } else if (end - i >= kShortestName) {
            const Bytes edge = EdgeName(Bytes(datagram.begin() + static_cast<std::ptrdiff_t>(i),
                                              datagram.begin() + static_cast<std::ptrdiff_t>(end)));
            std::copy(edge.begin(), edge.end(), out.begin() + static_cast<std::ptrdiff_t>(i));
            std::fill(name.begin() + static_cast<std::ptrdiff_t>(i), name.begin() + static_cast<std::ptrdiff_t>(end),
                      true);
            if (i > head && static_cast<std::size_t>(datagram[i - 1]) == end - i)
                name[i - 1] = true;  // the name's length
        }
        i = std::max(end, i + 1);
    }
    // A length of the rest of the datagram (one byte, or two either way
    // round) holds the reply together: it stays.
    for (std::size_t i = head; i + 1 < datagram.size(); ++i) {
        const std::size_t rest = datagram.size() - i - 2;
        if (static_cast<std::size_t>(datagram[i]) == rest + 1)
            name[i] = true;
        if (static_cast<std::size_t>(datagram[i] | datagram[i + 1] << 8) == rest ||
            static_cast<std::size_t>(datagram[i] << 8 | datagram[i + 1]) == rest)
            name[i] = name[i + 1] = true;
    }
    if (!coded && !CarriesProgramRecords(datagram))
        for (std::size_t i = head; i < out.size(); ++i)
            if (!name[i] && datagram[i] >= 0x11 && datagram[i] <= 0xFE)
                out[i] = 0xFF;
    constexpr std::uint8_t kFlagPastItems = 0x02;
    constexpr std::uint8_t kLastChoice = 0x10;
    if (block && !coded)
        for (std::size_t i = head; i < out.size(); ++i)
            if (!name[i] && datagram[i] >= 0x01 && datagram[i] <= kLastChoice)
                out[i] = datagram[i] == 0x01 ? kFlagPastItems : 0xFF;
    return out;
}

void EdgeReplies::Apply(std::vector<FakeDevice::Reply>& replies, const Bytes& request, bool coded,
                        const std::vector<EdgeField>& fields, bool block)
{
    for (std::size_t d = 0; d < replies.size(); ++d) {
        Bytes& bytes = replies[d].bytes;
        if (given_.count(bytes))
            continue;
        Bytes edge = EdgeValues(bytes, ReplyHead(bytes, request), coded, block);
        for (const EdgeField& field : fields)
            if (field.datagram == d && StartsWith(request, field.request) && field.plain.size() == field.edge.size() &&
                field.at + field.plain.size() <= bytes.size() &&
                std::equal(field.plain.begin(), field.plain.end(), bytes.begin() + static_cast<std::ptrdiff_t>(field.at)))
                std::copy(field.edge.begin(), field.edge.end(), edge.begin() + static_cast<std::ptrdiff_t>(field.at));
        given_.insert(edge);
        bytes = std::move(edge);
    }
}

}  // namespace vek::test
