#pragma once
// PID mapping lists on the wire: a count byte, then items of 4 bytes
// {old PID, new PID} or 5 bytes {channel, old PID, new PID}, big-endian.
#include "core/ProgramRecords.h"

#include <cstdint>
#include <span>

namespace vek {

// Read at most 64 items (more: ParseResult::Clamped) and never past the
// bytes; a short reply keeps the items read completely. The 4-byte form
// leaves the items' channel as it was.
ParseResult UnpackPidMapList(std::span<const std::uint8_t> bytes, PidMapList& list);
ParseResult UnpackPidMapList5(std::span<const std::uint8_t> bytes, PidMapList& list);

// Write the list's items (at most 64) without the count byte. Return the
// bytes written, or -1 (nothing usable written) when out is too small.
int PackPidMapList(std::span<std::uint8_t> out, const PidMapList& list);
int PackPidMapList5(std::span<std::uint8_t> out, const PidMapList& list);

}  // namespace vek
