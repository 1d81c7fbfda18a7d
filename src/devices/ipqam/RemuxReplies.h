#pragma once
// The blocks of the IPQAM remux page besides the program record
// (core/MuxProgramRecord.h): the program's PID list (47 t 99), the PID pass
// entries of one input (47 t 10) and the output parameter block (47 t 0B /
// 47 t 0F). Decoders are pure functions over the bytes received.
#include "core/ByteCursor.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vek {

// At most this many values follow the count of a 47 t 99 reply.
inline constexpr std::size_t kMaxProgramListValues = 256;

// 47 t 99: from reply byte 6 a 32-bit count, then the values; the count is
// bounded by 256 and by what the reply carries. No reply: no values.
std::vector<std::uint32_t> DecodeProgramListReply(ReplyBytes reply);

struct TransparentPid {
    std::uint16_t oldPid = 0;
    std::uint16_t newPid = 0;
    friend bool operator==(const TransparentPid&, const TransparentPid&) = default;
};

// 47 t 10: byte 6 the count, from byte 7 the entries of 4 bytes; a reply of
// 6 bytes or less holds none, and only the entries the reply carries count.
std::vector<TransparentPid> DecodeTransparentReply(ReplyBytes reply);

inline constexpr std::size_t kOutputParamsSize = 24;

struct OutputParams {
    std::uint32_t tsId = 0;
    std::uint32_t originalNetworkId = 0;
    // 1 on, 0 off; the unit may hold any other value, which goes back as given.
    std::uint32_t sdt = 0;
    std::uint32_t nit = 0;
    std::uint32_t ip = 0;        // a.b.c.d as a << 24 | ... | d
    std::uint16_t port = 0;
    std::uint8_t ipEnable = 0;  // 1 on, 0 off; any other value goes back as given
    friend bool operator==(const OutputParams&, const OutputParams&) = default;
};

OutputParams DecodeOutputParams(ReplyBytes block);
std::array<std::uint8_t, kOutputParamsSize> EncodeOutputParams(const OutputParams& params);

}  // namespace vek
