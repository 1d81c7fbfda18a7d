#include "core/MultiDatagram.h"

#include "core/DeviceLink.h"

#include <algorithm>

namespace vek {

MultiDatagramJoin::MultiDatagramJoin(MultiDatagramLayout layout, std::size_t capacity)
    : layout_(layout), capacity_(capacity)
{
}

MultiDatagramJoin::Step MultiDatagramJoin::AddPayload(ReplyBytes datagram)
{
    if (datagram.size() <= layout_.payloadOffset)
        return Step::Refused;
    const std::size_t n = std::min(datagram.size() - layout_.payloadOffset, layout_.payloadSize);
    if (joined_.size() + n > capacity_)
        return Step::Refused;
    joined_.insert(joined_.end(), datagram.begin() + long(layout_.payloadOffset),
                   datagram.begin() + long(layout_.payloadOffset + n));
    ++received_;
    complete_ = received_ == expected_;
    return complete_ ? Step::Complete : Step::NeedMore;
}

MultiDatagramJoin::Step MultiDatagramJoin::OfferFirstFlagged(ReplyBytes datagram)
{
    const bool several = datagram.size() > layout_.flagOffset && datagram[layout_.flagOffset] == 1;
    if (!several) {
        if (datagram.empty() || datagram.size() > capacity_)
            return Step::Refused;
        joined_.assign(datagram.begin(), datagram.end());
        received_ = expected_ = 1;
        complete_ = true;
        return Step::Complete;
    }
    if (datagram.size() <= layout_.countOffset || datagram[layout_.countOffset] == 0 ||
        layout_.headKept > capacity_)
        return Step::Refused;
    expected_ = datagram[layout_.countOffset];
    joined_.assign(datagram.begin(), datagram.begin() + long(std::min(layout_.headKept, datagram.size())));
    joined_.resize(layout_.headKept, 0);
    return AddPayload(datagram);
}

MultiDatagramJoin::Step MultiDatagramJoin::OfferFirstCounted(ReplyBytes datagram)
{
    if (datagram.size() <= layout_.countOffset || datagram.size() > layout_.maxDatagram)
        return Step::Refused;
    expected_ = datagram[layout_.countOffset];
    joined_.clear();
    if (expected_ == 0) {  // the unit has nothing to send
        received_ = 1;
        complete_ = true;
        return Step::Complete;
    }
    return AddPayload(datagram);
}

MultiDatagramJoin::Step MultiDatagramJoin::Offer(ReplyBytes datagram)
{
    if (complete_)
        return Step::Complete;
    if (received_ == 0)
        return layout_.flagged ? OfferFirstFlagged(datagram) : OfferFirstCounted(datagram);
    if (datagram.size() > layout_.maxDatagram)
        return Step::Refused;
    return AddPayload(datagram);
}

std::optional<MultiDatagramReply> ReadMultiDatagram(const std::string& ip, int port,
                                                    const std::vector<std::uint8_t>& request,
                                                    const MultiDatagramLayout& layout, std::size_t capacity,
                                                    int timeoutMs)
{
    CUdpSocket socket;
    if (request.empty() || !socket.Open(ip, port) ||
        socket.Send(request.data(), int(request.size())) != int(request.size()))
        return std::nullopt;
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
            return std::nullopt;
        if (step == MultiDatagramJoin::Step::Complete)
            break;
    }
    socket.Close();
    if (join.Received() == 0)
        return std::nullopt;
    return MultiDatagramReply{join.Joined(), join.Complete()};
}

}  // namespace vek
