#pragma once
// The four-tuner transmux (0x4E): its 170-byte input block, little-endian,
// and its bitrate reply. Each of the four inputs is ASI, IP or a tuner whose
// record (TunerBlock.h) sits at 8 + 16 (c - 1).
#include "core/ByteCursor.h"
#include "core/TunerBlock.h"

#include <array>
#include <cstdint>
#include <optional>

namespace vek {

inline constexpr int kFourTunerChannels = 4;
inline constexpr std::size_t kFourTunerBlockSize = 170;
inline constexpr std::size_t kFourTunerTypesAt = 0;
inline constexpr std::size_t kFourTunerRecordsAt = 8;
inline constexpr std::size_t kFourTunerLevelsAt = 72;
inline constexpr std::size_t kFourTunerLockBitsAt = 104;
inline constexpr std::size_t kFourTunerTsLockedAt = 112;
inline constexpr std::size_t kFourTunerOverflowAt = 116;

struct FourTunerStatus {
    std::array<bool, kFourTunerChannels> inputLocked{};  // bit c - 1 of byte 104
    std::array<bool, kFourTunerChannels> tsLocked{};     // byte 112 + c - 1 not 0
    std::array<bool, kFourTunerChannels> overflow{};     // byte 116 + c - 1 not 0
    std::array<TunerLevel, kFourTunerChannels> levels{};
};

// Nothing unless bytes hold the whole block.
std::optional<FourTunerStatus> DecodeFourTunerStatus(ReplyBytes bytes);

struct FourTunerBitrate {
    int programs = 0;
    std::uint32_t kbps = 0;
};

// The reply to 47 type 10: the echo, the program count, then the bitrate in
// kbit/s (u32, little-endian). Nothing unless the reply echoes the request
// and carries all five bytes.
std::optional<FourTunerBitrate> DecodeFourTunerBitrateReply(ReplyBytes reply, std::uint8_t type);

}  // namespace vek
