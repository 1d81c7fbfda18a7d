/*
 * Cuts SFN blocks and PID pass items out of replies and converts date/time and time-zone records
 * in both directions. Each decoder tests the length before it touches a byte, but none looks at
 * the echoed command, so the caller must already know which request a reply answers. The functions
 * share no state and need no order of calls.
 */
#include "core/IsdbMuxReplies.h"

#include <algorithm>
#include <cstdlib>

namespace vek {

namespace {

constexpr std::size_t kSfnCommonAt = 5;
constexpr std::size_t kSfnCountAt = 9;
constexpr std::size_t kSfnSiteAt = 13;
constexpr std::size_t kPidPassEcho = 8;

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    // m must be 1 to 12, as it indexes the table; DecodeIsdbDateTime tests the month before it
    // calls this.
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

}  // namespace

std::optional<SfnCommonBlock> DecodeSfnCommonReply(ReplyBytes reply)
{
    if (reply.size() < kSfnCommonAt + kSfnCommonSize)
        return std::nullopt;
    SfnCommonBlock block;
    std::copy_n(reply.begin() + kSfnCommonAt, kSfnCommonSize, block.begin());
    return block;
}

std::optional<SfnSiteReply> DecodeSfnSiteReply(ReplyBytes reply)
{
    if (reply.size() < kSfnSiteAt + kSfnSiteSize)
        return std::nullopt;
    SfnSiteReply site;
    // The count is little-endian and is capped, not refused: bytes 2C 01 make 300, which becomes
    // 32.
    site.count = std::min(reply[kSfnCountAt] | reply[kSfnCountAt + 1] << 8, kSfnMaxSites);
    std::copy_n(reply.begin() + kSfnSiteAt, kSfnSiteSize, site.record.begin());
    return site;
}

std::array<std::uint8_t, 8> EncodeIsdbDateTime(const IsdbDateTime& t)
{
    // No field is range-checked here: 2024 is sent as 24, but 2256 wraps to 0 and would read back
    // as 2000.
    return {std::uint8_t(t.second), std::uint8_t(t.minute), std::uint8_t(t.hour), std::uint8_t(t.day), 0,
            std::uint8_t(t.month), std::uint8_t(t.year - kIsdbFirstYear), 0};
}

std::optional<IsdbDateTime> DecodeIsdbDateTime(ReplyBytes block)
{
    if (block.size() < 8)
        return std::nullopt;
    const IsdbDateTime t{.year = kIsdbFirstYear + block[6], .month = block[5], .day = block[3],
                         .hour = block[2], .minute = block[1], .second = block[0]};
    // The month tests must stay ahead of DaysInMonth, since || stops at the first true one.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

std::array<std::uint8_t, 8> EncodeIsdbTimeZone(const IsdbTimeZone& zone)
{
    // The seconds have 16 bits, so offsets beyond 1092 minutes either way wrap. For example, -180
    // gives 10800 = 0x2A30, sent as polarity 1, then 30 2A; the decoder divides by 60 and restores
    // the sign.
    const int seconds = std::abs(zone.offsetMinutes) * 60;
    return {std::uint8_t(zone.country[0]), std::uint8_t(zone.country[1]), std::uint8_t(zone.country[2]),
            std::uint8_t(zone.offsetMinutes <= 0 ? 1 : 0), std::uint8_t(seconds), std::uint8_t(seconds >> 8), 0, 0};
}

std::optional<IsdbTimeZone> DecodeIsdbTimeZone(ReplyBytes record)
{
    if (record.size() < 8)
        return std::nullopt;
    IsdbTimeZone zone;
    std::copy_n(record.begin(), 3, zone.country.begin());
    const int minutes = (record[4] | record[5] << 8) / 60;
    zone.offsetMinutes = record[3] != 0 ? -minutes : minutes;
    return zone;
}

std::optional<std::array<std::uint8_t, 8>> DecodePidPassItemReply(ReplyBytes reply)
{
    if (reply.size() < kPidPassEcho + 8)
        return std::nullopt;
    std::array<std::uint8_t, 8> item;
    std::copy_n(reply.begin() + kPidPassEcho, 8, item.begin());
    return item;
}

}  // namespace vek
