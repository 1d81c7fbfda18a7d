#pragma once
// What the H.264-to-MPEG-2 transcoder answers beside its blocks: the status
// of its inputs and output, and the names of its audio tracks.
#include "core/ByteCursor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace vek {

constexpr std::size_t kDA0StatusSize = 16;

struct DA0Status {
    std::uint32_t programCount = 0;
    std::uint32_t bitrateKbps = 0;
    // ASI1, ASI2, encoder, IP input locked, then the alarm lamp: 1 lights green.
    std::array<std::uint8_t, 5> lamps{};
};

// The payload behind the echo; nullopt when shorter than the 16 bytes.
std::optional<DA0Status> DecodeDA0Status(ReplyBytes payload);

constexpr std::size_t kDA0AudioTracks = 32;
constexpr std::size_t kDA0AudioNameSize = 32;
// One unused byte, then 32 names of 32 bytes.
constexpr std::size_t kDA0AudioNamesSize = 1 + kDA0AudioTracks * kDA0AudioNameSize;

using DA0AudioNames = std::array<std::string, kDA0AudioTracks>;

// Each name up to its first zero; nullopt when the payload is shorter than 1025 bytes.
std::optional<DA0AudioNames> DecodeDA0AudioNames(ReplyBytes payload);

}  // namespace vek
