/*
 * Moves encoder parameter blocks between replies, files and memory, and converts the 4-in-1 rate
 * to and from text. The single-channel reply lacks the command byte, so most of its fields sit one
 * place lower than in the block, and CopyEncoderReply makes that shift. EncoderHoldsSettings
 * undoes the shift on a sent block and runs the result through CopyEncoderReply again, so the sent
 * texts are cut just as a reply's are.
 */
#include "core/EncoderBlocks.h"

#include "core/DecimalText.h"

#include <algorithm>

namespace vek {

namespace {

constexpr std::size_t kEncoderReplyFields = 67;    // reply 0-66 to block 1-67
constexpr std::size_t kEncoderTextBytes = 21;      // a count and 20 characters
constexpr std::size_t kEncoderProviderAt = 67;     // in the reply
constexpr std::size_t kEncoderNameAt = 88;
constexpr std::size_t kEncoderInterfaceAt = 109;
constexpr std::size_t kEncoderKeptFrom = 111;      // 111 and 112 stay in place

// A counted text up to its first zero byte, zeros behind it.
void CopyEncoderText(ReplyBytes reply, std::size_t from, EncoderParamBlock& block)
{
    const auto text = reply.subspan(from, kEncoderTextBytes);
    // The search starts at the count byte, so a count of 0 turns all 21 bytes of the field to
    // zeros, whatever characters follow.
    const auto end = std::find(text.begin(), text.end(), std::uint8_t{0});
    auto out = block.begin() + long(from + 1);
    std::fill(std::copy(text.begin(), end, out), out + long(kEncoderTextBytes), std::uint8_t{0});
}

}  // namespace

bool CopyEncoderReply(ReplyBytes reply, EncoderParamBlock& block)
{
    if (reply.size() < kEncoderParamBlockSize)
        return false;
    std::copy_n(reply.begin(), kEncoderReplyFields, block.begin() + 1);
    CopyEncoderText(reply, kEncoderProviderAt, block);
    CopyEncoderText(reply, kEncoderNameAt, block);
    block[kEncoderInterfaceAt + 1] = reply[kEncoderInterfaceAt];
    std::copy(reply.begin() + long(kEncoderKeptFrom), reply.begin() + long(kEncoderParamBlockSize),
              block.begin() + long(kEncoderKeptFrom));
    return true;
}

bool EncoderHoldsSettings(const EncoderParamBlock& sent, const EncoderParamBlock& readBack)
{
    // The reply an encoder holding the sent block gives, placed as a read places it.
    EncoderParamBlock reply{};
    // Block bytes 1 to 110 go back to reply bytes 0 to 109; reply byte 110 stays 0, which
    // CopyEncoderReply never reads.
    std::copy(sent.begin() + 1, sent.begin() + long(kEncoderInterfaceAt + 2), reply.begin());
    std::copy(sent.begin() + long(kEncoderKeptFrom), sent.end(), reply.begin() + long(kEncoderKeptFrom));
    EncoderParamBlock expected{};
    CopyEncoderReply(reply, expected);
    // Block bytes left out of the comparison; 29 to 32 are the four bytes of one field.
    constexpr std::size_t kUnitsOwn[] = {0, 29, 30, 31, 32, 57, 112};
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (std::ranges::find(kUnitsOwn, i) == std::end(kUnitsOwn) && expected[i] != readBack[i])
            return false;
    return true;
}

std::optional<Enc4in1ParamBlock> Enc4in1BlockOfReply(ReplyBytes reply)
{
    if (reply.size() < kEnc4in1ParamBlockSize)
        return std::nullopt;
    Enc4in1ParamBlock block{};
    std::copy_n(reply.begin(), kEnc4in1ParamBlockSize, block.begin());
    return block;
}

std::optional<EncoderParamBlock> EncoderBlockOfFile(ReplyBytes file)
{
    if (file.size() < kEncoderParamBlockSize || file[0] != kEncoderFileMark)
        return std::nullopt;
    EncoderParamBlock block{};
    std::copy_n(file.begin(), kEncoderParamBlockSize, block.begin());
    return block;
}

std::optional<Enc4in1SystemRate> ParseEnc4in1SystemRate(std::string_view text)
{
    // Ten-thousandths, exact, then half up to thousandths.
    const std::optional<std::int64_t> scaled = ScaleDecimal(text, 4);
    if (!scaled || *scaled < 0)
        return std::nullopt;
    // "27.0005" arrives as 270005 and becomes 27001, that is {27, 1}.
    const std::int64_t thousandths = (*scaled + 5) / 10;
    // Tested after the rounding, because 255.9995 is below the limit as text but rounds up to
    // 256000 thousandths.
    if (thousandths >= 256 * 1000)
        return std::nullopt;
    return Enc4in1SystemRate{static_cast<std::uint8_t>(thousandths / 1000),
                             static_cast<std::uint16_t>(thousandths % 1000)};
}

std::string Enc4in1SystemRateText(Enc4in1SystemRate rate)
{
    // Going through the total carries thousandths above 999 into the whole part: {27, 1500} gives
    // "28.5".
    const std::int64_t total = std::int64_t(rate.whole) * 1000 + rate.thousandths;
    std::string text = std::to_string(total / 1000);
    std::string fraction = std::to_string(total % 1000);
    if (fraction == "0")
        return text;
    // The leading zeros must be back before the trailing ones go: {27, 50} runs "50", "050", "05"
    // and ends as "27.05".
    fraction.insert(0, 3 - fraction.size(), '0');
    while (fraction.back() == '0')
        fraction.pop_back();
    return text + "." + fraction;
}

}  // namespace vek
