/*
 * Deliver picks a fault for each reply of two or more datagrams, notes it in done_ and lets Apply
 * rework the reply in place. The fault comes either from Set or from Cycle's list; each call
 * clears the other's choice. One mutex guards the choice and both records, and the readers return
 * copies.
 */
#include "support/emulator/WireFaults.h"

#include "support/emulator/RequestKinds.h"

#include <algorithm>
#include <utility>

namespace vek::test {

const char* NameOf(WireFault fault)
{
    switch (fault) {
    case WireFault::Repeat: return "first datagram repeated";
    case WireFault::Swap: return "first two datagrams swapped";
    case WireFault::Late: return "first datagram late";
    case WireFault::Lost: return "second datagram lost";
    }
    return "";
}

void Apply(WireFault fault, std::vector<FakeDevice::Reply>& replies, std::chrono::milliseconds late)
{
    if (replies.size() < 2)
        return;
    switch (fault) {
    case WireFault::Repeat:
        replies.insert(replies.begin() + 1, replies.front());
        break;
    case WireFault::Swap:
        std::swap(replies[0], replies[1]);
        break;
    case WireFault::Late:
        replies.front().delay += late;
        // The delayed datagram also moves to the end of the list: 0 1 2 becomes 1 2 0.
        std::rotate(replies.begin(), replies.begin() + 1, replies.end());
        break;
    case WireFault::Lost:
        replies.erase(replies.begin() + 1);
        break;
    }
}

void WireFaults::Set(std::optional<WireFault> fault)
{
    std::lock_guard lock(mutex_);
    fault_ = fault;
    // done_ stays, so a kind's earlier faults still count towards its turn in a later Cycle.
    inTurn_.clear();
}

void WireFaults::Cycle(std::vector<WireFault> faults, bool once)
{
    std::lock_guard lock(mutex_);
    fault_.reset();
    inTurn_ = std::move(faults);
    once_ = once;
}

std::vector<WireFaults::Met> WireFaults::Done() const
{
    std::lock_guard lock(mutex_);
    return done_;
}

std::set<Bytes> WireFaults::Several() const
{
    std::lock_guard lock(mutex_);
    return several_;
}

RequestFate WireFaults::Judge(const Bytes&, bool silent)
{
    return silent ? RequestFate::Silenced : RequestFate::Answered;
}

void WireFaults::Deliver(const Bytes& request, std::vector<FakeDevice::Reply>& replies)
{
    if (replies.size() < 2)
        return;
    std::lock_guard lock(mutex_);
    const Bytes kind = KindOf(request);
    several_.insert(kind);
    std::optional<WireFault> fault = fault_;
    if (!inTurn_.empty()) {
        const auto before = std::count_if(done_.begin(), done_.end(), [&](const Met& met) { return met.kind == kind; });
        if (once_ && static_cast<std::size_t>(before) >= inTurn_.size())
            return;
        // With two faults in the list, a kind that has met three gets index 3 % 2 = 1, the second;
        // with once set, its replies pass unchanged from two on.
        fault = inTurn_[static_cast<std::size_t>(before) % inTurn_.size()];
    }
    if (!fault)
        return;
    // Noted before Apply, since Repeat and Lost change the size: three datagrams are recorded as 3
    // though four or two go out.
    done_.push_back({kind, replies.size(), *fault});
    Apply(*fault, replies, late_);
}

}  // namespace vek::test
