/*
 * Decodes IP gateway replies and builds the password write. Every decoder goes through
 * IpGatewayData, which demands the echo of the request and a minimum of data, and hands back only
 * what follows the echo. Byte order depends on the reply: the TsOverIpRates words are big-endian,
 * the IpGatewayTxRates words little-endian.
 */
#include "core/IpGatewayReplies.h"

#include <algorithm>

namespace vek {

namespace {

constexpr std::size_t kIpGatewayEcho = 3;

// The data behind a 3-byte echo of 47 <type> <command>, when it holds `need` bytes.
std::optional<ReplyBytes> IpGatewayData(ReplyBytes reply, std::uint8_t type, std::uint8_t command, std::size_t need)
{
    const std::array<std::uint8_t, kIpGatewayEcho> echo{0x47, type, command};
    // The size test comes first because std::equal reads three bytes of the reply unchecked.
    if (reply.size() < kIpGatewayEcho + need || !std::equal(echo.begin(), echo.end(), reply.begin()))
        return std::nullopt;
    return reply.subspan(kIpGatewayEcho);
}

}  // namespace

std::optional<TsOverIpRates> DecodeTsOverIpRates(ReplyBytes reply)
{
    const std::optional<ReplyBytes> data = IpGatewayData(reply, kTsOverIpClass, 0x05, 8);
    if (!data)
        return std::nullopt;
    ByteReader r(data->data(), 8);
    TsOverIpRates rates;
    rates.ipToAsiKbps = r.u32be();
    rates.asiToIpKbps = r.u32be();
    return rates;
}

std::optional<std::string> DecodeTsOverIpPassword(ReplyBytes reply)
{
    // No data is demanded, so a bare echo gives an empty password rather than nullopt.
    const std::optional<ReplyBytes> data = IpGatewayData(reply, kTsOverIpClass, 0x15, 0);
    if (!data)
        return std::nullopt;
    // first() must not be asked for more bytes than there are, hence the smaller of the two
    // lengths.
    const ReplyBytes text = data->first(std::min(data->size(), kTsOverIpPasswordMax));
    const auto end = std::find(text.begin(), text.end(), std::uint8_t{0});
    return std::string(text.begin(), end);
}

bool TsOverIpPasswordTaken(ReplyBytes reply)
{
    return IpGatewayData(reply, kTsOverIpClass, 0x16, 0).has_value();
}

std::optional<std::vector<std::uint8_t>> TsOverIpPasswordWrite(std::string_view password)
{
    if (password.size() > kTsOverIpPasswordMax)
        return std::nullopt;
    std::vector<std::uint8_t> out{0x47, kTsOverIpClass, 0x16};
    out.insert(out.end(), password.begin(), password.end());
    // Pads with zeros to a fixed length, and DecodeTsOverIpPassword stops at the first zero. The
    // length test above ensures that this never cuts a password.
    out.resize(kIpGatewayEcho + kTsOverIpPasswordMax, 0);
    return out;
}

std::optional<IpGatewayTxRates> DecodeIpGatewayTxRates(ReplyBytes reply)
{
    // One word per output and one more for the total, which comes last and so must be read last.
    constexpr std::size_t kWords = kIpGatewayTxOutputs + 1;
    const std::optional<ReplyBytes> data = IpGatewayData(reply, kIpGatewayTxType, 0x10, 4 * kWords);
    if (!data)
        return std::nullopt;
    ByteReader r(data->data(), 4 * kWords);
    IpGatewayTxRates rates;
    for (std::uint32_t& kbps : rates.outputKbps)
        kbps = r.u32le();
    rates.totalKbps = r.u32le();
    return rates;
}

}  // namespace vek
