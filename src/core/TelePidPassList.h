#pragma once
// The teletext multiplexer's PID pass list of one input channel (family
// 0x43): read 47 43 13 ch, answered with the echo, a pair count and
// {old PID, new PID} pairs big-endian; written 47 43 12 ch n pairs in a
// datagram of 1500 bytes, zeros behind the last pair.
//
//   if (auto list = ReadTelePidPassReply(reply, 2)) ...list->count pairs
//   const auto datagram = BuildTelePidPassWrite(3, table.Slot(3));
#include "core/PidPassTable.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vek {

constexpr int kTelePidPassReply = 141;
constexpr int kTelePidPassDatagram = 1500;

// nullopt unless the reply echoes the request of channel and holds its count;
// pairs only as far as the reply carries them whole.
std::optional<PidPassList> ReadTelePidPassReply(std::span<const std::uint8_t> reply, int channel);
// Empty when the list's count lies outside 0..64.
std::vector<std::uint8_t> BuildTelePidPassWrite(int channel, const PidPassList& list);

}  // namespace vek
