#pragma once
// The emulated first-generation 4-in-1 encoder (kind 9): the one-byte read
// 01 (also the monitor's probe) answers the 413-byte parameter block, whose
// first byte is the unit's own; the block sent back with first byte 02 is
// kept, unanswered.
//
//   auto state = Enc4in1EncoderState::Plausible();
//   HeadEndUnit unit(Enc4in1EncoderUnit(state));
#include "support/HeadEndEmulator.h"

#include <memory>
#include <mutex>
#include <vector>

namespace vek::test {

struct Enc4in1EncoderState {
    // Rate 27.5 Mbit/s, TS id 0x10, network id 1, programs 1 to 4; channel n
    // at its default PIDs, 48 kHz, 256 kbit/s, Layer2, 6000 + 100n kbit/s,
    // hue -1, GOP IBBP, provider "VEK", name "CHn".
    static std::shared_ptr<Enc4in1EncoderState> Plausible();

    std::mutex mutex;
    Bytes block = Bytes(413, 0);
    std::vector<Bytes> confirms;  // every block sent back
};

UnitProfile Enc4in1EncoderUnit(std::shared_ptr<Enc4in1EncoderState> state);

}  // namespace vek::test
