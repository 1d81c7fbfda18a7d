#pragma once
// The replies of the IP decoder (0x59) and the IP gateway receiver (0x67)
// beyond program lists: the route table, the audio PIDs and selection of a
// decoder channel, and the rate block of the monitor. Each decoder takes the
// bytes behind the echo and keeps only what they carry in full.
#include "core/ByteCursor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vek {

inline constexpr int kIpDecoderChannels = 12;

// Twelve RouteEntry records {input 1..12, program position + 1, output or 0},
// entry n - 1 for output n.
inline constexpr std::size_t kRouteEntrySize = 3;
inline constexpr std::size_t kRouteTableSize = kIpDecoderChannels * kRouteEntrySize;
using RouteTable = std::array<std::uint8_t, kRouteTableSize>;

// The table behind the echo; nothing when the payload is shorter.
std::optional<RouteTable> DecodeRouteTable(ReplyBytes payload);
// Output (1..12) fed by program position (from 0) of input (1..12). Throws
// std::out_of_range for a channel outside 1..12.
void RouteProgram(RouteTable& table, int output, int input, int position);
// Switches the output off; its input and program stay as read.
void RouteOff(RouteTable& table, int output);

// An AudioPidList holds at most this many PIDs.
inline constexpr std::size_t kMaxAudioPids = 128;
// Count byte, then the PIDs most significant byte first; cut to 128 and to
// the PIDs the payload carries whole.
std::vector<std::uint16_t> DecodeAudioPids(ReplyBytes payload);

// Byte n - 1: the chosen audio stream of channel n (1-based position).
using AudioSelection = std::array<std::uint8_t, kIpDecoderChannels>;
std::optional<AudioSelection> DecodeAudioSelection(ReplyBytes payload);

// The monitor's rate block, kbit/s: the twelve channels and the total.
struct ChannelRates {
    std::array<std::uint32_t, kIpDecoderChannels> channel{};
    std::uint32_t total = 0;
};
// 52-byte blocks carry the channels in values 0-11 and the total in 12;
// 108-byte blocks in 14-25 and 26. Values least significant byte first.
// Nothing when the payload is shorter than the block.
std::optional<ChannelRates> DecodeChannelRates(ReplyBytes payload, std::size_t blockSize);

}  // namespace vek
