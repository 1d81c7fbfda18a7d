/*
 * Builds and takes apart slice messages, and changes a slice by reading it whole, altering it in
 * memory and writing it back whole. EditTableSlice does all three steps in the caller's buffer.
 * ProgramOnOffTable runs it on a buffer of its own that it keeps between calls, with a callback
 * that sets a single byte.
 */
#include "core/TableSliceEdit.h"

#include "core/ByteCursor.h"
#include "core/Transfers.h"

#include <stdexcept>

namespace vek {

std::vector<u8> SliceReadRequest(u8 type, std::uint16_t id)
{
    std::vector<u8> out(5);
    ByteWriter w(out);
    w.u8(0x47);
    w.u8(type);
    w.u8(0x01);
    w.u16le(id);
    return out;
}

std::vector<u8> SliceWriteRequest(u8 type, std::uint16_t id, std::uint16_t count, std::span<const u8> data)
{
    // A write's header is as long as a reply's: three single bytes and three 16-bit fields make 9.
    // The vector gets its full size first because the writer fills existing bytes and does not
    // grow it.
    std::vector<u8> out(kSliceReplyHeader + data.size());
    ByteWriter w(out);
    w.u8(0x47);
    w.u8(type);
    w.u8(0x02);
    w.u16le(id);
    w.u16le(count);
    w.u16le(static_cast<std::uint16_t>(data.size()));
    w.bytes(data.data(), data.size());
    return out;
}

std::optional<ReplyBytes> SliceReplyData(ReplyBytes reply, std::size_t n)
{
    if (reply.size() < kSliceReplyHeader + n)
        return std::nullopt;
    return reply.subspan(kSliceReplyHeader, n);
}

std::optional<std::int32_t> SliceReplyInt(ReplyBytes reply)
{
    // Asking for exactly 4 bytes covers the length check, so the read below cannot run short.
    // Bytes FF FF FF FF come back as -1.
    const auto data = SliceReplyData(reply, 4);
    if (!data)
        return std::nullopt;
    ByteReader r(*data);
    return static_cast<std::int32_t>(r.u32le());
}

SliceEditResult EditTableSlice(const std::string& ip, u8 type, std::uint16_t id, std::uint16_t count,
                               std::span<u8> copy, const std::function<void(std::span<u8>)>& change)
{
    const int length = static_cast<int>(copy.size());
    if (!ReadTableSlice(ip, type, 0x01, id, copy.data(), length))
        return SliceEditResult::ReadFailed;
    // Runs only on a complete read. The buffer holds the change from here on, also when the write
    // then fails.
    change(copy);
    if (!WriteTableSlice(ip, type, 0x02, id, count, copy.data(), length))
        return SliceEditResult::WriteFailed;
    return SliceEditResult::Written;
}

ProgramOnOffTable::ProgramOnOffTable(int rows) : rows_(rows)
{
    // Tested before the multiplication, where a negative count would turn into a huge size. Four
    // rows take 512 bytes.
    if (rows < 1)
        throw std::invalid_argument("a program on/off table needs at least one row");
    bytes_.assign(static_cast<std::size_t>(rows) * kPrograms, 0);
}

ProgramOnOffTable::Result ProgramOnOffTable::Set(const std::string& ip, u8 type, int channel, int index, u8 value)
{
    // Refuses before any request is sent and keeps the offset below inside the table. Channels
    // count from 1 and programs from 0, so channel 2 with index 5 is byte 128 + 5 = 133.
    if (!InRange(channel, index))
        return Result::OutOfRange;
    // The slice's write carries 2 where other slices carry 1.
    const auto at = static_cast<std::size_t>((channel - 1) * kPrograms + index);
    switch (EditTableSlice(ip, type, kSliceId, 2, bytes_, [&](std::span<u8> table) { table[at] = value; })) {
    case SliceEditResult::Written:
        return Result::Written;
    case SliceEditResult::ReadFailed:
        return Result::ReadFailed;
    case SliceEditResult::WriteFailed:
        break;
    }
    // Only a failed write leaves the switch by break and gets here.
    return Result::WriteFailed;
}

}  // namespace vek
