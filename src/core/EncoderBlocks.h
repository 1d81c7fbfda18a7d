#pragma once
// The parameter blocks of the first-generation encoders (fields little-endian):
//   single-channel: 113 bytes. 05 asks; the reply (113 bytes, no echo) holds
//     the fields without the leading command byte. Confirm sends the block
//     with byte 0 = 06; the encoder file is the block with byte 0 = 1.
//   4-in-1: 413 bytes. 01 asks; the reply's first 413 bytes are the block at
//     their offsets. Confirm sends it with byte 0 = 02.
//
//   EncoderParamBlock block{};
//   if (CopyEncoderReply(reply, block)) show(block);   // a short reply changes nothing
//   auto rate = ParseEnc4in1SystemRate("27.5");       // {27, 500}
#include "core/ByteCursor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vek {

constexpr std::size_t kEncoderParamBlockSize = 113;
constexpr std::size_t kEnc4in1ParamBlockSize = 413;
constexpr std::uint8_t kEncoderFileMark = 1;
using EncoderParamBlock = std::array<std::uint8_t, kEncoderParamBlockSize>;
using Enc4in1ParamBlock = std::array<std::uint8_t, kEnc4in1ParamBlockSize>;

// Places a reply to 05 into the block: reply bytes 0-109 go to block bytes
// 1-110, each counted text (reply 67-87 and 88-108: a count and 20
// characters) only up to its first zero byte, zeros behind it; reply byte 110
// is dropped, 111 and 112 are kept in place. A reply shorter than 113 bytes
// changes nothing (false): it would mix stale bytes into the block.
bool CopyEncoderReply(ReplyBytes reply, EncoderParamBlock& block);

// Whether an encoder read back holds the settings of the block Confirm sent:
// every field a control of the page shows, compared as a reply to 05 brings
// them (texts cut at their first zero byte). The command byte, byte 57 and
// the fields the page only carries (29, 112) are the unit's own to report.
bool EncoderHoldsSettings(const EncoderParamBlock& sent, const EncoderParamBlock& readBack);

// The 4-in-1 block a reply to 01 carries; nothing for a reply shorter than 413 bytes.
std::optional<Enc4in1ParamBlock> Enc4in1BlockOfReply(ReplyBytes reply);

// The block an encoder file holds; nothing for a file shorter than 113 bytes
// or whose first byte is not 1.
std::optional<EncoderParamBlock> EncoderBlockOfFile(ReplyBytes file);

// The 4-in-1's system output rate: whole Mbit/s (byte 387) and thousandths
// (the 16-bit field at 409).
struct Enc4in1SystemRate {
    std::uint8_t whole = 0;
    std::uint16_t thousandths = 0;
    bool operator==(const Enc4in1SystemRate&) const = default;
};
// "27.5" -> {27, 500}; the fraction is rounded half up to thousandths
// ("27.0004" -> {27, 0}). Nothing for a text that is no number, a negative
// number, or 256 Mbit/s or more: the byte cannot hold it.
std::optional<Enc4in1SystemRate> ParseEnc4in1SystemRate(std::string_view text);
// The rate as the page shows it: {27, 500} -> "27.5", {27, 0} -> "27".
std::string Enc4in1SystemRateText(Enc4in1SystemRate rate);

}  // namespace vek
