#include "core/PidPassTable.h"

#include "core/ByteCursor.h"

#include <stdexcept>

namespace vek {

namespace {

template <class ReadItem>
ParseResult UnpackList(std::span<const std::uint8_t> bytes, PidPassList& list, std::size_t itemSize,
                       ReadItem readItem)
{
    ByteReader r(bytes);
    const int announced = r.u8();
    if (!r.ok()) {
        list.count = 0;
        return ParseResult::Truncated;
    }
    const int wanted = std::min(announced, kMaxPidPassItems);
    int read = 0;
    while (read < wanted && r.remaining() >= itemSize) {
        readItem(r, list.items[read]);
        ++read;
    }
    list.count = read;
    if (read < wanted)
        return ParseResult::Truncated;
    return announced > kMaxPidPassItems ? ParseResult::Clamped : ParseResult::Complete;
}

template <class WriteItem>
int PackList(std::span<std::uint8_t> out, const PidPassList& list, std::size_t itemSize, WriteItem writeItem)
{
    if (list.count < 0 || list.count > kMaxPidPassItems || out.size() < itemSize * std::size_t(list.count))
        return -1;
    ByteWriter w(out);
    for (int i = 0; i < list.count; ++i)
        writeItem(w, list.items[i]);
    return static_cast<int>(w.pos());
}

}  // namespace

ParseResult UnpackPidPassList4(std::span<const std::uint8_t> bytes, PidPassList& list)
{
    return UnpackList(bytes, list, 4, [](ByteReader& r, PidPassItem& item) {
        item.oldPid = r.u16be();
        item.newPid = r.u16be();
    });
}

ParseResult UnpackPidPassList5(std::span<const std::uint8_t> bytes, PidPassList& list)
{
    return UnpackList(bytes, list, 5, [](ByteReader& r, PidPassItem& item) {
        item.outputSelector = r.u8();
        item.oldPid = r.u16be();
        item.newPid = r.u16be();
    });
}

int PackPidPassList4(std::span<std::uint8_t> out, const PidPassList& list)
{
    return PackList(out, list, 4, [](ByteWriter& w, const PidPassItem& item) {
        w.u16be(item.oldPid);
        w.u16be(item.newPid);
    });
}

int PackPidPassList5(std::span<std::uint8_t> out, const PidPassList& list)
{
    return PackList(out, list, 5, [](ByteWriter& w, const PidPassItem& item) {
        w.u8(item.outputSelector);
        w.u16be(item.oldPid);
        w.u16be(item.newPid);
    });
}

PidPassItem PidPassItemOf(const TTransparentTransmitEntry& entry)
{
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

std::array<std::uint8_t, kIsdbPidPassItemSize> PackIsdbPidPassItem(const TTransparentTransmitEntry& entry)
{
    std::array<std::uint8_t, kIsdbPidPassItemSize> out{};
    ByteWriter w(out);
    w.u8(static_cast<std::uint8_t>(entry.inputChannel - 1));
    w.u8(static_cast<std::uint8_t>(entry.outputLayer - 1));
    w.u8(static_cast<std::uint8_t>(entry.outputChoice));
    w.u8(0);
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
    entry.inputChannel = static_cast<std::uint8_t>(r.u8() + 1);
    entry.outputLayer = r.u8() + 1;
    entry.outputChoice = r.u8();
    r.skip(1);
    entry.oldPid = r.u16le();
    entry.newPid = r.u16le();
    return entry;
}

PidPassTable::PidPassTable(int elements) : lists_(static_cast<std::size_t>(std::max(elements, 1))) {}

PidPassList& PidPassTable::Slot(int channel)
{
    if (!HasSlot(channel))
        throw std::out_of_range("PID pass channel outside the table");
    return lists_[static_cast<std::size_t>(channel)];
}

const PidPassList& PidPassTable::Slot(int channel) const
{
    return const_cast<PidPassTable*>(this)->Slot(channel);
}

void PidPassTable::ClearCounts(int first, int last)
{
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
        if (list.count >= kMaxPidPassItems)
            return "Input channel " + std::to_string(channel) + " takes at most " +
                   std::to_string(kMaxPidPassItems) + " PIDs";
        list.items[list.count++] = PidPassItemOf(*entry);
    }
    return std::nullopt;
}

}  // namespace vek
