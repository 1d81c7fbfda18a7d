/*
 * Builds each request as 47, the unit's type code, the command, the card, the output and any
 * arguments, one byte apiece, and sends it to the target's address. Settings that are later sent
 * back are read through ReadWholeReply, so a reply cut short is not taken for the unit's values;
 * single state bytes go through Query. A write succeeds when the link reports an answer, and the
 * bytes of that answer are not looked at.
 */
#include "devices/ipqam/FirstGenerationCommands.h"

#include "core/DeviceLink.h"

namespace vek {
namespace {

constexpr int kRequestTimeoutMs = 3000;
// The PID mapping write waits a second longer than the other requests here.
constexpr int kPidMapWriteTimeoutMs = 4000;

}  // namespace

std::vector<std::uint8_t> FirstGenerationCommands::Header(std::initializer_list<int> bytes) const
{
    // For type code 0x90, card 1 and output 2, ReadMuxMode sends 47 90 07 01 02. Values are cut to
    // their low byte.
    std::vector<std::uint8_t> h = {0x47, static_cast<std::uint8_t>(t_.typeCode)};
    for (int b : bytes)
        h.push_back(static_cast<std::uint8_t>(b));
    return h;
}

bool FirstGenerationCommands::Query(const std::vector<std::uint8_t>& header, std::span<std::uint8_t> out,
                                    int timeoutMs) const
{
    // The target's own timeout function has the last word on how long to wait.
    return QueryDevice(t_.ip, t_.port, header.data(), static_cast<int>(header.size()), out.data(),
                       static_cast<int>(out.size()), t_.timeout(timeoutMs));
}

std::optional<int> FirstGenerationCommands::ReadMuxMode(int output) const
{
    std::array<std::uint8_t, 1> mode{};
    if (!Query(Header({0x07, t_.card, output}), mode, kRequestTimeoutMs))
        return std::nullopt;
    // The unit's byte is given as it came, not reduced to 0 or 1.
    return mode[0];
}

bool FirstGenerationCommands::WriteMuxMode(int output, bool multiplexing) const
{
    std::array<std::uint8_t, 1> reply{};
    return Query(Header({0x08, t_.card, output, multiplexing ? 1 : 0}), reply, kRequestTimeoutMs);
}

std::optional<int> FirstGenerationCommands::ReadPidMapping(int output) const
{
    // Set Params sends the flag shown back with the block.
    std::array<std::uint8_t, 1> flag{};
    if (!ReadWholeReply(t_, Header({0x23, t_.card, output}), flag, kRequestTimeoutMs))
        return std::nullopt;
    return flag[0];
}

bool FirstGenerationCommands::WritePidMapping(int output, std::uint8_t flag) const
{
    std::array<std::uint8_t, 1> reply{};
    return Query(Header({0x24, t_.card, output, flag}), reply, kPidMapWriteTimeoutMs);
}

std::optional<OutputParams> FirstGenerationCommands::ReadParams(int output) const
{
    std::array<std::uint8_t, kFirstGenerationParamsSize> block{};
    if (!ReadWholeReply(t_, Header({0x0B, t_.card, output}), block, kRequestTimeoutMs))
        return std::nullopt;
    // The first four fields are laid out as in the longer block.
    return DecodeOutputParams(block);
}

bool FirstGenerationCommands::WriteParams(int output, const OutputParams& params) const
{
    const auto header = Header({0x0F, t_.card, output});
    // The full block is encoded, but only its first 16 bytes follow the header; the fields beyond
    // them are not sent.
    const auto full = EncodeOutputParams(params);
    std::array<std::uint8_t, 64> reply{};
    return SendWithEchoReply(t_.ip, t_.port, header.data(), static_cast<int>(header.size()), full.data(),
                      static_cast<int>(kFirstGenerationParamsSize), reply.data(), static_cast<int>(reply.size()),
                      t_.timeout(kRequestTimeoutMs));
}

std::optional<SlotBindings> FirstGenerationCommands::ReadSlotBindings(int output) const
{
    // Binding a slot sends the other two back as read.
    std::array<std::uint8_t, 3> bytes{};
    if (!ReadWholeReply(t_, Header({0x09, t_.card, output}), bytes, kRequestTimeoutMs))
        return std::nullopt;
    return SlotBindings{bytes[0], bytes[1], bytes[2]};
}

bool FirstGenerationCommands::BindSlots(int output, const SlotBindings& c) const
{
    std::array<std::uint8_t, 1> reply{};
    return Query(Header({0x0A, t_.card, output, c[0], c[1], c[2]}), reply, kRequestTimeoutMs);
}

std::optional<bool> FirstGenerationCommands::ReadSelectedFlag(int output, int slot, int index) const
{
    // Callers count programs from 0 and the request from 1, so index 0 goes out as 1. A non-zero
    // reply byte counts as selected.
    std::array<std::uint8_t, 1> flag{};
    if (!Query(Header({0x1A, t_.card, output, slot, index + 1}), flag, kRequestTimeoutMs))
        return std::nullopt;
    return flag[0] != 0;
}

}  // namespace vek
