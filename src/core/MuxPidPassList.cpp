/*
 * Reads and builds the PID pass datagrams of one channel. The reader takes what pairs it can from
 * a short reply, so a caller that needs the full list asks MuxPidPassReplyWhole as well.
 */
#include "core/MuxPidPassList.h"

#include <algorithm>

namespace vek {

namespace {

constexpr std::size_t kFirstPair = 4;

}  // namespace

std::vector<MuxPidPassPair> ReadMuxPidPassReply(std::span<const std::uint8_t> reply)
{
    if (reply.size() < kFirstPair)
        return {};
    // The size test above keeps this subtraction from wrapping. A 14-byte reply that counts 5
    // pairs carries 10 / 4 = 2, and only those two are read.
    const std::size_t carried = (reply.size() - kFirstPair) / 4;
    const std::size_t n = std::min<std::size_t>(reply[3], carried);
    std::vector<MuxPidPassPair> pairs;
    pairs.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = reply.data() + kFirstPair + 4 * i;
        pairs.push_back({static_cast<std::uint16_t>(p[0] << 8 | p[1]), static_cast<std::uint16_t>(p[2] << 8 | p[3])});
    }
    return pairs;
}

bool MuxPidPassReplyWhole(std::span<const std::uint8_t> reply, int channel)
{
    // The size is tested before any byte is read. Bytes behind the counted pairs are allowed, but
    // a count of 35 needs 144 bytes and can never pass.
    return reply.size() >= kFirstPair && reply.size() <= std::size_t(kMuxPidPassDatagram) && reply[0] == 0x47 &&
           reply[1] == 0x13 && reply[2] == channel && kFirstPair + 4 * std::size_t(reply[3]) <= reply.size();
}

std::optional<std::vector<std::uint8_t>> BuildMuxPidPassWrite(int channel, const std::vector<MuxPidPassPair>& pairs)
{
    // 34 pairs fill the datagram exactly, 4 + 136 = 140; one more would write past its end.
    if (pairs.size() > std::size_t(kMuxPidPassMaxPairs))
        return std::nullopt;
    // Zeros fill the places of unused pairs, so the length stays the same for a short or empty
    // list.
    std::vector<std::uint8_t> out(kMuxPidPassDatagram, 0);
    out[0] = 0x47;
    out[1] = 0x12;
    out[2] = static_cast<std::uint8_t>(channel);
    out[3] = static_cast<std::uint8_t>(pairs.size());
    std::size_t at = 4;
    for (const MuxPidPassPair& p : pairs) {
        out[at++] = static_cast<std::uint8_t>(p.oldPid >> 8);
        out[at++] = static_cast<std::uint8_t>(p.oldPid);
        out[at++] = static_cast<std::uint8_t>(p.newPid >> 8);
        out[at++] = static_cast<std::uint8_t>(p.newPid);
    }
    return out;
}

}  // namespace vek
