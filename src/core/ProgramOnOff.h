#pragma once
// The program on/off table of the encoder-multiplexers (parameter 2 of the
// unit's parameter scheme): 5 channels x 128 programs, one byte each, 1 = the
// program goes to the output. Read with 47 t 01 02 00 (reply: the echo, two
// bytes, the length word least significant byte first at 7-8, the table from
// 9), written with 47 t 02 02 00 01 00, the length word as read and the table.
//
//   auto read = DecodeProgramOnOffReply(reply, 0x48);   // nullopt: no whole table
//   read->table[OnOffEntry(2, 5)] = 1;                  // channel 2, index 5: entry 133
//   send(ProgramOnOffWriteRequest(0x48, *read));
#include "core/ByteCursor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vek {

constexpr int kOnOffChannels = 5;
constexpr std::size_t kOnOffStride = 128;
constexpr std::size_t kOnOffBytes = kOnOffChannels * kOnOffStride;
constexpr std::size_t kOnOffReplyHeader = 9;

struct ProgramOnOff {
    std::uint16_t length = 0;  // as the unit gave it; written back unchanged
    std::array<std::uint8_t, kOnOffBytes> table{};
};

// The entry of a program, or nullopt for a channel outside 1..5 or an index
// outside 0..127 (it would switch a program of another channel).
std::optional<std::size_t> OnOffEntry(int channel, int index);

std::vector<std::uint8_t> ProgramOnOffReadRequest(std::uint8_t type);
// nullopt unless the reply echoes the read request, its length word is at
// most 640 and it carries the whole table: a table cut short would deselect
// every program behind the cut when written back.
std::optional<ProgramOnOff> DecodeProgramOnOffReply(ReplyBytes reply, std::uint8_t type);
std::vector<std::uint8_t> ProgramOnOffWriteRequest(std::uint8_t type, const ProgramOnOff& onOff);

}  // namespace vek
