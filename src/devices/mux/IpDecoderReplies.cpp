/*
 * Decodes and edits plain byte blocks, without contact to the unit and without state of its own.
 * The decoders get a payload whose echo is already removed, check its length before reading and
 * return copies. The route functions change a table in place and share RouteEntryOffset, which
 * turns an output number into a byte offset and throws outside 1 to 12.
 */
#include "devices/mux/IpDecoderReplies.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace vek {
namespace {

std::size_t RouteEntryOffset(int output)
{
    if (output < 1 || output > kIpDecoderChannels)
        throw std::out_of_range("route entry of output " + std::to_string(output));
    return static_cast<std::size_t>(output - 1) * kRouteEntrySize;
}

std::uint32_t RateAt(ReplyBytes payload, std::size_t value)
{
    // The caller must have checked that the payload reaches past this value; the bytes 10 27 00 00
    // give 10000.
    const std::size_t at = value * 4;
    return std::uint32_t(payload[at]) | std::uint32_t(payload[at + 1]) << 8 | std::uint32_t(payload[at + 2]) << 16 |
           std::uint32_t(payload[at + 3]) << 24;
}

}  // namespace

std::optional<RouteTable> DecodeRouteTable(ReplyBytes payload)
{
    if (payload.size() < kRouteTableSize)
        return std::nullopt;
    RouteTable table{};
    std::copy_n(payload.begin(), kRouteTableSize, table.begin());
    return table;
}

void RouteProgram(RouteTable& table, int output, int input, int position)
{
    // Both channel checks come before the first write, so a throw leaves the table as it was.
    // Output 3 fed by position 0 of input 5 puts 5, 1, 3 into bytes 6 to 8.
    const std::size_t at = RouteEntryOffset(output);
    if (input < 1 || input > kIpDecoderChannels)
        throw std::out_of_range("route input " + std::to_string(input));
    table[at] = static_cast<std::uint8_t>(input);
    table[at + 1] = static_cast<std::uint8_t>(position + 1);
    table[at + 2] = static_cast<std::uint8_t>(output);
}

void RouteOff(RouteTable& table, int output) { table[RouteEntryOffset(output) + 2] = 0; }

std::vector<std::uint16_t> DecodeAudioPids(ReplyBytes payload)
{
    // Without this test the size - 1 below would wrap around to a huge count.
    if (payload.empty())
        return {};
    // The payload 02 01 00 01 announces two PIDs but carries one whole, so the result is 0x0100
    // alone.
    const std::size_t carried = (payload.size() - 1) / 2;
    const std::size_t count = std::min({std::size_t(payload[0]), kMaxAudioPids, carried});
    std::vector<std::uint16_t> pids;
    pids.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        pids.push_back(static_cast<std::uint16_t>(payload[1 + 2 * i] << 8 | payload[2 + 2 * i]));
    return pids;
}

std::optional<AudioSelection> DecodeAudioSelection(ReplyBytes payload)
{
    if (payload.size() < kIpDecoderChannels)
        return std::nullopt;
    AudioSelection selection{};
    std::copy_n(payload.begin(), kIpDecoderChannels, selection.begin());
    return selection;
}

std::optional<ChannelRates> DecodeChannelRates(ReplyBytes payload, std::size_t blockSize)
{
    // The wide block leads with values of its own that are not shown.
    const std::size_t first = blockSize >= 108 ? 14 : 0;
    // Twelve channels and the total make 13 values, or 52 bytes; with the 14 leading values it is
    // 27, or 108 bytes, and the total starts at byte 104.
    const std::size_t values = first + kIpDecoderChannels + 1;
    if (blockSize < values * 4 || payload.size() < blockSize)
        return std::nullopt;
    ChannelRates rates;
    for (std::size_t c = 0; c < rates.channel.size(); ++c)
        rates.channel[c] = RateAt(payload, first + c);
    rates.total = RateAt(payload, first + kIpDecoderChannels);
    return rates;
}

}  // namespace vek
