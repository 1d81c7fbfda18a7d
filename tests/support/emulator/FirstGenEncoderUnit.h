#pragma once
// The emulated first-generation single-channel encoder (kind 1): 05 (also
// the monitor's probe) answers its 113 parameter bytes, and a block led by
// 06 replaces them without a reply.
//
//   HeadEndUnit encoder(SingleChannelEncoderUnit());
#include "support/HeadEndEmulator.h"

#include <memory>
#include <mutex>

namespace vek::test {

struct SingleChannelEncoderState {
    // A plausible encoder: PIDs 100-103 (hex), PAL, IBBP, 48 kHz, 256 kbit/s,
    // Layer2, SIF, 4500 kbit/s, S-Video, hue -5, provider "ACME", name "News".
    static Bytes PlausibleBlock();
    // The reply to 05 for a block: its fields without the command byte.
    static Bytes ReplyOf(const Bytes& block);

    std::mutex mutex;
    Bytes block = PlausibleBlock();  // under mutex
};

UnitProfile SingleChannelEncoderUnit(std::shared_ptr<SingleChannelEncoderState> state =
                                         std::make_shared<SingleChannelEncoderState>());

}  // namespace vek::test
