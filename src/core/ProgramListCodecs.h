#pragma once
// Program lists as multiplexing devices report them, and the TLV form in
// which a single program is sent back.
//
// One program on the wire (16-bit numbers big-endian):
//   A0 len16 outputSelection scrambled pmtPid programNumber pcrPid
//   A1 len8 {stream_type pid16}...          streams
//   A2 len8 name bytes                      no terminator
//   A3 len8 {ecmPid16}...                   scrambled programs only
//   A5 len8 serviceType P provider[P]       newer firmware only
// The A0 length counts every byte behind the A0 head; 0 marks an empty slot.
// A list is a header, its programs, then (when a program is scrambled) the
// channel's CA list: A4 len8 {caSystemId16 caPid16}...
//
// The parsers take the assembled reply bytes. Every count and length is
// bounded by the reply and by the records: surplus programs, streams, ECM PIDs
// and name characters are skipped (ParseResult::Clamped, and the record's
// listedBeyond tells which, so that it is never packed cut), and a reply that
// ends early keeps the programs read completely (ParseResult::Truncated).
#include "core/ByteCursor.h"
#include "core/ProgramRecords.h"

#include <array>
#include <cstdint>
#include <span>

namespace vek {

struct ProgramTlv {
    static constexpr std::uint8_t kProgram = 0xA0;
    static constexpr std::uint8_t kStreams = 0xA1;
    static constexpr std::uint8_t kName = 0xA2;
    static constexpr std::uint8_t kEcmPids = 0xA3;
    static constexpr std::uint8_t kCaList = 0xA4;
    static constexpr std::uint8_t kService = 0xA5;
    // Largest program the encoders write: all streams, ECM PIDs and text.
    static constexpr std::size_t kMaxSize = 11 + 2 + 3 * kMaxStreams + 2 + kMaxNameChars + 2 +
                                            2 * kMaxEcmPids + 4 + 253;
};

// Newer firmware: 8-byte header (channel in byte 3, count in byte 7), empty
// slots, A3 for scrambled programs, A5, CA list.
ParseResult ParseProgramList(ReplyBytes reply, ProgramTable& table, CaSystemList& ca);
// The same lists without A5.
ParseResult ParseProgramListC(ReplyBytes reply, ProgramTable& table, CaSystemList& ca);
// 9-byte header, count in byte 8.
ParseResult ParseProgramList9(ReplyBytes reply, ProgramTable& table, CaSystemList& ca);
// 4-byte header carrying the count in byte 3; the channel comes from the caller.
ParseResult ParseProgramList4(ReplyBytes reply, std::uint32_t channel, ProgramTable& table, CaSystemList& ca);
// Older lists: the table is not cleared, empty slots are not recognised, and
// the ECM PIDs and CA list that only channel 1 sends are stepped over.
ParseResult ParseProgramListA(ReplyBytes reply, ProgramTable& table);
// Teletext multiplexer lists: like the older lists, but channel 1's ECM PIDs
// and CA list are stored. The cursor is left behind what was read.
ParseResult ParseProgramListB(ByteReader& reply, ProgramTable& table, CaSystemList& ca);
// The scrambled byte each CA system of a compact list gives each program:
// [program][system], for the first kMaxEcmPids systems.
using CompactScrambledBytes = std::array<std::array<std::uint8_t, kMaxEcmPids>, kMaxPrograms>;

// The oldest fixed-size list: a count byte, 36-byte entries, a TLV of
// program numbers and, for channel 1, the CA entries with per-program ECM PIDs.
// A record's ECM PID s is that of CA system s (0 where the system lists
// none); its count reaches the last system that lists one. The record keeps
// one scrambled byte, the first non-zero one; bySystem, when given, gets
// every system's (and zeros for other channels).
ParseResult ParseCompactProgramList(ReplyBytes reply, ProgramTable& table, std::uint32_t channel,
                                    CaSystemList& ca, CompactScrambledBytes* bySystem = nullptr);

// Encoders: return the bytes written, or -1 (nothing usable written) when out
// is too small, the record holds less than the unit listed (listedBeyond) or
// its provider is longer than the A5 length byte counts (253). Counts beyond
// a record's capacity are cut to it and the name to 32 characters, so that
// no length byte wraps.
int PackProgramTlv(const ProgramRecord& record, std::span<std::uint8_t> out);     // A0 A1 A2
int PackProgramTlvCa(const ProgramRecord& record, std::span<std::uint8_t> out);   // + A3 when ECM PIDs
int PackProgramTlvCa2(const ProgramRecord& record, std::span<std::uint8_t> out);  // + A3, A5

}  // namespace vek
