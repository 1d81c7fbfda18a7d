#pragma once
// The tuner multiplexer page on its emulated unit, online and read, with
// the unit's requests at hand by command byte.
#include "devices/mux/TD93Mul.h"
#include "devices/mux/TfmD93.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/TunerMuxUnit.h"
#include "support/qt/DialogScript.h"

#include <gtest/gtest.h>

namespace vek::test {

class TunerMuxFixture : public ::testing::Test {
protected:
    // input1Programs: how many programs input 1 carries (forty make its
    // lists replies of several datagrams).
    explicit TunerMuxFixture(std::size_t input1Programs = 2) : unit{TunerMuxUnit(input1Programs)}
    {
        selection.selectUnit(0x93, unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.SetActive(true);
        frame.SetReplyWaits(kAnsweredWaitMs);
        unit.device().clearReceived();
    }
    ~TunerMuxFixture() override
    {
        frame.SetActive(false);
        SetTunerMuxListTimeout(savedListTimeout);
    }

    std::vector<Bytes> receivedWith(std::uint8_t command) const
    {
        std::vector<Bytes> out;
        for (const auto& r : const_cast<HeadEndUnit&>(unit).device().received())
            if (r.bytes.size() > 2 && r.bytes[1] == 0x93 && r.bytes[2] == command)
                out.push_back(r.bytes);
        return out;
    }

    int savedListTimeout = TunerMuxListTimeout();
    HeadEndUnit unit;
    SelectionDouble selection;
    DialogScript dialogs;
    TfmD93 frame{nullptr};
};

}  // namespace vek::test
