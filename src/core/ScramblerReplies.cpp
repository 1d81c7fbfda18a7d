/*
 * Decodes the scramblers' program list and status reply, and turns the packet count into a rate
 * and its display text. The functions are independent and keep no state; the usual path for the
 * rate is DecodeScramblerStatus, AsiRateKbps, AsiRateText.
 */
#include "core/ScramblerReplies.h"

#include <algorithm>

namespace vek {

namespace {

std::uint16_t ScramblerLe16(ReplyBytes b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

ScramblerProgram ScramblerEntry(ReplyBytes e)
{
    ScramblerProgram p;
    p.number = ScramblerLe16(e, 0);
    p.pmtPid = ScramblerLe16(e, 2);
    p.pcrPid = ScramblerLe16(e, 4);
    // Types lie in bytes 6 to 13 and their PIDs in bytes 14 to 29, paired by index; the first zero
    // type ends both lists.
    for (std::size_t k = 0; k < ScramblerProgram::kMaxStreams && e[6 + k] != 0; ++k) {
        p.streamTypes.push_back(e[6 + k]);
        p.streamPids.push_back(static_cast<std::uint16_t>(ScramblerLe16(e, 14 + 2 * k) & 0x1FFF));
    }
    const auto nameBytes = e.subspan(30, 15);
    // Without a zero byte the name takes all 15 bytes.
    const auto end = std::find(nameBytes.begin(), nameBytes.end(), std::uint8_t{0});
    p.name.assign(nameBytes.begin(), end);
    return p;
}

}  // namespace

std::vector<ScramblerProgram> ParseScramblerPrograms(ReplyBytes listData)
{
    const std::size_t count =
        std::min(listData.size() / ScramblerProgram::kEntrySize, kScramblerMaxPrograms);
    std::vector<ScramblerProgram> programs;
    programs.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        programs.push_back(
            ScramblerEntry(listData.subspan(i * ScramblerProgram::kEntrySize, ScramblerProgram::kEntrySize)));
    return programs;
}

std::optional<ScramblerStatus> DecodeScramblerStatus(ReplyBytes reply)
{
    if (reply.size() < 6)
        return std::nullopt;
    // The count is big-endian, unlike the little-endian fields of the program list.
    return ScramblerStatus{.packets = static_cast<std::uint16_t>((reply[3] << 8) | reply[4]), .flags = reply[5]};
}

std::uint32_t AsiRateKbps(std::uint16_t packets)
{
    // Each division truncates: 100 packets give 150400 / 1024 = 146, then 18250 / 128 = 142.
    const std::uint32_t r = std::uint32_t{packets} * 1504u / 1024u;
    return r * 125u / 128u;
}

std::string AsiRateText(std::uint32_t kbps)
{
    std::string text = std::to_string(kbps / 1000);
    std::uint32_t fraction = kbps % 1000;
    if (fraction == 0)
        return text;
    std::string decimals = std::to_string(fraction);
    // Padding keeps the place value: 50 becomes "050", then "05", so 50 kbit/s reads "0.05".
    decimals.insert(0, 3 - decimals.size(), '0');
    // Ends before the string is empty, because the fraction is not 0 here.
    while (decimals.back() == '0')
        decimals.pop_back();
    return text + "." + decimals;
}

ConnectionFaults ChannelFaults(std::uint8_t flags, int channel)
{
    // Channel 2 owns the lowest bits, then channel 1, 3 and 4: EMMG below ECMG.
    static constexpr int kShift[] = {2, 0, 4, 6};
    if (channel < 1 || channel > 4)
        return {};
    // For channel 1 the shift is 2, so flags 0x08 set ecmg (bit 3) and leave emmg (bit 2) clear.
    const int shift = kShift[channel - 1];
    return {.ecmg = ((flags >> (shift + 1)) & 1) != 0, .emmg = ((flags >> shift) & 1) != 0};
}

}  // namespace vek
