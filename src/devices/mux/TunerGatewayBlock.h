#pragma once
// The block of the tuner-to-IP gateway (type 0xA2): 676 bytes, little-endian,
// eight 36-byte channel records (IP output and the tuner values), the data IP
// and MAC, the tuner type of each channel and its status (lock, levels,
// overflow). Channels 1 to 6 are tuners, 7 and 8 ASI inputs.
#include "core/ByteCursor.h"
#include "core/TunerBlock.h"
#include "frames/BlockBinding.h"

#include <array>
#include <cstdint>
#include <optional>

namespace vek {

constexpr std::uint8_t kTunerGatewayType = 0xA2;
constexpr int kTunerGatewayChannels = 8;
constexpr std::size_t kTunerGatewayBlockSize = 676;
constexpr std::size_t kTunerGatewayRecordSize = 36;
constexpr std::size_t kTunerGatewayTunerAt = 16;   // in a channel record
constexpr std::size_t kTunerGatewayDataIpAt = 288;
constexpr std::size_t kTunerGatewayMacAt = 292;
constexpr std::size_t kTunerGatewayTypesAt = 300;

// 47 A2 03 reads, 47 A2 04 + block writes; both at the frame's port, 500 ms.
BlockExchange TunerGatewayExchange();

struct TunerGatewayStatus {
    std::array<bool, kTunerGatewayChannels> locked{};    // byte 308 + c exactly 1
    std::array<bool, kTunerGatewayChannels> overflow{};  // byte 349 + c exactly 1
    std::array<TunerLevel, kTunerGatewayChannels> levels{};
};

// Nothing unless bytes hold the whole block.
std::optional<TunerGatewayStatus> DecodeTunerGatewayStatus(ReplyBytes bytes);

}  // namespace vek
