#pragma once
// What the stand-alone scramblers send back (the family byte is the caller's:
// more than one type shares these replies): the program list entries and
// the status reply with its ASI input rate and connection flags.
//
//   auto programs = ParseScramblerPrograms(list->bytes);   // whole entries, at most 256
//   if (auto s = DecodeScramblerStatus(reply)) text = AsiRateText(AsiRateKbps(s->packets));
#include "core/ByteCursor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vek {

struct ScramblerProgram {
    static constexpr std::size_t kEntrySize = 46;
    static constexpr std::size_t kMaxStreams = 8;

    std::uint16_t number = 0;
    std::uint16_t pmtPid = 0;
    std::uint16_t pcrPid = 0;
    std::vector<std::uint8_t> streamTypes;  // up to the first 0, at most 8
    std::vector<std::uint16_t> streamPids;  // 13-bit PIDs, one per type
    std::string name;                       // up to the first zero byte, at most 15
};

// The per-program arrays of the unit hold this many.
constexpr std::size_t kScramblerMaxPrograms = 256;

// The joined list data of a program list reply: its whole entries in order,
// at most 256; a trailing part shorter than an entry is ignored.
std::vector<ScramblerProgram> ParseScramblerPrograms(ReplyBytes listData);

struct ScramblerStatus {
    std::uint16_t packets = 0;  // ASI input packet count
    std::uint8_t flags = 0;     // a set bit: that connection is down
};

// nullopt for a reply shorter than its 6 bytes; the echo is not checked.
std::optional<ScramblerStatus> DecodeScramblerStatus(ReplyBytes reply);
// kbit/s from the packet count, in the unit's 32-bit integer steps.
std::uint32_t AsiRateKbps(std::uint16_t packets);
// Mbit/s with at most three decimals and no trailing zeros: "0.142", "11.75", "0".
std::string AsiRateText(std::uint32_t kbps);

struct ConnectionFaults {
    bool ecmg = false;
    bool emmg = false;
};
// The flags of channel 1 to 4; none for another channel.
ConnectionFaults ChannelFaults(std::uint8_t flags, int channel);

}  // namespace vek
