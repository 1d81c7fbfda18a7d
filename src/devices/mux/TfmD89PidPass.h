#pragma once
// The ISDB-T remultiplexer's PID pass table behind the "Transparent Transmit"
// list page: Get reads the unit's items one by one (at most 256), Set empties
// the unit's table and writes the rows in list order, and only after a good
// Get at the host's current address. The entry editor refuses what the unit
// cannot carry.
#include "core/TransparentTransmitEntry.h"
#include "devices/mux/UnitReadMark.h"

class QWidget;

namespace vek {

class TfmIsdbTransparentTransmit;
class UnitAddress;

class D89PidPassTable {
public:
    static constexpr int kMaxItems = 256;

    // Binds the page's Get and Set and installs the entry editor.
    D89PidPassTable(const UnitAddress& unit, TfmIsdbTransparentTransmit& page);

    void btnGetTransparentTransmitTableClick();
    void btnSetTransparentTransmitTableClick();
    void DropLastRead() { read_.Drop(); }

    // The entry dialog on a copy; the entry changes only when confirmed and
    // within input 1..12, layer 1..4 and output A or B.
    static bool EditEntry(QWidget* parent, TTransparentTransmitEntry& entry);
    static bool Fits(const TTransparentTransmitEntry& entry);

    // Tests shorten the wait for each reply.
    int timeoutMs = 10000;

private:
    const UnitAddress& unit_;
    TfmIsdbTransparentTransmit& page_;
    UnitReadMark read_;
};

}  // namespace vek
