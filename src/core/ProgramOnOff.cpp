/*
 * Builds the read and write requests for the on/off table and decodes the reply that comes between
 * them. The read request doubles as the pattern a reply must start with, so decoding needs the
 * type byte that was sent. The decoded length word travels with the table into the write request.
 */
#include "core/ProgramOnOff.h"

#include <algorithm>

namespace vek {

namespace {

constexpr std::uint8_t kOnOffParameter = 2;

}  // namespace

std::optional<std::size_t> OnOffEntry(int channel, int index)
{
    if (channel < 1 || channel > kOnOffChannels || index < 0 || index >= static_cast<int>(kOnOffStride))
        return std::nullopt;
    // Channels count from 1, indexes from 0: channel 5, index 127 gives 4 * 128 + 127 = 639, the
    // last entry.
    return static_cast<std::size_t>(channel - 1) * kOnOffStride + static_cast<std::size_t>(index);
}

std::vector<std::uint8_t> ProgramOnOffReadRequest(std::uint8_t type)
{
    return {0x47, type, 0x01, kOnOffParameter, 0x00};
}

std::optional<ProgramOnOff> DecodeProgramOnOffReply(ReplyBytes reply, std::uint8_t type)
{
    const std::vector<std::uint8_t> request = ProgramOnOffReadRequest(type);
    // The size test comes first, so the comparison cannot run past a short reply.
    if (reply.size() < kOnOffReplyHeader + kOnOffBytes || !std::equal(request.begin(), request.end(), reply.begin()))
        return std::nullopt;
    ProgramOnOff read;
    read.length = static_cast<std::uint16_t>(reply[7] | reply[8] << 8);
    if (read.length > kOnOffBytes)
        return std::nullopt;
    // Copies all 640 bytes even when the length word is smaller.
    std::copy_n(reply.begin() + kOnOffReplyHeader, kOnOffBytes, read.table.begin());
    return read;
}

std::vector<std::uint8_t> ProgramOnOffWriteRequest(std::uint8_t type, const ProgramOnOff& onOff)
{
    std::vector<std::uint8_t> request = {0x47,
                                         type,
                                         0x02,
                                         kOnOffParameter,
                                         0x00,
                                         0x01,
                                         0x00,
                                         static_cast<std::uint8_t>(onOff.length & 0xFF),
                                         static_cast<std::uint8_t>(onOff.length >> 8)};
    AppendBytes(request, onOff.table);
    return request;
}

}  // namespace vek
