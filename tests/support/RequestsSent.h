#pragma once
// Page tests of one unit: the requests it received that begin with a head,
// and a judge that loses every request beginning with a prefix.
#include "support/HeadEndEmulator.h"

#include <vector>

namespace vek::test {

inline std::vector<Bytes> RequestsSentWith(HeadEndUnit& unit, const Bytes& head)
{
    std::vector<Bytes> out;
    for (const auto& r : unit.device().received())
        if (StartsWith(r.bytes, head))
            out.push_back(r.bytes);
    return out;
}

class PrefixLoss : public RequestJudge {
public:
    explicit PrefixLoss(Bytes prefix) : prefix_(std::move(prefix)) {}
    RequestFate Judge(const Bytes& request, bool silent) override
    {
        return silent || StartsWith(request, prefix_) ? RequestFate::Silenced : RequestFate::Answered;
    }

private:
    Bytes prefix_;
};

}  // namespace vek::test
