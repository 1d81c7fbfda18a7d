#pragma once
// The wire side of fixed-layout parameter blocks: where a field sits, how its
// bytes make a number, and the item lists (count + fixed-stride items) that
// some blocks carry. Standard library only; the controls that show the fields
// are bound in frames/BlockBinding.h.
//
//   FieldLayout freq{.offset = 6, .width = 4, .isSigned = true};   // little-endian by default
//   std::optional<std::int64_t> v = ReadField(block, freq);       // nullopt: does not fit
//   WriteField(block, freq, 474000);                               // false: value or place wrong
//   FieldLayout mode{.offset = 3, .width = 1, .mask = 0x30};       // bits 5-4 of byte 3
//   FormatScaled(35, 1) == "3.5";  FormatScaled(310, 1) == "31"
#include "core/ByteCursor.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

struct FieldLayout {
    std::size_t offset = 0;
    std::size_t width = 1;  // 1 to 4 for numbers
    ByteOrder order = ByteOrder::LittleEndian;
    bool isSigned = false;
    // The bits of the stored word that the field owns, shifted down to bit 0
    // on reading; 0: the whole word. Other bits keep what the block held.
    std::uint32_t mask = 0;
};

// A number field of width 1 to 4 whose mask fits its width and that lies
// inside a block of blockSize bytes.
constexpr bool IsNumberLayout(const FieldLayout& f)
{
    if (f.width < 1 || f.width > 4)
        return false;
    if (f.mask == 0)
        return true;
    return f.width == 4 || f.mask < (std::uint32_t{1} << (8 * f.width));
}
constexpr bool FitsBlock(std::size_t offset, std::size_t width, std::size_t blockSize)
{
    return width <= blockSize && offset <= blockSize - width;
}

// The smallest and largest value a number field holds.
std::int64_t FieldMin(const FieldLayout& f);
std::int64_t FieldMax(const FieldLayout& f);

std::optional<std::int64_t> ReadField(std::span<const std::uint8_t> block, const FieldLayout& f);
// Writes only when the field fits the block and the value lies in
// FieldMin..FieldMax; the block is untouched otherwise.
bool WriteField(std::span<std::uint8_t> block, const FieldLayout& f, std::int64_t value);

// value / 10^decimals in its shortest exact decimal text: (35, 1) "3.5",
// (310, 1) "31", (-5, 2) "-0.05". Decimals below 0 count as 0.
std::string FormatScaled(std::int64_t value, int decimals);

// An IPv4 address as a word with the first dotted number in the high byte
// ("10.1.2.3" -> 0x0A010203); nullopt unless four numbers 0..255 with dots.
// A field stores the word in its own byte order: big-endian puts the first
// number in the lowest-addressed byte, little-endian in the highest.
std::optional<std::uint32_t> ParseIpv4(std::string_view text);
std::string FormatIpv4(std::uint32_t address);

// A list of fixed-stride items behind a count: PID pass items, PID maps,
// program on/off rows.
struct ItemListLayout {
    FieldLayout count;          // where the count sits (an unsigned number field)
    std::size_t firstItem = 0;  // offset of item 0
    std::size_t stride = 1;     // bytes per item
    std::size_t maxItems = 0;   // the most the list holds
};

// The items the bytes carry: the count, bounded by maxItems and by the items
// the bytes hold in full. nullopt when the count field itself is missing or
// the count exceeds either bound (a reply that claims more than it carries is
// refused, not cut).
std::optional<std::vector<std::vector<std::uint8_t>>> DecodeItemList(
    std::span<const std::uint8_t> bytes, const ItemListLayout& layout);
// Writes the count and the items into out (which must hold them); items of a
// length other than the stride, or more than maxItems, write nothing.
bool EncodeItemList(std::span<std::uint8_t> out, const ItemListLayout& layout,
                    const std::vector<std::vector<std::uint8_t>>& items);
// The bytes a list of n items takes from the start of its block.
std::size_t ItemListSize(const ItemListLayout& layout, std::size_t n);

// Records of a fixed size laid end to end without a count (status tables):
// the records the bytes carry in full, at most maxRecords; a record cut short
// by the end of the bytes is not among them.
std::vector<std::span<const std::uint8_t>> SplitRecords(std::span<const std::uint8_t> bytes, std::size_t recordSize,
                                                        std::size_t maxRecords);

// A table read in chunks, one reply per chunk: the chunks behind each reply's
// echo of echoSize bytes, joined in order. nullopt when any reply is shorter
// than its echo and chunkSize bytes, so a table is taken whole or not at all;
// bytes beyond chunkSize in a reply are not part of the table.
std::optional<std::vector<std::uint8_t>> JoinChunks(std::span<const std::vector<std::uint8_t>> replies,
                                                    std::size_t echoSize, std::size_t chunkSize);

}  // namespace vek
