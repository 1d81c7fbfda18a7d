#pragma once
// One program as the ISDB-T remultiplexer encodes it (numbers little-endian):
// a 32-bit total length, then elements {16-bit tag, 32-bit length, value}:
//   0x81 program number, PMT PID, PCR PID (+ 6 reserved bytes)
//   0x82 output and layers (scrambled-flag and selection-flag bytes)
//   0x83 service descriptors: service type, provider and program name
//   0x84 stream items, each a 32-bit length and elements 0x70 {type, -, PID}
// The reader stays within the total length and each stream item within its
// own, skips an unknown tag by its stated length and refuses a program with
// more streams, or a longer name or provider, than the record holds. A name
// of the record's full 34 characters is read whole, without a terminator.
#include "core/ByteCursor.h"
#include "core/ProgramRecords.h"

#include <optional>
#include <vector>

namespace vek {

// The program; channel and index stay 0 for the caller to set. The second
// member is the number of bytes the TLV took, total length included.
struct DecodedIsdbProgram {
    IsdbProgramRecord record;
    std::size_t size;
};
std::optional<DecodedIsdbProgram> DecodeIsdbProgramTlv(ReplyBytes bytes);

// 0x81, 0x83 with one service descriptor and 0x84 with one 0x70 per stream;
// no 0x82 (the placement is the unit's). Empty when the names do not fit a
// descriptor; a name filling its record field goes out whole.
std::vector<std::uint8_t> EncodeIsdbProgramTlv(const IsdbProgramRecord& record);

}  // namespace vek
