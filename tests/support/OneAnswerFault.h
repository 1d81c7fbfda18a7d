#pragma once
// A network that does to one single answer what UDP may: loses it, delivers
// it twice, or holds it back past the wait of its request. Only the nth
// request (counted from 1) beginning with the prefix meets the fault; every
// other passes as the unit answers it. A held-back answer needs a positive
// late: with none it is delivered on time and Met() stays false.
//
//   OneAnswerFault repeat({0x47, 0x44, 0x09}, 1, AnswerFault::Repeated);
//   unit.SetJudge(&repeat);
//   ... repeat.Met()
#include "support/HeadEndEmulator.h"

#include <chrono>
#include <mutex>

namespace vek::test {

enum class AnswerFault { Lost, Repeated, HeldBack };

class OneAnswerFault : public RequestJudge {
public:
    OneAnswerFault(Bytes prefix, int nth, AnswerFault fault,
                   std::chrono::milliseconds late = std::chrono::milliseconds(0))
        : prefix_(std::move(prefix)), nth_(nth), fault_(fault), late_(late)
    {
    }

    RequestFate Judge(const Bytes& request, bool silent) override
    {
        std::lock_guard lock(mutex_);
        target_ = !silent && StartsWith(request, prefix_) && ++seen_ == nth_;
        if (silent)
            return RequestFate::Silenced;
        if (target_ && fault_ == AnswerFault::Lost) {
            met_ = true;
            return RequestFate::ReplyLost;
        }
        return RequestFate::Answered;
    }
    void Deliver(const Bytes&, std::vector<FakeDevice::Reply>& replies) override
    {
        std::lock_guard lock(mutex_);
        if (!target_ || replies.empty())
            return;
        // An answer held back by nothing is no fault met.
        met_ = fault_ != AnswerFault::HeldBack || late_.count() > 0;
        if (fault_ == AnswerFault::Repeated)
            replies.push_back(replies.back());
        else if (fault_ == AnswerFault::HeldBack)
            for (auto& reply : replies)
                reply.delay += late_;
    }
    // Whether the fault met an answer.
    bool Met() const
    {
        std::lock_guard lock(mutex_);
        return met_;
    }

private:
    const Bytes prefix_;
    const int nth_;
    const AnswerFault fault_;
    const std::chrono::milliseconds late_;
    mutable std::mutex mutex_;
    int seen_ = 0;
    bool target_ = false;
    bool met_ = false;
};

}  // namespace vek::test
