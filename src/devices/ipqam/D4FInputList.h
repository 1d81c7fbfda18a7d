#pragma once
// The input list of the 0x4F card: ip:port entries kept per output (47 4F
// 2B count, 2A read, 27 add, 28 modify, 29 delete), each entry's live
// status (2D), the output's rate (22) and the output's input selection
// (26 read, 25 write). Decoders are pure; the requests report failure
// through their result and show nothing.
//
//   RemuxTarget t = RemuxTarget::Of(context, card);
//   if (auto e = D4FReadInputListEntry(t, output, 1)) ... e->address ...
#include "core/ByteCursor.h"
#include "devices/ipqam/CardStatus.h"
#include "devices/ipqam/RemuxCommands.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vek {

// 9 bytes big-endian: address (first dotted byte first), port, multicast.
struct InputListEntry {
    std::uint32_t address = 0;
    std::uint32_t port = 0;  // the unit's word; a port typed is at most 16 bits
    std::uint8_t multicast = 0;  // the unit's byte: non-zero = multicast
    bool operator==(const InputListEntry&) const = default;
};
inline constexpr std::size_t kInputListEntrySize = 9;

// Input selection: a 32-bit count, then one flag byte per input.
inline constexpr std::size_t kInputSelectBlockSize = 516;
inline constexpr std::size_t kInputSelectMaxInputs = 512;
// The unit mixes at most this many selected inputs into one output.
inline constexpr int kMaxSelectedInputs = 32;

// None when the payload is shorter than an entry.
std::optional<InputListEntry> DecodeInputListEntry(ReplyBytes payload);
std::array<std::uint8_t, kInputListEntrySize> EncodeInputListEntry(const InputListEntry& entry);

// Input selection flags: 1 takes the input, 0 leaves it; the unit may hold
// other bytes, which go back as given.
inline constexpr std::uint8_t kInputSelected = 1;
inline constexpr std::uint8_t kInputNotSelected = 0;

// One flag byte per input, as the unit gives it; none without a whole count,
// with a count beyond the block's 512 flags or with fewer flags than it says:
// a selection cut short would go back shorter than the unit's.
std::optional<std::vector<std::uint8_t>> DecodeInputSelect(ReplyBytes block);
// Flags beyond 512 are dropped; the rest of the block is zero.
std::array<std::uint8_t, kInputSelectBlockSize> EncodeInputSelect(const std::vector<std::uint8_t>& flags);

// The 32-bit rate at reply byte 13 of 47 4F 22; none when the reply is short.
std::optional<std::uint32_t> DecodeOutputRate(ReplyBytes reply);

// None when no reply came or it is too short to hold the count.
std::optional<int> D4FReadInputListCount(const RemuxTarget& t, int output);
// idx counts from 1; none without a whole entry in the reply.
std::optional<InputListEntry> D4FReadInputListEntry(const RemuxTarget& t, int output, int idx);
// False when the unit did not answer.
bool D4FAddInputListEntry(const RemuxTarget& t, int output, const InputListEntry& entry);
bool D4FModifyInputListEntry(const RemuxTarget& t, int output, const InputListEntry& old,
                             const InputListEntry& edited);
bool D4FDeleteInputListEntry(const RemuxTarget& t, int output, int idx);
// All zero when no reply came (rates of 0).
IpInputStatus D4FReadInputEntryStatus(const RemuxTarget& t, int output, int idx);
// None when no reply came or it carries fewer flags than its count.
std::optional<std::vector<std::uint8_t>> D4FReadInputSelect(const RemuxTarget& t, int output);
void D4FWriteInputSelect(const RemuxTarget& t, int output, const std::vector<std::uint8_t>& flags);
// Sent on a socket of its own to the owner frame's address.
std::optional<std::uint32_t> D4FReadOutputRate(const std::string& ip, int port, int card, int output,
                                               int timeoutMs);

}  // namespace vek
