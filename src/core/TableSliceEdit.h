#pragma once
// Parameter slices of the transmux units and the read-modify-write of a
// whole slice. A slice is read with 47 type 01 id (16-bit fields least
// significant byte first) and comes back behind a 9-byte header; it is
// written with 47 type 02 id count length, then its bytes.
//
//   ProgramOnOffTable onOff(4);
//   switch (onOff.Set(ip, 0x85, channel, index, 1)) { ... }
//
// The change of one byte always starts from a fresh read of the unit's
// table: when that read fails nothing is written, so a stale or empty copy
// never reaches the unit.
#include "core/DeviceLink.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek {

constexpr std::size_t kSliceReplyHeader = 9;

// 47 type 01 id-low id-high.
std::vector<u8> SliceReadRequest(u8 type, std::uint16_t id);
// 47 type 02 id count length, then the data.
std::vector<u8> SliceWriteRequest(u8 type, std::uint16_t id, std::uint16_t count, std::span<const u8> data);
// The n bytes from byte 9 of a reply; nullopt when the reply does not carry them.
std::optional<ReplyBytes> SliceReplyData(ReplyBytes reply, std::size_t n);
// The little-endian i32 from byte 9, when the reply carries it.
std::optional<std::int32_t> SliceReplyInt(ReplyBytes reply);

enum class SliceEditResult {
    Written,      // read, changed and written; the unit answered the write
    ReadFailed,   // nothing written
    WriteFailed,  // the write got no answer
};

// Reads slice id (exactly copy.size() bytes) into copy, lets change alter it
// and writes it back whole with the given count word. Requests go to the
// port of the unit selected in the main tree, each waiting 1000 ms.
SliceEditResult EditTableSlice(const std::string& ip, u8 type, std::uint16_t id, std::uint16_t count,
                               std::span<u8> copy, const std::function<void(std::span<u8>)>& change);

// Which program of which input (or output channel) passes: one row of 128
// bytes per channel (1 passed, 0 not), slice 2. The unit decides the rows:
// 4 inputs of a transmux, 2 outputs of a DS3 modulator.
class ProgramOnOffTable {
public:
    static constexpr int kPrograms = 128;
    static constexpr std::uint16_t kSliceId = 2;

    enum class Result { Written, ReadFailed, WriteFailed, OutOfRange };

    // Throws std::invalid_argument for fewer than one row.
    explicit ProgramOnOffTable(int rows);

    // Channel 1..Rows(), program index 0..127; value 0 or 1.
    Result Set(const std::string& ip, u8 type, int channel, int index, u8 value);
    bool InRange(int channel, int index) const
    {
        return channel >= 1 && channel <= rows_ && index >= 0 && index < kPrograms;
    }

    int Rows() const { return rows_; }
    std::span<const u8> Bytes() const { return bytes_; }

private:
    int rows_;
    std::vector<u8> bytes_;
};

}  // namespace vek
