/*
 * Reads and writes PID mapping lists, with or without a channel byte per item. The public
 * functions only choose the item form; the two local helpers do the work through bounds-checked
 * cursors. Packing starts at the first item, so a caller that sends a list has to place the count
 * byte itself.
 */
#include "core/PidMap.h"

#include "core/ByteCursor.h"

#include <algorithm>

namespace vek {

namespace {

ParseResult Unpack(std::span<const std::uint8_t> bytes, PidMapList& list, bool withChannel)
{
    ByteReader r(bytes);
    const std::uint8_t announced = r.u8();
    if (!r.ok()) {
        list.count = 0;
        return ParseResult::Truncated;
    }
    const std::size_t itemSize = withChannel ? 5 : 4;
    const std::size_t wanted = std::min<std::size_t>(announced, kMaxPidMapItems);
    std::size_t read = 0;
    // The whole item is checked before its entry is written, so a cut item changes nothing: 10
    // bytes after a count of 3 give two 4-byte items, a count of 2 and Truncated.
    for (; read < wanted && r.has(itemSize); ++read) {
        PidMapEntry& e = list.entries[read];
        if (withChannel)
            e.channel = r.u8();
        e.oldPid = r.u16be();
        e.newPid = r.u16be();
    }
    list.count = static_cast<std::uint8_t>(read);
    // A short reply outranks the clamp: 70 announced with 20 items present is Truncated, with 64
    // present Clamped.
    if (read < wanted)
        return ParseResult::Truncated;
    return announced > kMaxPidMapItems ? ParseResult::Clamped : ParseResult::Complete;
}

int Pack(std::span<std::uint8_t> out, const PidMapList& list, bool withChannel)
{
    ByteWriter w(out);
    const std::size_t count = std::min<std::size_t>(list.count, kMaxPidMapItems);
    for (std::size_t i = 0; i < count; ++i) {
        const PidMapEntry& e = list.entries[i];
        if (withChannel)
            w.u8(e.channel);
        w.u16be(e.oldPid);
        w.u16be(e.newPid);
    }
    return w.ok() ? static_cast<int>(w.pos()) : -1;
}

}  // namespace

ParseResult UnpackPidMapList(std::span<const std::uint8_t> bytes, PidMapList& list)
{
    return Unpack(bytes, list, false);
}

ParseResult UnpackPidMapList5(std::span<const std::uint8_t> bytes, PidMapList& list)
{
    return Unpack(bytes, list, true);
}

int PackPidMapList(std::span<std::uint8_t> out, const PidMapList& list) { return Pack(out, list, false); }

int PackPidMapList5(std::span<std::uint8_t> out, const PidMapList& list) { return Pack(out, list, true); }

}  // namespace vek
