#pragma once
// The emulated first-generation QPSK modulator (kind 4, family 0x49): its
// parameter datagram (47 49 03 / 47 49 04, a Set answered by nothing), the
// output rate of 47 96, the restart 47 0B and the NIT 47 04, which it
// acknowledges.
//
//   auto state = QpskModulatorState::Plausible();
//   HeadEndUnit unit(QpskModulatorUnit(state));
#include "support/HeadEndEmulator.h"

#include <memory>
#include <mutex>
#include <vector>

namespace vek::test {

struct QpskModulatorState {
    // 1234.56 MHz, 27.5 Msym/s, NIT on, 3/4, RF 5.0 dB, roll-off 0.35,
    // the unit's own bytes 0x5A and 0xA5 at 11 and 14; rate value 65536.
    static std::shared_ptr<QpskModulatorState> Plausible();

    std::mutex mutex;
    Bytes block = Bytes(14, 0);     // datagram bytes 3..16
    std::size_t replyBytes = 17;    // an older unit answers 15
    std::uint32_t rateValue = 0;    // 24 bits
    std::vector<Bytes> writes;      // every 47 49 04
    int restarts = 0;
    std::vector<Bytes> nits;        // every 47 04
};

UnitProfile QpskModulatorUnit(std::shared_ptr<QpskModulatorState> state);

}  // namespace vek::test
