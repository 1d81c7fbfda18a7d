#pragma once
// The live status of an IPQAM card: the QAM status of its twelve channels
// (47 t 06 card) and the status of its IP inputs (47 t 05 card, or for the
// input-list member sixteen chunks 47 4F 2D card first). The channel group,
// the input table and the bitrate monitor all read through here.
#include "core/ByteCursor.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vek {

struct CardContext;

// QamChannelStatus, 16 bytes big-endian; the last word is not used.
struct QamChannelStatus {
    std::uint32_t frequencyKhz = 0;
    std::uint32_t overflow = 0;
    std::uint32_t effectiveRateKbps = 0;
};
inline constexpr std::size_t kQamChannelStatusSize = 16;
inline constexpr std::size_t kQamStatusChannels = 12;  // port group 1 channels 1-4, then 2, then 3

// IpInputStatus, 28 bytes big-endian (24 without the jitter word).
struct IpInputStatus {
    std::uint32_t ipLock = 0;
    std::uint32_t tsLock = 0;
    std::uint32_t overflow = 0;
    std::uint32_t bufferLevel = 0;  // 0 to 16384
    std::uint32_t validRateKbps = 0;
    std::uint32_t totalRateKbps = 0;
    std::uint32_t jitterUs = 0;     // 0 in 24-byte records
};
inline constexpr std::size_t kListStatusRows = 256;
inline constexpr std::size_t kListStatusChunkRows = 16;

// The records the payload (the bytes behind the echo) carries in full; a
// short reply yields fewer, never bytes it did not carry.
std::vector<QamChannelStatus> DecodeQamStatus(ReplyBytes payload);
std::vector<IpInputStatus> DecodeInputStatus(ReplyBytes payload, std::size_t recordSize, std::size_t maxRows);

// A card's address and waits as values, copied on the UI thread, so that a
// worker can ask the unit without touching the frame.
struct CardLink {
    std::string ip;
    int port = 0;
    int typeCode = 0;
    int card = 1;
    int statusTimeoutMs = 0;
    int identityTimeoutMs = 0;
    int inputBufferSize = 1248;
    bool listStatus = false;
};
CardLink CardLinkOf(const CardContext& card);

// The payload behind the 4-byte echo; nothing when no reply came or it
// carries nothing beyond the echo. The echo is not compared.
std::optional<std::vector<std::uint8_t>> QueryQamStatus(const CardContext& card);
std::optional<std::vector<std::uint8_t>> QueryInputStatus(const CardContext& card);
// All 256 records of the input list (7168 bytes), or nothing when any chunk
// is missing or short.
std::optional<std::vector<std::uint8_t>> ReadListStatus(const CardContext& card);
// The member's input status: the plain read, or the chunked list read.
std::optional<std::vector<std::uint8_t>> ReadCardInputStatus(const CardContext& card);
// The same over a CardLink, from any thread.
std::optional<std::vector<std::uint8_t>> QueryQamStatus(const CardLink& card);
std::optional<std::vector<std::uint8_t>> ReadCardInputStatus(const CardLink& card);
// The version word of the unit's identity (the port groups' mode word as it
// travels); none when no identity came: the port groups keep their mode.
std::optional<std::uint16_t> QueryIdentityVersion(const CardLink& card);

}  // namespace vek
