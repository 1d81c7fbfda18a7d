/*
 * Turns blocks read from a unit into the bytes a button press should send. One function patches
 * its own copy of a block when kind, button, header and length fit, and otherwise returns it as it
 * came. The other pairs blocks of two kinds from one set and builds a new message from each usable
 * pair. Both check lengths before they reach past the header, and neither keeps state between
 * calls.
 */
#include "EdgeWriteRules.h"

#include <algorithm>
#include <array>

namespace vek::test {

namespace {

constexpr std::size_t kBlockHead = 3;  // 47, the kind, the command

bool ResetsTheCounter(int type) { return type == 0x78 || type == 0x92 || type == 0xA0; }

}  // namespace

Bytes AsThePressWritesIt(int type, const std::string& button, Bytes source)
{
    constexpr std::size_t kResetCounter = kBlockHead + 51;
    // The counter sits at 3 + 51 = 54, so a block needs at least 55 bytes before it may be raised.
    if (ResetsTheCounter(type) && button == "btnreset" &&
        StartsWith(source, {0x47, static_cast<std::uint8_t>(type), 0x12}) && source.size() > kResetCounter)
        ++source[kResetCounter];
    constexpr std::size_t kDtmbBlock = 23;
    constexpr std::size_t kPresetAt = kBlockHead + 2;
    constexpr std::array<std::uint8_t, 4> kFirstPreset{3, 1, 2, 1};  // modulation, interleaving, guard, carrier
    // The header carries 0x54 here, not the page's kind 0x13. The exact length of 3 + 23 = 26
    // keeps the four bytes written at 5 to 8 inside the block.
    if (type == 0x13 && button == "btnSubmit" && StartsWith(source, {0x47, 0x54, 0x04}) &&
        source.size() == kBlockHead + kDtmbBlock)
        std::copy(kFirstPreset.begin(), kFirstPreset.end(), source.begin() + kPresetAt);
    return source;
}

std::set<Bytes> QamSelectionsAsSent(const std::set<Bytes>& given)
{
    constexpr std::size_t kInputs = 4;
    constexpr std::size_t kTypes = kBlockHead + 184;
    constexpr std::size_t kQamBlock = 224;
    std::set<Bytes> sent;
    for (const Bytes& block : given) {
        if (!StartsWith(block, {0x47, 0x88, 0x03}) || block.size() != kBlockHead + kQamBlock)
            continue;
        for (const Bytes& lists : given) {
            if (!StartsWith(lists, {0x47, 0x88, 0x16}))
                continue;
            Bytes out{0x47, 0x88, 0x17};
            std::size_t at = kBlockHead;
            bool whole = true;
            for (std::size_t input = 0; input < kInputs && whole; ++input) {
                // An entry is the input number, a count and that many bytes, so a count of 3 moves
                // on by 5. The first bound must come first, as it covers both bytes read after it.
                // A truncated or misnumbered list yields no message.
                whole = at + 2 <= lists.size() && lists[at] == input && at + 2 + lists[at + 1] <= lists.size();
                if (!whole)
                    break;
                const std::size_t end = at + 2 + lists[at + 1];
                constexpr std::uint8_t kIp = 1;
                if (block[kTypes + input] != kIp)
                    out.insert(out.end(), lists.begin() + static_cast<std::ptrdiff_t>(at),
                               lists.begin() + static_cast<std::ptrdiff_t>(end));
                else
                    out.insert(out.end(), {static_cast<std::uint8_t>(input), 0});
                at = end;
            }
            if (whole)
                sent.insert(out);
        }
    }
    return sent;
}

}  // namespace vek::test
