#include "devices/ipqam/CardStatus.h"

#include "core/BlockLayout.h"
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
std::vector<std::uint8_t> Exchange(const CardContext& card, std::vector<std::uint8_t> request, int bufferSize)
{
    const int len = static_cast<int>(request.size());
    request.resize(static_cast<std::size_t>(bufferSize));
    const int n = UdpRequest(card.GetDeviceIp(), card.GetDevicePort(), request.data(), bufferSize, len,
                             card.Timeout(kStatusTimeoutMs));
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

}  // namespace

std::vector<QamChannelStatus> DecodeQamStatus(ReplyBytes payload)
{
    std::vector<QamChannelStatus> out;
    for (ReplyBytes record : SplitRecords(payload, kQamChannelStatusSize, kQamStatusChannels)) {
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

std::optional<std::vector<std::uint8_t>> QueryQamStatus(const CardContext& card)
{
    return PayloadBehind(Exchange(card, {0x47, Byte(card.TypeCode()), 0x06, Byte(card.card)}, kQamStatusBufferSize),
                         4);
}

std::optional<std::vector<std::uint8_t>> QueryInputStatus(const CardContext& card)
{
    const int buffer = card.member ? card.member->inputs.statusBufferSize : 1248;
    return PayloadBehind(Exchange(card, {0x47, Byte(card.TypeCode()), 0x05, Byte(card.card)}, buffer), 4);
}

std::optional<std::vector<std::uint8_t>> ReadListStatus(const CardContext& card)
{
    std::vector<std::vector<std::uint8_t>> replies;
    for (std::size_t first = 1; first <= kListStatusRows; first += kListStatusChunkRows) {
        replies.push_back(Exchange(card, {0x47, Byte(card.TypeCode()), 0x2D, Byte(card.card), Byte(static_cast<int>(first))},
                                   kListStatusBufferSize));
        // One missing chunk spoils the table; the rest need not be asked.
        if (replies.back().size() < 5 + kListStatusChunkRows * kInputStatusSize)
            return std::nullopt;
    }
    return JoinChunks(replies, 5, kListStatusChunkRows * kInputStatusSize);
}

std::optional<std::vector<std::uint8_t>> ReadCardInputStatus(const CardContext& card)
{
    if (card.member && card.member->inputs.listStatusRows > 0)
        return ReadListStatus(card);
    return QueryInputStatus(card);
}

}  // namespace vek
