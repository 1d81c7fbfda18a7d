/*
 * Checks the length and leading bytes of two QPSK replies and decodes them, giving nullopt for a
 * reply that does not fit.
 */
#include "pages/QpskReplies.h"

#include <algorithm>

namespace vek {

namespace {

constexpr int kQpskHeaderBytes = 3;
constexpr int kQpskShortestParams = 15;
constexpr int kQpskRateReplyBytes = 5;

}  // namespace

std::optional<QpskBlock> ReadQpskParams(const std::uint8_t* reply, int size)
{
    if (size < kQpskShortestParams || reply[0] != 0x47 || reply[1] != 0x49 || reply[2] != 0x03)
        return std::nullopt;
    QpskBlock block{};
    // The shortest reply, 15 bytes, carries 12 after the header; the rest of the block stays 0,
    // and bytes beyond the block's size are dropped.
    const int taken = std::min(size - kQpskHeaderBytes, kQpskBlockBytes);
    std::copy(reply + kQpskHeaderBytes, reply + kQpskHeaderBytes + taken, block.begin());
    return block;
}

// For v = 65536: 524288 >> 10 = 512 kbit/s, rounded down.
std::int64_t QpskRateKbps(std::uint32_t v) { return (std::int64_t{v} * 8) >> 10; }

std::optional<std::int64_t> ReadQpskRateKbps(const std::uint8_t* reply, int size)
{
    if (size < kQpskRateReplyBytes || reply[0] != 0x47 || reply[1] != 0x96)
        return std::nullopt;
    return QpskRateKbps(std::uint32_t{reply[2]} << 16 | std::uint32_t{reply[3]} << 8 | reply[4]);
}

}  // namespace vek
