#pragma once
// A frame of the IP input family at its emulated unit, the unit's received
// requests sorted by their head, and the dialog gate answered.
#include "support/HeadEndEmulator.h"
#include "support/TestWaits.h"
#include "support/qt/DialogScript.h"

#include <gtest/gtest.h>

#include <vector>

namespace vek::test {

template <class Frame>
class IpInputFrameFixture : public ::testing::Test {
protected:
    explicit IpInputFrameFixture(UnitProfile profile) : unit(std::move(profile))
    {
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.SetTimeoutCap(kAnsweredWaitMs);
        unit.device().clearReceived();
    }

    // The requests the unit received that begin with head, in order.
    std::vector<Bytes> Sent(std::initializer_list<int> head)
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (StartsWith(r.bytes, B(head)))
                out.push_back(r.bytes);
        return out;
    }

    HeadEndUnit unit;
    DialogScript dialogs;
    Frame frame{nullptr};
};

}  // namespace vek::test
