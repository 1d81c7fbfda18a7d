#pragma once
// The emulated IP multiplexer 0x79: the twelve-input two-output unit
// (Mul12In2OutUnit.h) under type 0x79 with PID pass lists of all twelve inputs,
// plus items 19-22 (original network IDs 0x1F4 and 0x2A, EIT multiplexing
// of inputs 1 and 12, ECM descriptor insertion off), the NIT items 7 and 8,
// a route table write that counts only with its CRC, and the configuration
// transfer 47 B0 / 47 B1: the blob carries every item, so an upload of an
// earlier download restores the items as they were. It keeps the items it
// starts with as its saved and its factory configuration: 47 09 saves the
// running items, 47 0A loads the saved ones, 47 0B the factory's.
//
//   auto knobs = std::make_shared<IpMux79Knobs>();
//   HeadEndUnit unit(IpMux79Unit(knobs));
//   knobs->refuseDownloads = true;     // the next snapshots fail
#include "support/HeadEndEmulator.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace vek::test {

// What the unit does wrong with one reply of its next configuration transfer.
enum class Mux79TransferFault { None, Drop, Twice, Late, AskAgain };

struct IpMux79Knobs {
    std::atomic<bool> refuseDownloads{false};
    // The fault hits reply number faultAt (0: the start reply) of the next
    // transfer of that direction, then is spent. A late reply comes lateMs after.
    std::atomic<Mux79TransferFault> downloadFault{Mux79TransferFault::None};
    std::atomic<Mux79TransferFault> uploadFault{Mux79TransferFault::None};
    std::atomic<int> faultAt{0};
    std::atomic<int> lateMs{0};
    std::atomic<int> downloads{0};  // configuration downloads served whole
    std::atomic<int> uploads{0};    // configuration uploads taken
    std::atomic<int> routeWrites{0};  // route tables taken (CRC good)
};

// The value bytes of an item as the unit starts (items 1-18 as the 0x60 unit).
Bytes IpMux79Item(std::uint16_t item);

UnitProfile IpMux79Unit(std::shared_ptr<IpMux79Knobs> knobs = nullptr);

}  // namespace vek::test
