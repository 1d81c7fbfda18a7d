#pragma once
// The teletext multiplexer's PID pass list of one input channel (family
// 0x43): read 47 43 13 ch, answered with the echo, a pair count and
// {old PID, new PID} pairs big-endian; written 47 43 12 ch n pairs in a
// datagram of 1500 bytes, zeros behind the last pair.
//
//   if (auto read = ReadTelePidPassReply(reply, 2)) ...read->list.count pairs, read->whole
//   const auto datagram = BuildTelePidPassWrite(3, table.Slot(3));
#include "core/PidPassTable.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vek {

// The echo, the count and every pair a channel may keep.
constexpr int kTelePidPassReply = 5 + 4 * kMaxPidPassItems;
constexpr int kTelePidPassDatagram = 1500;

struct TelePidPassReply {
    PidPassList list{};  // the pairs the reply carries whole, at most its count
    // Every pair the reply counts is there: a count beyond what came is a
    // list only partly read, never the unit's whole list.
    bool whole = false;
};

// nullopt unless the reply echoes the request of channel and holds its count.
std::optional<TelePidPassReply> ReadTelePidPassReply(std::span<const std::uint8_t> reply, int channel);
// Empty when the list's count lies outside 0..64.
std::vector<std::uint8_t> BuildTelePidPassWrite(int channel, const PidPassList& list);

}  // namespace vek
