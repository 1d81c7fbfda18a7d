#pragma once
// The single-output multiplexer's PID pass list of one input channel on the
// wire: a count n, then n pairs (old PID, new PID), 16-bit big-endian each.
//
//   47 13 ch                  -> 47 13 ch n pairs...   (the read)
//   47 12 ch n pairs... 00..  (the write, always 140 bytes, no reply)
//
//   auto pairs = ReadMuxPidPassReply(reply);              // what the reply carries
//   if (!MuxPidPassReplyWhole(reply, 3)) ...              // not channel 3's whole list
//   if (auto datagram = BuildMuxPidPassWrite(3, pairs)) send(*datagram);
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vek {

struct MuxPidPassPair {
    std::uint16_t oldPid = 0;
    std::uint16_t newPid = 0;
    bool operator==(const MuxPidPassPair&) const = default;
};

inline constexpr int kMuxPidPassDatagram = 140;
inline constexpr int kMuxPidPassMaxPairs = (kMuxPidPassDatagram - 4) / 4;  // 34

// The pairs of a read reply: at most its count, and only whole pairs the
// reply carries; none from a reply without its count.
std::vector<MuxPidPassPair> ReadMuxPidPassReply(std::span<const std::uint8_t> reply);
// Whether the reply is the read reply of channel (47 13 ch) that carries
// every pair it counts; a reply longer than a write can carry is never whole.
bool MuxPidPassReplyWhole(std::span<const std::uint8_t> reply, int channel);

// The write of a channel; nullopt for more pairs than the datagram holds.
std::optional<std::vector<std::uint8_t>> BuildMuxPidPassWrite(int channel, const std::vector<MuxPidPassPair>& pairs);

}  // namespace vek
