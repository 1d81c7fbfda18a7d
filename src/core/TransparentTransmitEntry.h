#pragma once
// One PID-pass (transparent transmit) entry, owned by its list row.
#include <cstdint>

namespace vek {

// Packed: a field may sit at any address, so it is copied (static_cast<int>)
// before anything binds a reference to it (std::optional, value_or, std::min).
#pragma pack(push, 1)
struct TTransparentTransmitEntry {
    std::uint8_t inputChannel = 1;
    std::int32_t outputLayer = 0;    // ISDB lists only
    std::int32_t outputChoice = -1;  // value of the output combo item; -1: no output choice
    std::uint16_t oldPid = 0;
    std::uint16_t newPid = 0;
};
#pragma pack(pop)

}  // namespace vek
