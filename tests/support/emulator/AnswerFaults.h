#pragma once
// A wire that does to whole answers what UDP does on a real network: loses
// one, delivers one twice, or holds one back past the wait of its request so
// that it arrives while the next request waits. Each request, told apart by
// its first keyBytes bytes (3: its kind), meets the faults in turn, each
// once, at one of its askings in a walk (the first, or a later one: a
// refresh after a write); its other answers pass as the unit gives them. A
// wire kept over several walks brings each request every fault, even one
// asked once a walk.
//
//   AnswerFaults wire(std::chrono::milliseconds(400));
//   unit.SetJudge(&wire);
//   wire.NewWalk(); ... a walk ...
//   ... wire.Done()      // which fault met which answer
//   ... wire.Unmet()     // kinds answered at that asking that have not met every fault
#include "support/HeadEndEmulator.h"
#include "support/OneAnswerFault.h"

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace vek::test {

const char* NameOf(AnswerFault fault);

class AnswerFaults : public RequestJudge {
public:
    // asking: which asking of a request in a walk (from 0) meets the faults.
    AnswerFaults(std::chrono::milliseconds late, std::size_t keyBytes = 3, std::size_t asking = 0);

    // The faults each request meets in turn.
    static const std::vector<AnswerFault>& Modes();

    // A walk begins: the askings are counted again.
    void NewWalk();

    struct Met {
        Bytes kind;
        Bytes request;
        std::size_t datagrams = 0;
        AnswerFault fault = AnswerFault::Lost;
    };
    std::vector<Met> Done() const;
    // The kinds of request the unit answered at the asking that meets the
    // faults, whether a fault met the answer or not.
    std::set<Bytes> Answered() const;
    // The answered kinds that have not met every fault.
    std::vector<Bytes> Unmet() const;

    RequestFate Judge(const Bytes& request, bool silent) override;
    void Deliver(const Bytes& request, std::vector<FakeDevice::Reply>& replies) override;

private:
    const std::chrono::milliseconds late_;
    const std::size_t keyBytes_;
    const std::size_t asking_;
    mutable std::mutex mutex_;
    std::vector<Met> done_;
    std::set<Bytes> answered_;
    std::map<Bytes, std::size_t> askedThisWalk_;
    std::map<Bytes, std::size_t> metByKey_;
};

}  // namespace vek::test
