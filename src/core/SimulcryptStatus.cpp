/*
 * Decodes a status reply by matching its first five bytes with the request and reading the two
 * connection arrays and the rate behind them in order.
 */
#include "core/SimulcryptStatus.h"

#include <algorithm>

namespace vek {

std::optional<SimulcryptStatus> DecodeSimulcryptStatus(ReplyBytes reply, ReplyBytes request)
{
    constexpr std::size_t kHeader = 5;
    // Both sizes are tested before the comparison, which would otherwise run past a short buffer.
    // The 12 is 4 + 4 + 4 bytes.
    if (request.size() < kHeader || reply.size() < kHeader + 12 ||
        !std::equal(request.begin(), request.begin() + kHeader, reply.begin()))
        return std::nullopt;
    ByteReader in(reply.subspan(kHeader));
    SimulcryptStatus s;
    in.bytes(s.ecmg.data(), s.ecmg.size());
    in.bytes(s.emmg.data(), s.emmg.size());
    s.asiKbps = in.u32be();
    return s;
}

}  // namespace vek
