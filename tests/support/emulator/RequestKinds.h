#pragma once
// The kinds of request a page sends a unit, and a network that loses one
// kind: every request of it, or one datagram of each reply to it.
//
//   RequestKinds kinds;
//   unit.SetJudge(&kinds);
//   ... a refresh ...  kinds.Seen()  // each kind once, with its reply's datagrams
//   kinds.Lose({.kind = {0x47, 0x70, 0x02}, .datagram = 2});
#include "support/HeadEndEmulator.h"

#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace vek::test {

// A request's kind: its first three bytes, the whole request when shorter.
Bytes KindOf(const Bytes& request);

struct RequestLoss {
    Bytes kind;
    // nullopt: the requests themselves are lost; else this datagram (from 0)
    // of each reply of several.
    std::optional<std::size_t> datagram;
};

class RequestKinds : public RequestJudge {
public:
    struct Kind {
        Bytes kind;
        std::size_t datagrams = 0;  // the most any reply to it had
    };

    // Kinds in the order first seen.
    std::vector<Kind> Seen() const;
    void Forget();
    // Every datagram the unit's replies carried to the page, each once.
    std::set<Bytes> Given() const;
    void Lose(std::optional<RequestLoss> loss);

    RequestFate Judge(const Bytes& request, bool silent) override;
    void Deliver(const Bytes& request, std::vector<FakeDevice::Reply>& replies) override;

private:
    mutable std::mutex mutex_;
    std::vector<Kind> seen_;
    std::set<Bytes> given_;
    std::optional<RequestLoss> loss_;
};

}  // namespace vek::test
