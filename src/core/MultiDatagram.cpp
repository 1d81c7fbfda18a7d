#include "core/MultiDatagram.h"

#include "core/DeviceLink.h"

#include <algorithm>

namespace vek {

MultiDatagramJoin::MultiDatagramJoin(MultiDatagramLayout layout, std::size_t capacity)
    : layout_(layout), capacity_(capacity)
{
}

MultiDatagramJoin::Step MultiDatagramJoin::Refuse()
{
    refused_ = true;
    complete_ = false;
    joined_.clear();
    return Step::Refused;
}

// The fragment layout behind the head: 0x01, number, count, payload.
MultiDatagramJoin::Step MultiDatagramJoin::OfferFlagged(ReplyBytes datagram)
{
    const std::size_t head = layout_.headKept;
    if (!fragments_) {
        const bool fragmentLayout = layout_.countOffset == head + 2 && layout_.payloadOffset == head + 3;
        if (!fragmentLayout || datagram.size() <= layout_.countOffset || datagram[layout_.countOffset] == 0)
            return Refuse();
        expected_ = datagram[layout_.countOffset];
        // Even with the last payload a single byte the reply would not fit.
        if (head + std::size_t(expected_ - 1) * layout_.payloadSize + 1 > capacity_)
            return Refuse();
        fragments_.emplace(ReplyBytes{}, int(head), int(layout_.payloadSize));
    } else if (datagram.size() > layout_.maxDatagram) {
        return Refuse();
    }
    switch (fragments_->Offer(datagram)) {
    case FragmentAssembler::Step::Refused:
        return Refuse();
    case FragmentAssembler::Step::NeedMore:
        received_ = fragments_->Distinct();
        return Step::NeedMore;
    case FragmentAssembler::Step::Complete:
        break;
    }
    if (fragments_->Assembled().size() > capacity_)
        return Refuse();
    joined_ = fragments_->TakeAssembled();
    received_ = expected_;
    complete_ = true;
    return Step::Complete;
}

MultiDatagramJoin::Step MultiDatagramJoin::AddCounted(ReplyBytes datagram)
{
    if (datagram.size() <= layout_.payloadOffset || datagram.size() > layout_.maxDatagram)
        return Refuse();
    const std::size_t n = std::min(datagram.size() - layout_.payloadOffset, layout_.payloadSize);
    if (received_ == 0)
        firstPayload_ = n;
    if (n == firstPayload_)
        ++likeFirst_;
    // Without numbers only the lengths tell the order: every datagram before
    // the last carries as much as the first, the last no more.
    const bool last = received_ + 1 == expected_;
    if (last ? n > firstPayload_ : n != firstPayload_)
        return Refuse();
    if (joined_.size() + n > capacity_)
        return Refuse();
    joined_.insert(joined_.end(), datagram.begin() + long(layout_.payloadOffset),
                   datagram.begin() + long(layout_.payloadOffset + n));
    taken_.emplace_back(datagram.begin(), datagram.end());
    ++received_;
    complete_ = received_ == expected_;
    return complete_ ? Step::Complete : Step::NeedMore;
}

MultiDatagramJoin::Step MultiDatagramJoin::OfferFirstCounted(ReplyBytes datagram)
{
    if (datagram.size() <= layout_.countOffset || datagram.size() > layout_.maxDatagram)
        return Refuse();
    expected_ = datagram[layout_.countOffset];
    joined_.clear();
    if (expected_ == 0) {  // the unit has nothing to send
        received_ = 1;
        complete_ = true;
        return Step::Complete;
    }
    return AddCounted(datagram);
}

MultiDatagramJoin::Step MultiDatagramJoin::OfferLaterCounted(ReplyBytes datagram)
{
    // The same datagram again is a repeat of the wire, not the next one; a
    // unit repeating itself without end is no reply.
    if (++offered_ > 2 * expected_)
        return Refuse();
    for (const std::vector<std::uint8_t>& t : taken_)
        if (std::equal(t.begin(), t.end(), datagram.begin(), datagram.end()))
            return Step::NeedMore;
    return AddCounted(datagram);
}

MultiDatagramJoin::Step MultiDatagramJoin::Offer(ReplyBytes datagram)
{
    if (refused_)
        return Step::Refused;
    if (complete_)
        return Step::Complete;
    if (!layout_.flagged)
        return received_ == 0 ? OfferFirstCounted(datagram) : OfferLaterCounted(datagram);
    if (!fragments_ && !(datagram.size() > layout_.flagOffset && datagram[layout_.flagOffset] == 1)) {
        // One datagram without the flag: the whole reply.
        if (datagram.empty() || datagram.size() > capacity_)
            return Refuse();
        joined_.assign(datagram.begin(), datagram.end());
        received_ = expected_ = 1;
        complete_ = true;
        return Step::Complete;
    }
    return OfferFlagged(datagram);
}

namespace {

struct JoinedRead {
    std::optional<MultiDatagramReply> reply;
    bool orderKnown = true;
};

JoinedRead ReadJoinedOnce(const std::string& ip, int port, const std::vector<std::uint8_t>& request,
                   const MultiDatagramLayout& layout, std::size_t capacity, int timeoutMs)
{
    CUdpSocket socket;
    if (request.empty() || !socket.Open(ip, port) ||
        socket.Send(request.data(), int(request.size())) != int(request.size()))
        return {};
    socket.SetTimeout(timeoutMs);
    MultiDatagramJoin join(layout, capacity);
    // The first datagram may be as long as the whole reply may be.
    std::vector<std::uint8_t> buffer(std::max(capacity, layout.maxDatagram) + 1);
    for (;;) {
        const int n = socket.Recv(buffer.data(), int(buffer.size()));
        if (n < 0)
            break;
        const auto step = join.Offer(ReplyBytes(buffer.data(), std::size_t(n)));
        if (step == MultiDatagramJoin::Step::Refused)
            return {};
        if (step == MultiDatagramJoin::Step::Complete)
            break;
    }
    socket.Close();
    if (join.Received() == 0)
        return {};
    return {MultiDatagramReply{join.Complete() ? join.Joined() : std::vector<std::uint8_t>{}, join.Complete()},
            join.OrderKnown()};
}

}  // namespace

std::optional<MultiDatagramReply> ReadMultiDatagram(const std::string& ip, int port,
                                                    const std::vector<std::uint8_t>& request,
                                                    const MultiDatagramLayout& layout, std::size_t capacity,
                                                    int timeoutMs)
{
    JoinedRead run = ReadJoinedOnce(ip, port, request, layout, capacity, timeoutMs);
    if (!run.reply || !run.reply->complete || run.orderKnown)
        return run.reply;
    // Datagrams alike in length and without numbers may have come swapped:
    // only a second read bringing the same bytes shows they came in order.
    JoinedRead again = ReadJoinedOnce(ip, port, request, layout, capacity, timeoutMs);
    if (!again.reply || !again.reply->complete)
        return again.reply;
    if (again.reply->bytes != run.reply->bytes)
        return std::nullopt;
    return run.reply;
}

}  // namespace vek
