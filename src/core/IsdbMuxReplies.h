#pragma once
// The ISDB-T remultiplexer's SFN, date/time, time-zone and PID pass replies
// and records. Every decoder takes the reply as received and refuses one
// that stops short of what it reads; nothing is zero-filled.
#include "core/ByteCursor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vek {

constexpr std::size_t kSfnCommonSize = 8;
constexpr std::size_t kSfnSiteSize = 12;
constexpr int kSfnMaxSites = 32;

using SfnCommonBlock = std::array<std::uint8_t, kSfnCommonSize>;
using SfnSiteRecord = std::array<std::uint8_t, kSfnSiteSize>;

// Reply bytes 5..12 of the common read.
std::optional<SfnCommonBlock> DecodeSfnCommonReply(ReplyBytes reply);

struct SfnSiteReply {
    int count = 0;  // the unit's site count, at most kSfnMaxSites
    SfnSiteRecord record{};
};
// Count from bytes 9..10, the record from bytes 13..24.
std::optional<SfnSiteReply> DecodeSfnSiteReply(ReplyBytes reply);

struct IsdbDateTime {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const IsdbDateTime&) const = default;
};
constexpr int kIsdbFirstYear = 2000;
constexpr int kIsdbLastYear = 2255;  // the year travels as year - 2000 in one byte

// s, min, h, day, 0, month, year - 2000, 0; the year is taken modulo 256.
std::array<std::uint8_t, 8> EncodeIsdbDateTime(const IsdbDateTime& t);
// nullopt for fewer than 8 bytes or a date or time that does not exist.
std::optional<IsdbDateTime> DecodeIsdbDateTime(ReplyBytes block);

struct IsdbTimeZone {
    std::array<char, 3> country{};  // alpha-3 letters
    int offsetMinutes = 0;          // east of UTC
    bool operator==(const IsdbTimeZone&) const = default;
};
// Polarity 1 for an offset of zero or less, then |minutes| x 60 as u16 LE.
std::array<std::uint8_t, 8> EncodeIsdbTimeZone(const IsdbTimeZone& zone);
// nullopt for fewer than 8 bytes; seconds are whole minutes rounded down.
std::optional<IsdbTimeZone> DecodeIsdbTimeZone(ReplyBytes record);

// A PID pass Get reply: the 8-byte item behind the 8-byte echo; nullopt for a
// reply of 8 bytes or fewer (the table's end) or one cut inside the item.
std::optional<std::array<std::uint8_t, 8>> DecodePidPassItemReply(ReplyBytes reply);

}  // namespace vek
