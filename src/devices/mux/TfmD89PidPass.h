#pragma once
// The ISDB-T remultiplexer's PID pass table behind the "Transparent Transmit"
// list page: Get reads the unit's items one by one (at most 256), Set empties
// the unit's table and writes the rows in list order, and only after a good
// Get at the host's current address that read the whole table. The entry editor refuses what the unit
// cannot carry.
#include "core/TransparentTransmitEntry.h"
#include "devices/mux/UnitReadMark.h"

#include <cstdint>

class QWidget;

namespace vek {

class TfmIsdbTransparentTransmit;
class UnitAddress;

// The unit's type and command bytes, how many items a read takes at most
// and the entry dialog its page uses.
struct IsdbPidPassCommands {
    std::uint8_t type;
    std::uint8_t command;
    int maxItems;
    bool (*editEntry)(QWidget* parent, TTransparentTransmitEntry& entry);
};

class D89PidPassTable {
public:
    static constexpr int kMaxItems = 256;

    // Binds the page's Get and Set and installs the entry editor.
    D89PidPassTable(const UnitAddress& unit, TfmIsdbTransparentTransmit& page);
    D89PidPassTable(const UnitAddress& unit, TfmIsdbTransparentTransmit& page, IsdbPidPassCommands commands);

    void btnGetTransparentTransmitTableClick();
    void btnSetTransparentTransmitTableClick();
    void DropLastRead() { read_.Drop(); }

    // The entry dialog on a copy; the entry changes only when confirmed and
    // within input 1..12, layer 1..4 and output A or B.
    static bool EditEntry(QWidget* parent, TTransparentTransmitEntry& entry);
    // The HD decoder's dialog, the same rules.
    static bool EditIsdbEntry(QWidget* parent, TTransparentTransmitEntry& entry);
    static bool Fits(const TTransparentTransmitEntry& entry);

    // Tests shorten the wait for each reply.
    int timeoutMs = 10000;

private:
    // No table of the unit's is shown: none to be set.
    void DropRows();

    const IsdbPidPassCommands commands_;
    const UnitAddress& unit_;
    TfmIsdbTransparentTransmit& page_;
    UnitReadMark read_;
    // The last Get met more items than it reads: the rows are a part of the table.
    bool notWhole_ = false;
    UnitView rowsView_;  // the rows: another unit's table is not this one's
};

inline constexpr IsdbPidPassCommands kD89PidPassCommands{0x89, 0x0A, D89PidPassTable::kMaxItems,
                                                         &D89PidPassTable::EditEntry};
// The decoder's transfer buffers hold 2340 items.
inline constexpr IsdbPidPassCommands kD78IsdbPidPassCommands{0x78, 0x58, 2340, &D89PidPassTable::EditIsdbEntry};

}  // namespace vek
