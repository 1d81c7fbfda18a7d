#pragma once
// The emulated stand-alone scrambler (type 0x70): its 3432-byte block read in
// 1000-byte fragments and written in four fragments without a reply, the
// four ECMG protocol versions and the four ECM ID tables.
//
//   auto state = ScramblerState::Plausible();
//   HeadEndUnit unit(ScramblerUnit(state));
//   ... Confirm ... EXPECT_EQ(state->block[...], ...);
#include "support/HeadEndEmulator.h"

#include <array>
#include <memory>
#include <mutex>

namespace vek::test {

struct ScramblerState {
    static constexpr std::size_t kBlockSize = 3432;
    static constexpr std::size_t kRecordSize = 792;

    // Channel 1 at 192.168.1.10:5000, ECM channel 1, EMM PID 0x100, EMMG TCP
    // 6000, Super_CAS_ID 0x4A020000, enabled; channel 2 at 192.168.1.11:5001,
    // EMMG UDP 6001, disabled; channels 3 and 4 empty; program 0 scrambles
    // streams 0 and 2 (mask 0x05); 38500 kbit/s, crypto period 10 s;
    // versions 2, 3, 2, 2; ECM ID table c holds 0x100 c + program.
    static std::shared_ptr<ScramblerState> Plausible();

    std::mutex mutex;
    Bytes block = Bytes(kBlockSize, 0);
    std::array<std::uint8_t, 4> versions{2, 2, 2, 2};
    std::array<Bytes, 4> ecmIdTables{Bytes(512, 0), Bytes(512, 0), Bytes(512, 0), Bytes(512, 0)};
    // Fragments of a write on their way; the block changes when all four came.
    std::array<Bytes, 4> pending{};
};

// The unit over a state the test may inspect; nullptr: a plausible one of its own.
UnitProfile ScramblerUnit(std::shared_ptr<ScramblerState> state = nullptr);

}  // namespace vek::test
