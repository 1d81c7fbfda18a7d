#pragma once
// The status of a Simulcrypt scrambler behind an IPQAM output (47 T 22 card
// output): per CA channel whether its ECMG and EMMG connections are up, and
// the rate of the unit's ASI input.
//
//   if (auto s = DecodeSimulcryptStatus(reply, request)) lamp = s->ecmg[channel - 1] != 0;
#include "core/ByteCursor.h"

#include <array>
#include <cstdint>
#include <optional>

namespace vek {

struct SimulcryptStatus {
    std::array<std::uint8_t, 4> ecmg{};  // non-zero: connected
    std::array<std::uint8_t, 4> emmg{};
    std::uint32_t asiKbps = 0;
};

// nullopt unless the reply echoes the 5-byte request and carries the
// 12 bytes read (of the 32 the unit sends).
std::optional<SimulcryptStatus> DecodeSimulcryptStatus(ReplyBytes reply, ReplyBytes request);

}  // namespace vek
