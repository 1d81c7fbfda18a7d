/*
 * Reads and writes numbers, counted lists and fixed-size records inside raw byte blocks, and
 * converts scaled decimals and IPv4 addresses to and from text. Field access goes through one
 * usability check, then loads the whole stored word and works on the bits the field owns. The list
 * functions use the same field access for their count and check all bounds before they copy or
 * write. There is no shared state; failures come back as an empty optional or false.
 */
#include "core/BlockLayout.h"

#include <algorithm>
#include <bit>
#include <charconv>

namespace vek {

namespace {

// Width 1 gives 0xFF and width 2 gives 0xFFFF. Width 4 is handled apart because shifting a 32-bit
// value by 32 is undefined.
std::uint32_t WordMask(std::size_t width)
{
    return width >= 4 ? 0xFFFFFFFFu : (std::uint32_t{1} << (8 * width)) - 1;
}

std::uint32_t OwnedBits(const FieldLayout& f) { return f.mask ? f.mask : WordMask(f.width); }

// Bits the field's value has: the owned bits counted from the lowest one.
int ValueBits(const FieldLayout& f)
{
    const std::uint32_t owned = OwnedBits(f);
    // For mask 0x30 there are 26 zero bits above and 4 below, which leaves 2.
    return 32 - std::countl_zero(owned) - std::countr_zero(owned);
}

// Has to pass before the helpers below are used: they index the block without a check, and the bit
// counts rely on a valid width.
bool Usable(std::size_t blockSize, const FieldLayout& f)
{
    return IsNumberLayout(f) && FitsBlock(f.offset, f.width, blockSize);
}

// Usable() has checked that the field lies inside the block.
std::uint32_t ReadWord(std::span<const std::uint8_t> block, const FieldLayout& f)
{
    return LoadUInt(block.data() + f.offset, f.width, f.order);
}

void WriteWord(std::span<std::uint8_t> block, const FieldLayout& f, std::uint32_t word)
{
    StoreUInt(block.data() + f.offset, word, f.width, f.order);
}

}  // namespace

std::int64_t FieldMin(const FieldLayout& f)
{
    if (!f.isSigned)
        return 0;
    return -(std::int64_t{1} << (ValueBits(f) - 1));
}

// Worked in 64 bits because an unsigned 4-byte field reaches 4294967295. Two bits hold 0 to 3
// unsigned and -2 to 1 signed.
std::int64_t FieldMax(const FieldLayout& f)
{
    const int bits = ValueBits(f);
    return f.isSigned ? (std::int64_t{1} << (bits - 1)) - 1 : (std::int64_t{1} << bits) - 1;
}

std::optional<std::int64_t> ReadField(std::span<const std::uint8_t> block, const FieldLayout& f)
{
    if (!Usable(block.size(), f))
        return std::nullopt;
    const std::uint32_t owned = OwnedBits(f);
    // Masked first, then shifted down: byte 0x2F with mask 0x30 gives 0x20, then 2.
    const std::uint32_t raw = (ReadWord(block, f) & owned) >> std::countr_zero(owned);
    const int bits = ValueBits(f);
    // A set top bit means a negative value, so the field's full range is subtracted: a signed byte
    // 0xFF becomes 255 - 256 = -1.
    if (f.isSigned && (raw >> (bits - 1)) & 1u)
        return static_cast<std::int64_t>(raw) - (std::int64_t{1} << bits);
    return static_cast<std::int64_t>(raw);
}

bool WriteField(std::span<std::uint8_t> block, const FieldLayout& f, std::int64_t value)
{
    // The layout test comes first, since the limits have a meaning only for a usable field.
    if (!Usable(block.size(), f) || value < FieldMin(f) || value > FieldMax(f))
        return false;
    const std::uint32_t owned = OwnedBits(f);
    const std::uint32_t bits = static_cast<std::uint32_t>(value) << std::countr_zero(owned);
    // The stored word is read back to keep its other bits: 1 written to byte 0xAF with mask 0x30
    // gives 0x8F | 0x10 = 0x9F. The mask also trims the high ones a negative value brings along.
    const std::uint32_t word = (ReadWord(block, f) & ~owned) | (bits & owned);
    WriteWord(block, f, word);
    return true;
}

std::string FormatScaled(std::int64_t value, int decimals)
{
    const bool negative = value < 0;
    // Digits of the magnitude, computed without overflowing at the minimum.
    std::string digits;
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // Runs at least once, so that zero yields the digit 0 and not an empty text.
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude);
    const std::size_t places = decimals > 0 ? static_cast<std::size_t>(decimals) : 0;
    // Pads until one digit stands before the point: (-5, 2) turns "5" into "005", split into "0"
    // and "05".
    if (digits.size() <= places)
        digits.insert(0, places + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - places);
    std::string fraction = digits.substr(digits.size() - places);
    // Only zeros behind the point are dropped, so (310, 0) stays "310".
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string text = negative && (whole != "0" || !fraction.empty()) ? "-" : "";
    text += whole;
    if (!fraction.empty())
        text += "." + fraction;
    return text;
}

// Spaces around the address are dropped, but none are taken inside it, because from_chars accepts
// neither leading spaces nor a plus sign.
std::optional<std::uint32_t> ParseIpv4(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::uint32_t address = 0;
    for (int field = 0; field < 4; ++field) {
        if (field > 0) {
            if (text.empty() || text.front() != '.')
                return std::nullopt;
            text.remove_prefix(1);
        }
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        const auto used = static_cast<std::size_t>(end - text.data());
        // At most three digits are taken, so "0010" is refused while "010" reads as decimal 10.
        if (error != std::errc{} || used == 0 || used > 3 || value > 255)
            return std::nullopt;
        text.remove_prefix(used);
        address = address << 8 | value;
    }
    // Anything left over, such as a fifth number, refuses the whole text.
    if (!text.empty())
        return std::nullopt;
    return address;
}

std::string FormatIpv4(std::uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xFF) + "." +
           std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::size_t ItemListSize(const ItemListLayout& layout, std::size_t n)
{
    // The larger end counts, since a layout may place the count behind the items.
    return std::max(layout.count.offset + layout.count.width, layout.firstItem + n * layout.stride);
}

std::optional<std::vector<std::vector<std::uint8_t>>> DecodeItemList(
    std::span<const std::uint8_t> bytes, const ItemListLayout& layout)
{
    FieldLayout count = layout.count;
    // Forced unsigned, or a large count could read as negative and turn into a huge size.
    count.isSigned = false;
    const std::optional<std::int64_t> n = ReadField(bytes, count);
    if (!n || layout.stride == 0)
        return std::nullopt;
    const std::size_t claimed = static_cast<std::size_t>(*n);
    if (claimed > layout.maxItems)
        return std::nullopt;
    // Dividing the room left avoids the overflow that multiplying the claimed count could cause.
    // With items from byte 4 and a stride of 4, 12 bytes hold (12 - 4) / 4 = 2, so a claim of 3 is
    // refused. An empty list needs no room beyond its count.
    if (claimed > 0 && (layout.firstItem > bytes.size() ||
                        claimed > (bytes.size() - layout.firstItem) / layout.stride))
        return std::nullopt;
    std::vector<std::vector<std::uint8_t>> items;
    items.reserve(claimed);
    for (std::size_t i = 0; i < claimed; ++i) {
        const auto item = bytes.subspan(layout.firstItem + i * layout.stride, layout.stride);
        // Each item is copied, so the result does not depend on the reply's bytes staying alive.
        items.emplace_back(item.begin(), item.end());
    }
    return items;
}

bool EncodeItemList(std::span<std::uint8_t> out, const ItemListLayout& layout,
                    const std::vector<std::vector<std::uint8_t>>& items)
{
    if (layout.stride == 0 || items.size() > layout.maxItems || ItemListSize(layout, items.size()) > out.size())
        return false;
    for (const auto& item : items) {
        if (item.size() != layout.stride)
            return false;
    }
    FieldLayout count = layout.count;
    count.isSigned = false;
    // The last check that can fail, such as 256 items for a one-byte count, and still ahead of the
    // items, so a refusal leaves out unchanged. Bytes behind the last item keep what they held.
    if (!WriteField(out, count, static_cast<std::int64_t>(items.size())))
        return false;
    for (std::size_t i = 0; i < items.size(); ++i)
        std::copy(items[i].begin(), items[i].end(), out.begin() + static_cast<std::ptrdiff_t>(layout.firstItem + i * layout.stride));
    return true;
}

// The spans refer to the caller's bytes, which have to outlive them. With records of 10 bytes, 23
// bytes give two; a record size of 0 gives none and avoids a division by zero.
std::vector<std::span<const std::uint8_t>> SplitRecords(std::span<const std::uint8_t> bytes, std::size_t recordSize,
                                                        std::size_t maxRecords)
{
    std::vector<std::span<const std::uint8_t>> records;
    if (recordSize == 0)
        return records;
    const std::size_t n = std::min(bytes.size() / recordSize, maxRecords);
    records.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        records.push_back(bytes.subspan(i * recordSize, recordSize));
    return records;
}

std::optional<std::vector<std::uint8_t>> JoinChunks(std::span<const std::vector<std::uint8_t>> replies,
                                                    std::size_t echoSize, std::size_t chunkSize)
{
    std::vector<std::uint8_t> table;
    table.reserve(replies.size() * chunkSize);
    for (const std::vector<std::uint8_t>& reply : replies) {
        // The echo is tested first, because the subtraction would wrap around on a shorter reply.
        // No replies at all give an empty table, not nullopt.
        if (reply.size() < echoSize || reply.size() - echoSize < chunkSize)
            return std::nullopt;
        const auto chunk = reply.begin() + static_cast<std::ptrdiff_t>(echoSize);
        table.insert(table.end(), chunk, chunk + static_cast<std::ptrdiff_t>(chunkSize));
    }
    return table;
}

}  // namespace vek
