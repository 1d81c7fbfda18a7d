#pragma once
// A wire that does to whole answers what UDP does on a real network: loses
// one, delivers one twice, or holds one back past the wait of its request so
// that it arrives while the next request waits. Each kind of request (its
// first three bytes) meets the faults in turn, each once, its first answers
// first; then its answers pass as the unit gives them. A wire kept over
// several walks brings each kind every fault, even one asked once a walk.
//
//   AnswerFaults wire(std::chrono::milliseconds(400));
//   unit.SetJudge(&wire);
//   ... wire.Done()      // which fault met which answer
//   ... wire.Answered()  // every kind of request the unit answered
#include "support/HeadEndEmulator.h"
#include "support/OneAnswerFault.h"

#include <chrono>
#include <mutex>
#include <set>
#include <vector>

namespace vek::test {

const char* NameOf(AnswerFault fault);

class AnswerFaults : public RequestJudge {
public:
    // keyBytes: how many first bytes of a request tell which faults it has
    // met (3: each kind meets each fault once; more: each channel, output or
    // part asked of a kind meets them apart).
    explicit AnswerFaults(std::chrono::milliseconds late, std::size_t keyBytes = 3);

    // The faults each kind meets in turn.
    static const std::vector<AnswerFault>& Modes();

    struct Met {
        Bytes kind;
        Bytes request;
        std::size_t datagrams = 0;
        AnswerFault fault = AnswerFault::Lost;
    };
    std::vector<Met> Done() const;
    // The kinds of request the unit answered, whether a fault met the answer or not.
    std::set<Bytes> Answered() const;
    // The answered kinds that have not met every fault.
    std::vector<Bytes> Unmet() const;

    RequestFate Judge(const Bytes& request, bool silent) override;
    void Deliver(const Bytes& request, std::vector<FakeDevice::Reply>& replies) override;

private:
    const std::chrono::milliseconds late_;
    const std::size_t keyBytes_;
    mutable std::mutex mutex_;
    std::vector<Met> done_;
    std::set<Bytes> answered_;
};

}  // namespace vek::test
