#pragma once
// A wire that does to the replies of several datagrams what UDP does on a
// real network: repeats one, swaps two, holds one back past the wait of the
// request, or loses one. Replies of one datagram pass as they are.
//
//   WireFaults wire(std::chrono::milliseconds(400));
//   unit.SetJudge(&wire);
//   wire.Cycle({WireFault::Repeat, WireFault::Swap});  // each kind's replies: repeat, swap, repeat, ...
//   wire.Set(WireFault::Swap);          // or one fault for every reply
//   ... wire.Done()                     // which fault met which reply
//   ... wire.Several()                  // every kind of request answered by several
#include "support/HeadEndEmulator.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vek::test {

enum class WireFault {
    Repeat,  // the first datagram arrives twice, one after the other
    Swap,    // the second datagram arrives before the first
    Late,    // the first datagram arrives after the others, once the request's wait is over
    Lost,    // the second datagram never arrives
};

const char* NameOf(WireFault fault);

// The datagrams of one reply as the wire delivers them; late: how long the
// held-back datagram waits.
void Apply(WireFault fault, std::vector<FakeDevice::Reply>& replies, std::chrono::milliseconds late);

class WireFaults : public RequestJudge {
public:
    explicit WireFaults(std::chrono::milliseconds late) : late_(late) {}

    // Every reply of several datagrams meets this fault (nullopt: none).
    void Set(std::optional<WireFault> fault);
    // The replies of several datagrams to each kind of request (its first
    // three bytes) meet these faults in turn, the first reply the first;
    // once: each fault once a kind, then its replies pass as they are (so a
    // wire used for several walks brings each kind every fault, even one
    // asked once a walk).
    void Cycle(std::vector<WireFault> faults, bool once = false);

    // A reply the wire changed: the kind of its request, its datagrams, the fault.
    struct Met {
        Bytes kind;
        std::size_t datagrams = 0;
        WireFault fault = WireFault::Repeat;
    };
    std::vector<Met> Done() const;
    // The kinds of request the wire saw answered by several datagrams,
    // whether a fault met the reply or not.
    std::set<Bytes> Several() const;

    RequestFate Judge(const Bytes& request, bool silent) override;
    void Deliver(const Bytes& request, std::vector<FakeDevice::Reply>& replies) override;

private:
    const std::chrono::milliseconds late_;
    mutable std::mutex mutex_;
    std::optional<WireFault> fault_;
    std::vector<WireFault> inTurn_;
    bool once_ = false;
    std::vector<Met> done_;
    std::set<Bytes> several_;
};

}  // namespace vek::test
