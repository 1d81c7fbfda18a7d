#pragma once
// What the HD decoder (type 0x78) answers beside its blocks: its program
// lists (38-byte entries behind a 3-byte header, the name at entry byte 2),
// the track and card names of 47 78 47, and the flags of the programs it
// multiplexes. The search status has the transcoders' layout
// (core/TranscoderReplies.h).
#include "core/ByteCursor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vek {

constexpr std::size_t kD78EntrySize = 38;
constexpr std::size_t kD78ListHeader = 3;
constexpr std::size_t kD78NameOffset = 2;
constexpr std::size_t kD78NameSize = 36;
// The page's lists, grid and card table hold this many programs.
constexpr std::size_t kD78MaxPrograms = 256;

// The names of an assembled list reply (header included): one per whole
// entry, the remainder dropped, at most kD78MaxPrograms; each up to its first zero.
std::vector<std::string> DecodeD78ProgramNames(ReplyBytes assembled);

constexpr std::size_t kD78TrackNameSize = 32;
// The card area after the track names; the page takes this much of it.
constexpr std::size_t kD78CardAreaSize = 1025;

struct D78InfoReply {
    std::vector<std::string> trackNames;
    std::string cardA;
    std::string cardB;
};

// The whole reply to 47 78 47: its echo, the track count n, n names of 32
// bytes and the 1025-byte card area. nullopt for any other reply: a short
// one would put the card names where the tracks end.
std::optional<D78InfoReply> DecodeD78Info(ReplyBytes reply);

// The reply to 47 78 27 01 that says for each of `programs` programs whether
// it is multiplexed: its flag byte at reply byte 5 + i, as the unit gave it
// (1 multiplexed, 0 not; any other byte is the unit's own). nullopt unless
// the reply echoes the request and carries a flag for every program.
std::optional<std::vector<std::uint8_t>> DecodeD78SelectFlags(ReplyBytes reply, std::size_t programs);

}  // namespace vek
