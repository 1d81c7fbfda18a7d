/*
 * Turns replies of the gateway multiplexer into tables and positions, and edited tables or
 * programs back into requests. The decoders check echo and length before they read further bytes.
 * A selection edit starts from a decoded table, changes bytes in place and sends the whole table
 * back. A failed decode gives nullopt and a refused request an empty vector, so callers have to
 * test for both.
 */
#include "devices/mux/GatewayMuxReplies.h"

#include "core/ProgramListCodecs.h"

#include <array>

namespace vek {
namespace {

bool GatewayMuxEchoes(ReplyBytes reply, std::uint8_t command)
{
    return reply.size() >= 3 && reply[0] == 0x47 && reply[1] == kGatewayMuxType && reply[2] == command;
}

bool IsGatewayMuxChannel(int channel) { return channel >= 1 && channel <= kGatewayMuxChannels; }

}  // namespace

std::optional<SelectionTable> DecodeSelectionTable(ReplyBytes reply)
{
    constexpr std::size_t kCountByte = 4;
    if (!GatewayMuxEchoes(reply, 0x13) || reply.size() <= kCountByte)
        return std::nullopt;
    const std::size_t count = reply[kCountByte];
    // A count of 3 needs 8 bytes in all: with 7 the result is nothing, with 9 the last byte is
    // ignored. A count of 0 gives an empty table, which still counts as a good read.
    if (reply.size() < kCountByte + 1 + count)
        return std::nullopt;
    const auto first = reply.begin() + kCountByte + 1;
    return SelectionTable(first, first + static_cast<long>(count));
}

bool MarkSelection(SelectionTable& table, int position, bool selected)
{
    if (position < 0 || static_cast<std::size_t>(position) >= table.size())
        return false;
    table[static_cast<std::size_t>(position)] = selected ? 1 : 0;
    return true;
}

std::vector<std::uint8_t> SelectionTableWrite(int input, const SelectionTable& table)
{
    // The count travels in one byte, so 256 entries would be announced as 0.
    if (!IsGatewayMuxChannel(input) || table.size() > 0xFF)
        return {};
    std::vector<std::uint8_t> out = {0x47, kGatewayMuxType, 0x14, static_cast<std::uint8_t>(input),
                                     static_cast<std::uint8_t>(table.size())};
    out.insert(out.end(), table.begin(), table.end());
    return out;
}

std::optional<ProgramSource> DecodeProgramSource(ReplyBytes reply)
{
    if (!GatewayMuxEchoes(reply, 0x15) || reply.size() < 7)
        return std::nullopt;
    const int input = reply[5];
    // Positions are sent from 1: a 5 becomes 4, and a 0 would turn into -1.
    if (!IsGatewayMuxChannel(input) || reply[6] == 0)
        return std::nullopt;
    return ProgramSource{input, reply[6] - 1};
}

std::vector<std::uint8_t> ModifyProgramDatagram(int output, int position, const ProgramRecord& record)
{
    if (!IsGatewayMuxChannel(output) || position < 0 || position >= 0xFFFF)
        return {};
    std::array<std::uint8_t, ProgramTlv::kMaxSize> tlv{};
    const int length = PackProgramTlvCa2(record, tlv);
    if (length <= 0 || length + 2 > 0xFFFF)
        return {};
    // The length also counts the two number bytes: a TLV of 300 bytes gives 302, sent as 01 2E,
    // and position 4 is sent as 00 05.
    const int lengthField = length + 2;
    const int number = position + 1;
    std::vector<std::uint8_t> out = {0x47,
                                     kGatewayMuxType,
                                     0x05,
                                     static_cast<std::uint8_t>(output),
                                     static_cast<std::uint8_t>(lengthField >> 8),
                                     static_cast<std::uint8_t>(lengthField),
                                     static_cast<std::uint8_t>(number >> 8),
                                     static_cast<std::uint8_t>(number)};
    out.insert(out.end(), tlv.begin(), tlv.begin() + length);
    return out;
}

}  // namespace vek
