#pragma once
// The program lists of the 4-in-1 QAM modulator's inputs and the programs
// each input does not pass on.
//
// Program list (reply to 47 88 18 n): 4-byte echo, count at byte 4, then one
// 16-byte record per program (length byte, up to 15 name bytes).
// Unselected lists (behind the 3-byte echo of 47 88 16, and the data of
// 47 88 17): per input in order {input index, count, count program indices}.
#include "core/ByteCursor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek {

inline constexpr int kQamInputs = 4;
inline constexpr std::size_t kQamProgramListReply = 1024;
inline constexpr std::size_t kQamProgramRecord = 16;
inline constexpr std::size_t kQamProgramNameMax = 15;
// What a 1024-byte reply holds behind its 5-byte head.
inline constexpr std::size_t kQamMaxPrograms = (kQamProgramListReply - 5) / kQamProgramRecord;

// The names of the programs; nothing when the reply is no list (shorter than
// its head). A count beyond the records received or beyond 63 keeps the
// records that came whole; a name length above 15 is cut to 15.
std::optional<std::vector<std::string>> DecodeQamProgramList(ReplyBytes reply);

using QamUnselected = std::array<std::vector<std::uint8_t>, kQamInputs>;

// The four entries behind the echo; nothing when an entry is cut short or
// names an input out of order.
std::optional<QamUnselected> DecodeQamUnselected(ReplyBytes lists);
// The data of 47 88 17: each entry {input, count, indices}; nothing when an
// entry holds more indices than its count byte tells (255).
std::optional<std::vector<std::uint8_t>> EncodeQamUnselected(const QamUnselected& lists);

// The indices an entry's count byte tells at most.
inline constexpr std::size_t kQamMostUnselected = 255;

// One input's entry as a Set sends it back. read: the entry the unit gave;
// passes: the marks of the programs the input's list shows, passes[p] for
// program p. While the marks say of each shown program what the entry says
// (held back or not), the entry goes back as read: its order, its repeats
// and its indices past the shown list kept. Otherwise: the shown programs
// not passing, ascending, then the entry's indices past the shown list in
// the entry's order. May hold more than kQamMostUnselected.
std::vector<std::uint8_t> QamEntryFromMarks(std::span<const std::uint8_t> read, const std::vector<bool>& passes);

}  // namespace vek
