#pragma once
// The replies and requests of the IP gateway multiplexer (type 0x69) that
// change which programs of an input go out: the per-input selection table
// (one byte per program of the input's list, 1 = multiplexed), the source of
// an output program, and the edited program sent back to an output.
//
//   auto table = DecodeSelectionTable(reply);          // 47 69 13 a k + k bytes
//   if (table && MarkSelection(*table, p, true)) send(SelectionTableWrite(a, *table));
//
// Every reader takes only what the reply carries in full and refuses
// channels and positions outside what the unit has.
#include "core/ByteCursor.h"
#include "core/ProgramRecords.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vek {

inline constexpr std::uint8_t kGatewayMuxType = 0x69;
// Twelve IP inputs and the ASI input; outputs likewise numbered 1..13.
inline constexpr int kGatewayMuxChannels = 13;

using SelectionTable = std::vector<std::uint8_t>;

// The reply to 47 69 13 a: the echo, count k in byte 4, k bytes from byte 5.
// Nothing when the reply does not echo 47 69 13 or ends before its k bytes.
std::optional<SelectionTable> DecodeSelectionTable(ReplyBytes reply);
// Sets (or clears) the program's byte; false, the table unchanged, for a
// position the table does not hold.
bool MarkSelection(SelectionTable& table, int position, bool selected);
// 47 69 14 a k + the k bytes; empty for an input outside 1..13 or a table
// of more than 255 bytes.
std::vector<std::uint8_t> SelectionTableWrite(int input, const SelectionTable& table);

// Where an output program comes from: input 1..13, position in its list from 0.
struct ProgramSource {
    int input = 0;
    int position = 0;
};
// The reply to 47 69 15 c q: source input in byte 5, position + 1 in byte 6.
// Nothing for a short reply, no echo of 47 69 15, an input outside 1..13 or
// a position byte of 0.
std::optional<ProgramSource> DecodeProgramSource(ReplyBytes reply);

// 47 69 05 c L P + the program's TLV (A0 to A5): L = TLV + 2 and P =
// position + 1, both most significant byte first. Empty for an output
// outside 1..13, a position beyond 16 bits or a record that does not pack.
std::vector<std::uint8_t> ModifyProgramDatagram(int output, int position, const ProgramRecord& record);

}  // namespace vek
