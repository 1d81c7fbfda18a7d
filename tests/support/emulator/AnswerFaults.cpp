/*
 * Disturbs whole answers on their way out of an emulated unit. Judge() lets requests through
 * unchanged; Deliver() counts the askings of each key and, at the chosen one, applies the next
 * fault to the reply list. What it did is kept for Done(), Answered() and Unmet(), all under one
 * mutex.
 */
#include "support/emulator/AnswerFaults.h"

#include "support/emulator/RequestKinds.h"

#include <algorithm>

namespace vek::test {

const char* NameOf(AnswerFault fault)
{
    switch (fault) {
    case AnswerFault::Lost: return "answer lost";
    case AnswerFault::Repeated: return "answer repeated";
    case AnswerFault::HeldBack: return "answer held back";
    }
    return "";
}

AnswerFaults::AnswerFaults(std::chrono::milliseconds late, std::size_t keyBytes, std::size_t asking)
    : late_(late), keyBytes_(keyBytes), asking_(asking)
{
}

const std::vector<AnswerFault>& AnswerFaults::Modes()
{
    static const std::vector<AnswerFault> modes{AnswerFault::Lost, AnswerFault::Repeated, AnswerFault::HeldBack};
    return modes;
}

// Only the asking counts restart. The faults already met stay, so the next walk brings each key
// its next fault.
void AnswerFaults::NewWalk()
{
    std::lock_guard lock(mutex_);
    askedThisWalk_.clear();
}

std::vector<AnswerFaults::Met> AnswerFaults::Done() const
{
    std::lock_guard lock(mutex_);
    return done_;
}

std::set<Bytes> AnswerFaults::Answered() const
{
    std::lock_guard lock(mutex_);
    return answered_;
}

std::vector<Bytes> AnswerFaults::Unmet() const
{
    std::lock_guard lock(mutex_);
    std::vector<Bytes> unmet;
    for (const Bytes& kind : answered_) {
        // Counts distinct faults per kind, so keys that share a kind add up to one set.
        std::set<AnswerFault> met;
        for (const Met& one : done_)
            if (one.kind == kind)
                met.insert(one.fault);
        if (met.size() < Modes().size())
            unmet.push_back(kind);
    }
    return unmet;
}

RequestFate AnswerFaults::Judge(const Bytes&, bool silent)
{
    return silent ? RequestFate::Silenced : RequestFate::Answered;
}

void AnswerFaults::Deliver(const Bytes& request, std::vector<FakeDevice::Reply>& replies)
{
    // A request without an answer does not count as an asking.
    if (replies.empty())
        return;
    std::lock_guard lock(mutex_);
    const Bytes key(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(std::min(request.size(), keyBytes_)));
    // The count before this asking is compared: with asking_ 1 the first answer passes and the
    // second meets a fault.
    if (askedThisWalk_[key]++ != asking_)
        return;
    const Bytes kind = KindOf(request);
    answered_.insert(kind);
    std::size_t& met = metByKey_[key];
    if (met >= Modes().size())
        return;
    const AnswerFault fault = Modes()[met++];
    // Noted before the fault acts, so a lost answer still shows how many datagrams it had.
    done_.push_back({kind, request, replies.size(), fault});
    switch (fault) {
    case AnswerFault::Lost:
        replies.clear();
        break;
    case AnswerFault::Repeated: {
        // The whole answer again, after the first has come.
        const std::vector<FakeDevice::Reply> again = replies;
        // Inserted from a copy, as a vector must not insert a range of itself.
        replies.insert(replies.end(), again.begin(), again.end());
        break;
    }
    case AnswerFault::HeldBack:
        // Each datagram gets the same extra delay, which keeps their spacing.
        for (FakeDevice::Reply& reply : replies)
            reply.delay += late_;
        break;
    }
}

}  // namespace vek::test
