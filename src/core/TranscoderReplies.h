#pragma once
// What the transcoders answer beside their blocks: the program list of the
// input (38-byte entries behind a 3-byte header) and the search status.
#include "core/ByteCursor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vek {

constexpr std::size_t kTranscoderEntrySize = 38;
constexpr std::size_t kTranscoderListHeader = 3;
// The page's selection table, list and grid hold this many.
constexpr std::size_t kMaxTranscoderPrograms = 256;

struct TranscoderProgramEntry {
    std::string name;  // up to the first zero of its 32 bytes
    bool scrambled = false;
};

// The entries of an assembled list reply (header included): as many whole
// entries as it carries, at most kMaxTranscoderPrograms.
std::vector<TranscoderProgramEntry> DecodeTranscoderPrograms(ReplyBytes assembled);

constexpr std::size_t kSearchStatusSize = 15;

struct SearchStatusReply {
    std::uint8_t state = 0;  // 1..3 progress (3 done), 4 stopped, 254 nothing found, 255 no lock
    std::uint8_t strength = 0;
    std::uint8_t quality = 0;
    std::uint8_t found = 0;
};

// The payload behind the echo; nullopt when shorter than the reply's 15 bytes.
std::optional<SearchStatusReply> DecodeSearchStatus(ReplyBytes payload);

}  // namespace vek
