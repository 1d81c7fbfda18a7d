#pragma once
// Which tuner panel an input-type byte shows, per host. Most hosts take the
// common table (0 ASI, 2 DVB-C, 3/4 DVB-S/S2, 5 DVB-T, anything else shows no
// panel); the tuner multiplexer adds ISDB-T (6, the DVB-T panel without its
// bandwidth and mode) and leaves the shown panel for a code it does not know.
//
//   ShowOutputParams(TunerMuxKinds(), block.kinds[ch], slot, block.records[ch]);
//   ReadOutputParams(TunerMuxKinds(), block.kinds[ch], slot, record);
//   ShowTunerPanel(TunerMuxKinds(), kind, slot);   // the poll: panels only
#include "core/TunerBlock.h"

#include <cstdint>
#include <vector>

namespace vek {

struct TunerSlot;

struct TunerKindEntry {
    std::uint8_t code = 0;
    TunerKind kind = TunerKind::None;
    // DVB-T panel only: its bandwidth and mode controls take input.
    bool terrestrialModes = true;
};

struct TunerKindTable {
    std::vector<TunerKindEntry> entries;
    // An unlisted code leaves the shown panel (true) or hides them all.
    bool unlistedKeepsPanel = false;

    // The entry of code, or null.
    const TunerKindEntry* Find(int code) const;
};

// 0 ASI, 2 DVB-C, 3 and 4 DVB-S/S2, 5 DVB-T; others hide every panel.
const TunerKindTable& CommonTunerKinds();
// The common table plus 6 (ISDB-T: DVB-T panel, bandwidth and mode disabled);
// others keep the shown panel.
const TunerKindTable& TunerMuxKinds();

// Shows the panel of code; an unlisted code hides all or keeps, by the table.
void ShowTunerPanel(const TunerKindTable& table, int code, const TunerSlot& slot);

}  // namespace vek
