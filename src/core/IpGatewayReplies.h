#pragma once
// The replies of the two small IP gateways that are not parameter blocks:
// the TS-over-IP gateway's bitrate status and password (class 0x49), and the
// IP gateway transmitter's output bitrates (type 0x72).
//
//   if (auto rates = DecodeTsOverIpRates(reply)) show(rates->ipToAsiKbps / 1000);
//   std::optional<std::string> password = DecodeTsOverIpPassword(reply);
//   std::optional<std::vector<std::uint8_t>> write = TsOverIpPasswordWrite(text);  // nullopt: too long
//   bool taken = TsOverIpPasswordTaken(reply);
//
// Every reader takes only a reply that echoes its request and carries what
// it reads in full.
#include "core/ByteCursor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

inline constexpr std::uint8_t kTsOverIpClass = 0x49;
inline constexpr std::uint8_t kIpGatewayTxType = 0x72;

// 47 49 05: two big-endian u32 in kbit/s behind the echo.
struct TsOverIpRates {
    std::uint32_t ipToAsiKbps = 0;
    std::uint32_t asiToIpKbps = 0;
};
std::optional<TsOverIpRates> DecodeTsOverIpRates(ReplyBytes reply);

// The longest password the 47 49 16 datagram carries.
inline constexpr std::size_t kTsOverIpPasswordMax = 255;
// 47 49 15: the text from byte 3 up to the first zero byte or the reply's
// end, at most kTsOverIpPasswordMax characters; one byte is one character.
std::optional<std::string> DecodeTsOverIpPassword(ReplyBytes reply);
// 47 49 16 + the password zero-filled to 255 bytes; nullopt for a longer one.
std::optional<std::vector<std::uint8_t>> TsOverIpPasswordWrite(std::string_view password);
// The unit took the password write: its reply echoes 47 49 16.
bool TsOverIpPasswordTaken(ReplyBytes reply);

// 47 72 10: 13 little-endian u32 in kbit/s behind the echo: outputs 1 to
// 12, then the total.
inline constexpr std::size_t kIpGatewayTxOutputs = 12;
struct IpGatewayTxRates {
    std::array<std::uint32_t, kIpGatewayTxOutputs> outputKbps{};
    std::uint32_t totalKbps = 0;
};
std::optional<IpGatewayTxRates> DecodeIpGatewayTxRates(ReplyBytes reply);

}  // namespace vek
