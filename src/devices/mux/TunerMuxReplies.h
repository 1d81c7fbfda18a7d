#pragma once
// The byte side of the tuner multiplexer (type 0x93): its program lists per
// output, program operations, monitor, PID filter and NIT datagrams. Lists
// routed to an output come in the multi-datagram layout one byte higher
// than the input lists (their request is one byte longer) and carry a
// 9-byte head. A program's route byte is a bit set: 1 output A, 2 output B.
#include "core/ByteCursor.h"
#include "core/MultiDatagram.h"
#include "core/MuxItemText.h"
#include "core/ProgramRecords.h"
#include "core/TunerBlock.h"
#include "frames/BlockBinding.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek {

constexpr std::uint8_t kTunerMuxType = 0x93;
constexpr int kTunerMuxInputs = 8;  // six tuners, two ASI inputs
constexpr int kTunerMuxOutputs = 2;
constexpr std::size_t kTunerMuxOutputRecordSize = 20;
constexpr std::size_t kTunerMuxPidFilterDatagram = 1024;

inline constexpr MultiDatagramLayout kTunerMuxRoutedLayout{
    .flagOffset = 7, .countOffset = 11, .payloadOffset = 12, .headKept = 9};

// 47 93 01 / 02: the tuner block, read at the page's port, written to the
// port of the unit selected in the main tree.
BlockExchange TunerMuxParamExchange();
// 47 93 0A o: a 4-byte echo and the 20-byte record of output o (1 A, 2 B);
// 47 93 0B o + record gets no answer.
BlockExchange TunerMuxOutputExchange(int output);

// Whether the record goes to output (1 A, 2 B).
bool RoutedTo(const ProgramRecord& record, int output);

// Joins a routed-list reply and parses it into table (count 0 first). False,
// with the table empty, for a reply refused or ended before its last datagram.
bool ParseTunerMuxRoutedList(const std::vector<ReplyBytes>& datagrams, ProgramTable& table);

// 47 93 05|06 n k+1 o: puts program k of input n on output o, or takes it off.
std::vector<std::uint8_t> TunerMuxRouteRequest(int input, int index, int output, bool select);
// 47 93 07 ch o L(BE) 01 idx+1 and the record's TLV (L bytes). Empty when
// the record cannot be encoded.
std::vector<std::uint8_t> TunerMuxEditRequest(const ProgramRecord& record, int output);

// 47 93 10: echo, u32 rate A, u32 rate B (kbit/s), u8 count A, u8 count B,
// least significant byte first. Nothing unless the reply echoes and carries all.
std::optional<TwoOutputSample> ParseTunerMuxMonitor(ReplyBytes reply);

// Input 1..8 locked: its flag byte (96 + input - 1) is exactly 1.
bool TunerMuxInputLocked(const TunerBlock& block, int input);

// The PID filter table behind the 5-byte echo of 47 93 11 00 o; nothing
// unless the reply echoes the request and carries at least the count.
std::optional<ReplyBytes> TunerMuxPidFilterTable(ReplyBytes reply, int output);
// 47 93 11 01 o and the packed table, zero-filled to 1024 bytes; empty when
// the table does not fit.
std::vector<std::uint8_t> TunerMuxPidFilterWrite(int output, std::span<const std::uint8_t> table);
// Whether the reply echoes the filter write of output o (47 93 11 01 o).
bool IsTunerMuxPidFilterWriteEcho(ReplyBytes reply, int output);

// 47 93 04 o len(LE) and the packets; empty when they pass 65535 bytes.
std::vector<std::uint8_t> TunerMuxNitDatagram(int output, std::span<const std::uint8_t> packets);

// --- exchanges (UI thread: each waits through the one wait) ---

// 47 93 09 n o, each datagram awaited timeoutMs; false with the table empty
// when no whole list came.
bool ReadTunerMuxRoutedList(const std::string& ip, int port, int input, int output, int timeoutMs,
                            ProgramTable& table);

}  // namespace vek
