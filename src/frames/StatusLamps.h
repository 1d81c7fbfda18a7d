#pragma once
// Lamps that show bits of a unit's block, re-read by every poll. A frame
// declares which bit lights which lamp, once:
//
//   StatusLamps lamps(*this, InputExchange());   // the block's own exchange
//   lamps.SetLamps({{.byte = 46, .bit = 0, .lamp = spAsi1},
//                   {.byte = 46, .bit = 1, .lamp = spAsi2}},
//                  {.on = bgr::Lime, .off = bgr::Red});
//   lamps.Poll();                                // in RefreshStatus
//
// Only a reply that echoes the request and carries a lamp's byte paints
// that lamp. A lamp without a reading of the current unit shows the unknown
// colour, never the colour of a 0 bit; a failed poll keeps the colours of
// the unit's last reading unless the frame's colours say otherwise.
#include "core/ByteCursor.h"
#include "frames/BlockBinding.h"
#include "frames/ReadGate.h"
#include "frames/UnitAddress.h"
#include "platform/Colors.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vek {

class TYesNoShape;

struct LampBit {
    // A lamp lit by any bit of its byte: {.byte = 3, .bit = LampBit::kAnyBit, .lamp = shpAsiLock}
    static constexpr int kAnyBit = -1;

    std::size_t byte = 0;  // offset in the block
    int bit = 0;           // 0 = least significant; kAnyBit: the byte is not 0
    TYesNoShape* lamp = nullptr;
};

struct LampColours {
    std::uint32_t on = bgr::Lime;
    std::uint32_t off = bgr::Red;
    std::uint32_t unknown = bgr::White;  // the colour of a lamp before its first reading
    bool failedPollKeeps = true;         // false: a failed poll shows unknown
};

// The block bytes a reply to the exchange's request carries; nullopt unless
// it echoes the request and is as long as a Get of the block takes.
std::optional<ReplyBytes> PolledBlock(ReplyBytes reply, const BlockExchange& exchange);

class StatusLamps {
public:
    // The unit is a frame (TfmDev), or any other address the lamps outlive.
    // Another unit (UnitAddress::Views) paints every lamp unknown.
    StatusLamps(const UnitAddress& unit, BlockExchange exchange);
    StatusLamps(const StatusLamps&) = delete;
    StatusLamps& operator=(const StatusLamps&) = delete;

    // Throws std::invalid_argument for a bit outside the block or a missing lamp.
    void SetLamps(std::vector<LampBit> lamps, LampColours colours = {});

    // Re-reads the block and paints the lamps; false when the read failed.
    bool Poll();
    // Paints every lamp unknown, as before the first reading.
    void ShowUnknown();

    BlockExchange& Exchange() { return exchange_; }

private:
    const UnitAddress& unit_;
    BlockExchange exchange_;
    std::vector<LampBit> lamps_;
    LampColours colours_;
    ReadGate gate_;
    UnitView unitView_;
};

}  // namespace vek
