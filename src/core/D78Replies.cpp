/*
 * Turns raw replies of the unit into names and flags. Each decoder checks the length before it
 * takes subspans, since a span does not check its own bounds. The list decoder returns what whole
 * entries it finds, while the other two also compare the echo and refuse a reply that is too
 * short.
 */
#include "core/D78Replies.h"

#include <algorithm>
#include <array>

namespace vek {

namespace {

// A field without a zero is taken at its full width.
std::string D78ZeroEnded(ReplyBytes bytes)
{
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return std::string(bytes.begin(), end);
}

constexpr std::array<std::uint8_t, 3> kD78InfoEcho{0x47, 0x78, 0x47};
constexpr std::array<std::uint8_t, 4> kD78FlagsEcho{0x47, 0x78, 0x27, 0x01};
constexpr std::size_t kD78FlagsAt = 5;

}  // namespace

std::vector<std::string> DecodeD78ProgramNames(ReplyBytes assembled)
{
    std::vector<std::string> names;
    // Without this check the unsigned subtraction below would wrap for a short reply.
    if (assembled.size() < kD78ListHeader)
        return names;
    // 89 bytes give (89 - 3) / 38 = 2 entries; the last 10 bytes are dropped.
    const std::size_t count = std::min((assembled.size() - kD78ListHeader) / kD78EntrySize, kD78MaxPrograms);
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(
            D78ZeroEnded(assembled.subspan(kD78ListHeader + i * kD78EntrySize + kD78NameOffset, kD78NameSize)));
    return names;
}

std::optional<D78InfoReply> DecodeD78Info(ReplyBytes reply)
{
    const std::size_t countAt = kD78InfoEcho.size();
    if (reply.size() <= countAt || !std::equal(kD78InfoEcho.begin(), kD78InfoEcho.end(), reply.begin()))
        return std::nullopt;
    const std::size_t tracks = reply[countAt];
    // Two tracks put the area at 3 + 1 + 2 * 32 = 68, so 1093 bytes are needed.
    const std::size_t areaAt = countAt + 1 + tracks * kD78TrackNameSize;
    if (reply.size() < areaAt + kD78CardAreaSize)
        return std::nullopt;
    D78InfoReply info;
    for (std::size_t i = 0; i < tracks; ++i)
        info.trackNames.push_back(D78ZeroEnded(reply.subspan(countAt + 1 + i * kD78TrackNameSize, kD78TrackNameSize)));
    // Byte 0 of the area is skipped; the names fill bytes 1 to 32 and 33 to 64.
    info.cardA = D78ZeroEnded(reply.subspan(areaAt + 1, 32));
    info.cardB = D78ZeroEnded(reply.subspan(areaAt + 33, 32));
    return info;
}

std::optional<std::vector<std::uint8_t>> DecodeD78SelectFlags(ReplyBytes reply, std::size_t programs)
{
    if (reply.size() < kD78FlagsAt + programs ||
        !std::equal(kD78FlagsEcho.begin(), kD78FlagsEcho.end(), reply.begin()))
        return std::nullopt;
    const ReplyBytes flags = reply.subspan(kD78FlagsAt, programs);
    return std::vector<std::uint8_t>(flags.begin(), flags.end());
}

}  // namespace vek
