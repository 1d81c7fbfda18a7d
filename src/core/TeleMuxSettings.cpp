/*
 * Turns the multiplexer's replies into optional values and the operator's texts into range-checked
 * integers. The stream reply is read field by field and keeps what came before a cut, while the
 * SDT reply counts whole or not at all.
 */
#include "core/TeleMuxSettings.h"

#include "core/DecimalText.h"

#include <charconv>
#include <cstdint>

namespace vek {

namespace {

constexpr std::uint8_t kTeleStreamHead[] = {0x47, 0x43, 0x01};
constexpr std::size_t kTeleSdtReplyLength = 5;

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

}  // namespace

TeleStreamReply DecodeTeleStreamReply(ReplyBytes reply)
{
    TeleStreamReply out;
    ByteReader r(reply);
    // A reply that ends inside the head is refused here as well, since ok() is tested with each
    // byte.
    for (std::uint8_t expected : kTeleStreamHead)
        if (r.u8() != expected || !r.ok())
            return out;
    // A reply of 6 or 7 bytes yields the bitrate without a TS ID; one of 5 yields neither.
    const std::uint32_t kbps = r.u24be();
    if (!r.ok())
        return out;
    out.bitrateKbps = static_cast<int>(kbps);
    const std::uint16_t tsId = r.u16be();
    if (r.ok())
        out.tsId = tsId;
    return out;
}

std::optional<std::uint8_t> DecodeTeleSdtReply(ReplyBytes reply)
{
    if (reply.size() != kTeleSdtReplyLength)
        return std::nullopt;
    // The byte is handed on as it came, so telling 1 from other values is left to the caller.
    return reply[4];
}

std::optional<int> TeleBitrateKbps(std::string_view text)
{
    // Three decimal places turn Mbit/s into kbit/s. Both limits are inclusive, so 0 and 120000
    // pass.
    const std::optional<std::int64_t> kbps = ScaleDecimal(text, 3);
    if (!kbps || *kbps < 0 || *kbps > kTeleMaxBitrateKbps)
        return std::nullopt;
    return static_cast<int>(*kbps);
}

std::optional<int> TeleWordValue(std::string_view text)
{
    text = TrimBlanks(text);
    int value = -1;
    // from_chars skips no leading blanks, hence the trim. It also stops quietly at the first
    // character that is no digit, so the end is compared to refuse a text like 12a; an empty text
    // or an overflow comes back as an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 0 || value > 0xFFFF)
        return std::nullopt;
    return value;
}

}  // namespace vek
