#pragma once
// The teletext multiplexer's single-valued settings (family 0x43): what its
// replies carry and what the operator's texts become on the wire.
//
//   47 43 01            -> 47 43 01 b2 b1 b0 tsHi tsLo   bitrate kbit/s, TS ID
//   47 43 02 b2 b1 b0      bitrate, no reply awaited
//   47 43 05 hi lo         TS ID, no reply awaited
//   47 43 09 00         -> 5 bytes, byte 4: 1 SDT on
//
//   TeleStreamReply s = DecodeTeleStreamReply(reply);  // each field only when carried
//   std::optional<int> kbps = TeleBitrateKbps("38.5");  // 38500; nullopt outside 0..120 Mbit/s
#include "core/ByteCursor.h"

#include <optional>
#include <string_view>

namespace vek {

inline constexpr int kTeleMaxBitrateKbps = 120000;

struct TeleStreamReply {
    std::optional<int> bitrateKbps;  // bytes 3..5, big-endian
    std::optional<int> tsId;         // bytes 6..7, big-endian
};
// Nothing unless the reply begins 47 43 01; a field the reply stopped before
// stays unknown.
TeleStreamReply DecodeTeleStreamReply(ReplyBytes reply);

// SDT insertion from a reply to 47 43 09 00: only a reply of exactly 5 bytes
// counts, byte 4 = 1 meaning on.
std::optional<std::uint8_t> DecodeTeleSdtReply(ReplyBytes reply);

// The bitrate text in Mbit/s as whole kbit/s, scaled exactly and truncated;
// nullopt when it is no number or lies outside 0..120 Mbit/s.
std::optional<int> TeleBitrateKbps(std::string_view text);
// A decimal 16-bit value (TS ID, network id); nullopt outside 0..65535.
std::optional<int> TeleWordValue(std::string_view text);

}  // namespace vek
