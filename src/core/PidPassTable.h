#pragma once
// PID pass (transparent transmit) lists of remultiplexing units: per input
// channel up to 64 items {output selector, old PID, new PID}. Units exchange
// one channel's list at a time behind a count byte, as 4-byte items
// {old PID, new PID} or 5-byte items {selector, old PID, new PID}, PIDs
// big-endian; the ISDB units exchange single 8-byte entries.
//
//   PidPassTable table(9);                      // elements 0..8, by channel number
//   UnpackPidPassList4(replyData, table.Slot(2));
//   if (auto refusal = CollectPidPassItems(list->Entries(), table, 1, 4)) ...show it
//   n = PackPidPassList4(out, table.Slot(c));
//
// PIDs are 16-bit values throughout; nothing masks them to 13 bits.
#include "core/ProgramRecords.h"
#include "core/TransparentTransmitEntry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek {

constexpr int kMaxPidPassItems = 64;

// Packed: copy a field before binding a reference to it (see TransparentTransmitEntry.h).
#pragma pack(push, 1)
struct PidPassItem {
    std::uint8_t outputSelector = 0;
    std::uint16_t oldPid = 0;
    std::uint16_t newPid = 0;
};

struct PidPassList {
    std::int32_t count = 0;
    PidPassItem items[kMaxPidPassItems] = {};
};
#pragma pack(pop)
static_assert(sizeof(PidPassItem) == 5 && sizeof(PidPassList) == 324);

// count, then the items. More than 64 announced: the first 64 are kept
// (Clamped); a reply that ends early keeps the items received whole
// (Truncated). The 4-byte form leaves every selector byte as it was.
ParseResult UnpackPidPassList4(std::span<const std::uint8_t> bytes, PidPassList& list);
ParseResult UnpackPidPassList5(std::span<const std::uint8_t> bytes, PidPassList& list);
// The items without the count byte; the bytes written, or -1 (nothing
// written) when out is too small or the count lies outside 0..64.
int PackPidPassList4(std::span<std::uint8_t> out, const PidPassList& list);
int PackPidPassList5(std::span<std::uint8_t> out, const PidPassList& list);

// Between a list row's entry and an item of its channel's list.
PidPassItem PidPassItemOf(const TTransparentTransmitEntry& entry);
TTransparentTransmitEntry PidPassEntryOf(int channel, const PidPassItem& item);

// The ISDB unit's entry: input channel - 1, output layer - 1, output, a
// spare byte, then old and new PID little-endian. The spare byte is not part
// of the entry: a row read from the unit gives back the unit's, a new row 0.
constexpr std::size_t kIsdbPidPassItemSize = 8;
constexpr std::size_t kIsdbPidPassSpareByte = 3;
std::array<std::uint8_t, kIsdbPidPassItemSize> PackIsdbPidPassItem(const TTransparentTransmitEntry& entry,
                                                                   std::uint8_t spare = 0);
// nullopt when fewer than 8 bytes are given.
std::optional<TTransparentTransmitEntry> UnpackIsdbPidPassItem(std::span<const std::uint8_t> bytes);

// The lists of a frame, element n for input channel n (element 0 exists; the
// frames never send it).
class PidPassTable {
public:
    explicit PidPassTable(int elements);

    int Elements() const { return static_cast<int>(lists_.size()); }
    bool HasSlot(int channel) const { return channel >= 0 && channel < Elements(); }
    // Throws std::out_of_range for a channel outside the table.
    PidPassList& Slot(int channel);
    const PidPassList& Slot(int channel) const;
    void ClearCounts(int first, int last);

private:
    std::vector<PidPassList> lists_;
};

// Empties every list of the table and appends each entry, in list order, to
// its channel's list. Refused (a message for the operator, the
// table then unusable for a send) for an entry whose channel has no element
// or whose channel list would hold more than 64 items.
std::optional<std::string> CollectPidPassItems(const std::vector<TTransparentTransmitEntry*>& entries,
                                               PidPassTable& table);

}  // namespace vek
