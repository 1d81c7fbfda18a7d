/*
 * Asks a card for its live status over UDP and turns the replies into records. A CardContext is
 * first flattened into a CardLink by CardLinkOf; the queries then work on those values alone.
 * Exchange does the round trip, PayloadBehind cuts off the echo, and the Decode functions split a
 * payload into rows. A failed exchange comes back as nothing, so callers can tell it from a status
 * of zeros.
 */
#include "devices/ipqam/CardStatus.h"

#include "core/BlockLayout.h"
#include "core/DeviceIdentity.h"
#include "core/DeviceLink.h"
#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/IpqamMembers.h"

#include <array>

namespace vek {
namespace {

constexpr int kStatusTimeoutMs = 500;
constexpr int kQamStatusBufferSize = 1216;
constexpr int kListStatusBufferSize = 1024;
constexpr std::size_t kInputStatusSize = 28;

// Sends request in place in a buffer of bufferSize and returns the reply.
std::vector<std::uint8_t> Exchange(const CardLink& card, std::vector<std::uint8_t> request, int bufferSize)
{
    // Request and reply share the vector, so the length to send is taken before it grows to the
    // receive size.
    const int len = static_cast<int>(request.size());
    request.resize(static_cast<std::size_t>(bufferSize));
    const int n = UdpRequest(card.ip, card.port, request.data(), bufferSize, len, card.statusTimeoutMs);
    // A failed request leaves an empty vector, which the callers' length checks turn into nothing.
    request.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return request;
}

std::optional<std::vector<std::uint8_t>> PayloadBehind(std::vector<std::uint8_t> reply, std::size_t echo)
{
    if (reply.size() <= echo)
        return std::nullopt;
    reply.erase(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(echo));
    return reply;
}

std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(v); }

std::optional<std::vector<std::uint8_t>> ReadListStatusOver(const CardLink& card)
{
    std::vector<std::vector<std::uint8_t>> replies;
    // first runs 1, 17, 33 up to 241, which still fits the request's single byte. A chunk needs 5
    // echo bytes and 16 * 28 = 448 of records, so 453 at least.
    for (std::size_t first = 1; first <= kListStatusRows; first += kListStatusChunkRows) {
        replies.push_back(Exchange(card, {0x47, Byte(card.typeCode), 0x2D, Byte(card.card), Byte(static_cast<int>(first))},
                                   kListStatusBufferSize));
        // One missing chunk spoils the table; the rest need not be asked.
        if (replies.back().size() < 5 + kListStatusChunkRows * kInputStatusSize)
            return std::nullopt;
    }
    // Without the echoes the chunks form one gapless table, in which row i, counted from 0, starts
    // at i * 28.
    return JoinChunks(replies, 5, kListStatusChunkRows * kInputStatusSize);
}

}  // namespace

std::vector<QamChannelStatus> DecodeQamStatus(ReplyBytes payload)
{
    std::vector<QamChannelStatus> out;
    for (ReplyBytes record : SplitRecords(payload, kQamChannelStatusSize, kQamStatusChannels)) {
        // The fields are read in wire order; the record's fourth word stays unread, and the next
        // record gets a reader of its own.
        ByteReader r(record);
        QamChannelStatus s;
        s.frequencyKhz = r.u32be();
        s.overflow = r.u32be();
        s.effectiveRateKbps = r.u32be();
        out.push_back(s);
    }
    return out;
}

std::vector<IpInputStatus> DecodeInputStatus(ReplyBytes payload, std::size_t recordSize, std::size_t maxRows)
{
    std::vector<IpInputStatus> out;
    // Six words are read unconditionally, so a record below 24 bytes cannot be decoded.
    if (recordSize < 24)
        return out;
    for (ReplyBytes record : SplitRecords(payload, recordSize, maxRows)) {
        ByteReader r(record);
        IpInputStatus s;
        s.ipLock = r.u32be();
        s.tsLock = r.u32be();
        s.overflow = r.u32be();
        s.bufferLevel = r.u32be();
        s.validRateKbps = r.u32be();
        s.totalRateKbps = r.u32be();
        if (recordSize >= 28)
            s.jitterUs = r.u32be();
        out.push_back(s);
    }
    return out;
}

CardLink CardLinkOf(const CardContext& card)
{
    // Without a member row the plain read with a 1248-byte buffer applies.
    return {.ip = card.GetDeviceIp(),
            .port = card.GetDevicePort(),
            .typeCode = card.TypeCode(),
            .card = card.card,
            .statusTimeoutMs = card.Timeout(kStatusTimeoutMs),
            .identityTimeoutMs = card.Timeout(IdentityTimeoutMs()),
            .inputBufferSize = card.member ? card.member->inputs.statusBufferSize : 1248,
            .listStatus = card.member && card.member->inputs.listStatusRows > 0};
}

std::optional<std::vector<std::uint8_t>> QueryQamStatus(const CardLink& card)
{
    return PayloadBehind(Exchange(card, {0x47, Byte(card.typeCode), 0x06, Byte(card.card)}, kQamStatusBufferSize), 4);
}

std::optional<std::vector<std::uint8_t>> QueryQamStatus(const CardContext& card) { return QueryQamStatus(CardLinkOf(card)); }

std::optional<std::vector<std::uint8_t>> QueryInputStatus(const CardContext& card)
{
    // Sends the plain request even where the member has a list status; ReadCardInputStatus makes
    // that choice.
    const CardLink link = CardLinkOf(card);
    return PayloadBehind(Exchange(link, {0x47, Byte(link.typeCode), 0x05, Byte(link.card)}, link.inputBufferSize), 4);
}

std::optional<std::vector<std::uint8_t>> ReadListStatus(const CardContext& card)
{
    return ReadListStatusOver(CardLinkOf(card));
}

std::optional<std::vector<std::uint8_t>> ReadCardInputStatus(const CardLink& card)
{
    if (card.listStatus)
        return ReadListStatusOver(card);
    return PayloadBehind(Exchange(card, {0x47, Byte(card.typeCode), 0x05, Byte(card.card)}, card.inputBufferSize), 4);
}

std::optional<std::vector<std::uint8_t>> ReadCardInputStatus(const CardContext& card)
{
    return ReadCardInputStatus(CardLinkOf(card));
}

std::optional<std::uint16_t> QueryIdentityVersion(const CardLink& card)
{
    // Two bytes are sent; the whole array is then room for the answer.
    std::uint8_t buf[64] = {0x47, 0x0F};
    const int n = UdpRequest(card.ip, card.port, buf, static_cast<int>(sizeof buf), 2, card.identityTimeoutMs);
    const std::optional<DeviceIdentity> identity = DecodeIdentityReply(Received(buf, n));
    if (!identity)
        return std::nullopt;  // no answer tells no mode
    return identity->version;
}

}  // namespace vek
