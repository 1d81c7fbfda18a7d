/*
 * Converts PID pass lists between list rows, per-channel storage and wire bytes. The 4- and 5-byte
 * forms go through the PidMap codecs by way of a temporary PidMapList; the ISDB form has its own
 * 8-byte codec. To send, CollectPidPassItems distributes rows over a table's slots and the pack
 * functions take one slot at a time. Received lists go into a slot, and PidPassEntryOf turns its
 * items back into rows.
 */
#include "core/PidPassTable.h"

#include "core/ByteCursor.h"
#include "core/PidMap.h"

#include <algorithm>

#include <stdexcept>

namespace vek {

namespace {

// The wire codecs are those of the PID maps; the selector travels where the
// maps keep their channel byte.
PidMapList AsMapList(const PidPassList& list)
{
    PidMapList map{};
    // The count is a signed 32-bit value here, so it is clamped before it is narrowed to the map's
    // byte; 256 would otherwise become 0.
    const int count = std::clamp(static_cast<int>(list.count), 0, kMaxPidPassItems);
    map.count = static_cast<std::uint8_t>(count);
    // Copies all 64 items whatever the count: the 4-byte reader leaves channels alone, so Unpack
    // can return the stored selectors even for items past the old count.
    for (int i = 0; i < kMaxPidPassItems; ++i)
        map.entries[i] = {list.items[i].outputSelector, list.items[i].oldPid, list.items[i].newPid};
    return map;
}

ParseResult Unpack(std::span<const std::uint8_t> bytes, PidPassList& list, bool withSelector)
{
    PidMapList map = AsMapList(list);
    const ParseResult result = withSelector ? UnpackPidMapList5(bytes, map) : UnpackPidMapList(bytes, map);
    list.count = map.count;
    for (int i = 0; i < map.count; ++i)
        list.items[i] = {map.entries[i].channel, map.entries[i].oldPid, map.entries[i].newPid};
    return result;
}

int Pack(std::span<std::uint8_t> out, const PidPassList& list, bool withSelector)
{
    // Has to come before AsMapList, whose clamp would turn a count of 65 into a valid list of 64.
    if (list.count < 0 || list.count > kMaxPidPassItems)
        return -1;
    const PidMapList map = AsMapList(list);
    return withSelector ? PackPidMapList5(out, map) : PackPidMapList(out, map);
}

}  // namespace

ParseResult UnpackPidPassList4(std::span<const std::uint8_t> bytes, PidPassList& list)
{
    return Unpack(bytes, list, false);
}

ParseResult UnpackPidPassList5(std::span<const std::uint8_t> bytes, PidPassList& list)
{
    return Unpack(bytes, list, true);
}

int PackPidPassList4(std::span<std::uint8_t> out, const PidPassList& list) { return Pack(out, list, false); }

int PackPidPassList5(std::span<std::uint8_t> out, const PidPassList& list) { return Pack(out, list, true); }

PidPassItem PidPassItemOf(const TTransparentTransmitEntry& entry)
{
    // Only the low byte of the choice fits an item, so 0x101 becomes 1; the entry's input channel
    // and layer are not carried.
    return {static_cast<std::uint8_t>(entry.outputChoice & 0xFF), entry.oldPid, entry.newPid};
}

TTransparentTransmitEntry PidPassEntryOf(int channel, const PidPassItem& item)
{
    TTransparentTransmitEntry entry;
    entry.inputChannel = static_cast<std::uint8_t>(channel);
    entry.outputChoice = item.outputSelector;
    entry.oldPid = item.oldPid;
    entry.newPid = item.newPid;
    return entry;
}

std::array<std::uint8_t, kIsdbPidPassItemSize> PackIsdbPidPassItem(const TTransparentTransmitEntry& entry,
                                                                   std::uint8_t spare)
{
    std::array<std::uint8_t, kIsdbPidPassItemSize> out{};
    ByteWriter w(out);
    // Channel and layer count from 1 in the entry and from 0 on the wire, so channel 1 goes out as
    // 0.
    w.u8(static_cast<std::uint8_t>(entry.inputChannel - 1));
    w.u8(static_cast<std::uint8_t>(entry.outputLayer - 1));
    w.u8(static_cast<std::uint8_t>(entry.outputChoice));
    w.u8(spare);
    w.u16le(entry.oldPid);
    w.u16le(entry.newPid);
    return out;
}

std::optional<TTransparentTransmitEntry> UnpackIsdbPidPassItem(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kIsdbPidPassItemSize)
        return std::nullopt;
    ByteReader r(bytes);
    TTransparentTransmitEntry entry;
    // The cast wraps a wire value of 255 to channel 0, which PackIsdbPidPassItem turns back into
    // 255.
    entry.inputChannel = static_cast<std::uint8_t>(r.u8() + 1);
    entry.outputLayer = r.u8() + 1;
    entry.outputChoice = r.u8();
    r.skip(1);
    entry.oldPid = r.u16le();
    entry.newPid = r.u16le();
    return entry;
}

// At least one element is made, so a zero or negative request still leaves slot 0.
PidPassTable::PidPassTable(int elements) : lists_(static_cast<std::size_t>(std::max(elements, 1))) {}

PidPassList& PidPassTable::Slot(int channel)
{
    if (!HasSlot(channel))
        throw std::out_of_range("PID pass channel outside the table");
    return lists_[static_cast<std::size_t>(channel)];
}

const PidPassList& PidPassTable::Slot(int channel) const
{
    // The non-const overload only checks the range and returns the element, so the cast leads to
    // no write here.
    return const_cast<PidPassTable*>(this)->Slot(channel);
}

void PidPassTable::ClearCounts(int first, int last)
{
    // The range is clipped to the table: -2 to 20 on 9 elements clears 0 to 8. Only counts change;
    // the items keep their bytes.
    for (int c = std::max(first, 0); c <= last && HasSlot(c); ++c)
        lists_[static_cast<std::size_t>(c)].count = 0;
}

std::optional<std::string> CollectPidPassItems(const std::vector<TTransparentTransmitEntry*>& entries,
                                               PidPassTable& table)
{
    table.ClearCounts(0, table.Elements() - 1);
    for (const TTransparentTransmitEntry* entry : entries) {
        const int channel = entry->inputChannel;
        if (!table.HasSlot(channel))
            return "Input channel " + std::to_string(channel) + " has no PID pass list";
        PidPassList& list = table.Slot(channel);
        // Tested before the append, since index 64 lies past the array. The 65th row of a channel
        // ends the run with the earlier rows already in the table.
        if (list.count >= kMaxPidPassItems)
            return "Input channel " + std::to_string(channel) + " takes at most " +
                   std::to_string(kMaxPidPassItems) + " PIDs";
        list.items[list.count++] = PidPassItemOf(*entry);
    }
    return std::nullopt;
}

}  // namespace vek
