#pragma once
// What the first-generation QAM modulator (family 0x44) sends besides its
// parameter block, and its local parameter file:
//
//   status    47 96 v(u16 little-endian)            -> QamStatusKbps
//   PID list  47 44 05 + 8192 flags (1: PID i in the stream)  -> ReadQamPidFlags
//   filter    47 44 06 + 8192 flags (1: PID i passed)         <- QamPidFilterRequest
//   file      03 4D 41 51 + the 22-byte set request 47 44 04 ...
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vek {

inline constexpr int kQamPidCount = 8192;
inline constexpr std::size_t kQamCommandHeader = 3;
inline constexpr std::size_t kQamPidReplySize = kQamCommandHeader + kQamPidCount;
inline constexpr std::size_t kQamStatusReplySize = 4;
inline constexpr std::size_t kQamSetRequestSize = 22;
inline constexpr std::size_t kQamParamFileSize = 4 + kQamSetRequestSize;

using QamSetRequest = std::array<std::uint8_t, kQamSetRequestSize>;

// The rate in kbit/s of a status reply: ((v x 1504) >> 10) x 125 >> 7;
// nothing without the whole reply and its echo.
std::optional<int> QamStatusKbps(std::span<const std::uint8_t> reply);
int QamRateKbps(std::uint16_t v);

// The PIDs flagged 1 in a whole reply to 47 44 05, ascending; nothing from a
// short reply or one without its echo.
std::optional<std::vector<std::uint16_t>> ReadQamPidFlags(std::span<const std::uint8_t> reply);
// 47 44 06 + 8192 flags, 1 for each PID given (PIDs beyond 8191 are ignored).
std::vector<std::uint8_t> QamPidFilterRequest(std::span<const std::uint16_t> pids);
// The unit took the filter: its reply begins 47 44.
bool QamFilterTaken(std::span<const std::uint8_t> reply);

// The file's bytes for a set request.
std::vector<std::uint8_t> QamParamFileBytes(const QamSetRequest& request);
// The set request a file holds: exactly the magic and a request beginning
// 47 44 04; nothing from any other file.
std::optional<QamSetRequest> ReadQamParamFile(std::span<const std::uint8_t> file);

}  // namespace vek
