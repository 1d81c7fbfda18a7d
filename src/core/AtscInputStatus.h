#pragma once
// The QM-611 ATSC-T modulator's status reply to 47 94 05: the echo, the
// input rate in kbit/s (32 bits, little-endian) and one lock byte for each
// of ASI1, ASI2, SMPTE1 and SMPTE2 (locked when 1).
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vek {

struct AtscInputStatus {
    std::uint32_t kbps = 0;
    std::array<bool, 4> locked{};
};

inline constexpr std::array<std::uint8_t, 3> kAtscStatusRequest{0x47, 0x94, 0x05};
inline constexpr std::size_t kAtscStatusReplySize = 3 + 8;

// nullopt unless the reply echoes the request and carries the whole block.
std::optional<AtscInputStatus> DecodeAtscInputStatus(std::span<const std::uint8_t> reply);

}  // namespace vek
