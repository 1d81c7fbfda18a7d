/*
 * Watches the traffic between a page and an emulated unit and can drop part of it. Judge decides
 * on a request before it is answered, and Deliver records the reply and may remove one datagram.
 * One mutex guards the records and the loss setting, so a test can change or read them while
 * requests run.
 */
#include "support/emulator/RequestKinds.h"

#include <algorithm>

namespace vek::test {

Bytes KindOf(const Bytes& request)
{
    return Bytes(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(request.size(), 3)));
}

std::vector<RequestKinds::Kind> RequestKinds::Seen() const
{
    std::lock_guard lock(mutex_);
    return seen_;
}

void RequestKinds::Forget()
{
    std::lock_guard lock(mutex_);
    // Clears only the kinds seen; the datagrams given and the loss setting remain.
    seen_.clear();
}

void RequestKinds::Lose(std::optional<RequestLoss> loss)
{
    std::lock_guard lock(mutex_);
    loss_ = std::move(loss);
}

RequestFate RequestKinds::Judge(const Bytes& request, bool silent)
{
    if (silent)
        return RequestFate::Silenced;
    std::lock_guard lock(mutex_);
    if (loss_ && !loss_->datagram && KindOf(request) == loss_->kind)
        return RequestFate::RequestLost;
    return RequestFate::Answered;
}

void RequestKinds::Deliver(const Bytes& request, std::vector<FakeDevice::Reply>& replies)
{
    std::lock_guard lock(mutex_);
    const Bytes kind = KindOf(request);
    auto it = std::find_if(seen_.begin(), seen_.end(), [&](const Kind& k) { return k.kind == kind; });
    if (it == seen_.end())
        it = seen_.insert(seen_.end(), Kind{kind, 0});
    // Taken before the loss below, so it tells how many datagrams the unit sent, not how many
    // arrived.
    it->datagrams = std::max(it->datagrams, replies.size());
    // With datagram 2, a reply of three loses its last one and a reply of two passes whole.
    if (loss_ && loss_->datagram && loss_->kind == kind && *loss_->datagram < replies.size())
        replies.erase(replies.begin() + static_cast<std::ptrdiff_t>(*loss_->datagram));
    // Recorded after the loss, so the dropped datagram is not counted as given by this reply.
    for (const FakeDevice::Reply& reply : replies)
        given_.insert(reply.bytes);
}

std::set<Bytes> RequestKinds::Given() const
{
    std::lock_guard lock(mutex_);
    return given_;
}

}  // namespace vek::test
