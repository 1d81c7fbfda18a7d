/*
 * Decodes the reply in two passes: first the fixed-size entries, then the tail of variable length,
 * whose program numbers and CA blocks are attached to the entries by position. There is no error
 * result: a short reply gives a list holding what its bytes carry.
 */
#include "core/CompactOutputList.h"

#include <algorithm>
#include <cstddef>

namespace vek {

namespace {

constexpr std::size_t kOutputEntryStart = 4;
constexpr std::size_t kOutputEntrySize = 36;
constexpr std::size_t kOutputNameBytes = 14;
constexpr int kOutputShownCaSystems = 2;

class OutputListBytes {
public:
    explicit OutputListBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // Comparing n with what is left, instead of adding it to at, keeps a large offset from
    // wrapping around.
    bool Has(std::size_t at, std::size_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }
    std::uint8_t U8(std::size_t at) const { return Has(at, 1) ? bytes_[at] : 0; }
    std::uint16_t Le(std::size_t at) const
    {
        return Has(at, 2) ? static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8) : 0;
    }
    std::uint16_t Be(std::size_t at) const
    {
        return Has(at, 2) ? static_cast<std::uint16_t>(bytes_[at] << 8 | bytes_[at + 1]) : 0;
    }
    std::size_t size() const { return bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
};

}  // namespace

CompactOutputList ReadCompactOutputList(std::span<const std::uint8_t> reply)
{
    const OutputListBytes b(reply);
    CompactOutputList list;
    if (!b.Has(3, 1))
        return list;
    const std::size_t n = b.U8(3);
    list.announced = static_cast<int>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = kOutputEntryStart + kOutputEntrySize * i;
        // A partly received entry is dropped whole, and those after it lie further out still. Two
        // entries need 4 + 72 = 76 bytes.
        if (!b.Has(at, kOutputEntrySize))
            break;
        CompactOutputEntry e;
        e.position = static_cast<int>(i);
        e.pmtPid = b.Le(at) & 0x1FFF;
        e.pcrPid = b.Le(at + 2) & 0x1FFF;
        for (std::size_t j = 0; j < e.streamWords.size(); ++j)
            e.streamWords[j] = b.Le(at + 4 + 2 * j);
        for (std::size_t k = 0; k < kOutputNameBytes && b.U8(at + 20 + k) != 0; ++k)
            e.name.push_back(static_cast<char>(b.U8(at + 20 + k)));
        e.routed = b.U8(at + 35) != 0;
        list.entries.push_back(e);
    }

    // The tail behind all N entries; a reply cut short of them has none.
    const std::size_t tail = kOutputEntryStart + kOutputEntrySize * n;
    if (!b.Has(tail, 2))
        return list;
    const std::size_t numbersLength = b.U8(tail + 1);
    const std::size_t numbersAt = tail + 2;
    // The check above guarantees numbersAt <= size, so the subtraction cannot wrap. The division
    // drops an odd last byte.
    const std::size_t numbered = std::min(numbersLength, b.size() - numbersAt) / 2;
    for (CompactOutputEntry& e : list.entries)
        if (static_cast<std::size_t>(e.position) < numbered)
            e.programNumber = b.Be(numbersAt + 2 * static_cast<std::size_t>(e.position));

    // Skips the tail's marker and length, the numbers and the CA marker. With N = 2 and four bytes
    // of numbers, the tail is at 76, the numbers at 78 and the CA length at 83.
    const std::size_t caLengthAt = tail + 3 + numbersLength;
    if (!b.Has(caLengthAt, 1))
        return list;
    const std::size_t caAt = caLengthAt + 1;
    const std::size_t caLength = std::min<std::size_t>(b.U8(caLengthAt), b.size() - std::min(b.size(), caAt));
    const std::size_t blockSize = 3 * n + 4;
    // Only whole blocks count: with N = 2 a block is 10 bytes, so 25 bytes hold two. The cap
    // matches the two slots of scrambled and ecmPid, which w indexes below.
    const std::size_t systems = std::min<std::size_t>(caLength / blockSize, kOutputShownCaSystems);
    for (std::size_t w = 0; w < systems; ++w) {
        const std::size_t block = caAt + w * blockSize;
        list.caSystems.push_back({b.Be(block), b.Be(block + 2)});
        for (CompactOutputEntry& e : list.entries) {
            const std::size_t at = block + 4 + 3 * static_cast<std::size_t>(e.position);
            e.scrambled[w] = b.U8(at);
            e.ecmPid[w] = b.Be(at + 1) & 0x1FFF;
        }
    }
    return list;
}

}  // namespace vek
