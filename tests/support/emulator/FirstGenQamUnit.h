#pragma once
// The emulated first-generation QAM modulator (kind 3, family 0x44): its
// 19-byte parameter block behind a 3-byte echo (47 44 03, also the monitor's
// probe), Set 47 44 04 kept and echoed, the status 47 96, the PIDs of its
// input (47 44 05), the PID filter (47 44 06, kept, answered "GD"), Get
// Original SI (47 44 01), the NIT (47 04), the NIT tree (47 44 09 read in
// parts of 1000 packet bytes, 47 44 08 written in parts, its sections parsed
// one by one with 47 44 07 i, a short echo past the last) and the program
// order (47 44 0A: get and parse answer the kept table, set keeps it).
//
//   auto state = FirstGenQamState::Plausible();
//   HeadEndUnit qam(FirstGenQamUnit(state));
#include "core/ProgramOrderTable.h"
#include "support/HeadEndEmulator.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vek::test {

struct FirstGenQamState {
    // 474.15 MHz, 6.875 Msym/s, ASI--->ASI, NIT on, no inversion, DS3-2,
    // RF ATT 1.5 dB, 64QAM, Annex B, byte 18 the unit's own 0x5A, PAT and
    // SDT insertion; status v = 1000; PIDs 0, 16, 256 and 8191 in its input.
    static std::shared_ptr<FirstGenQamState> Plausible();

    std::mutex mutex;
    Bytes block = Bytes(19, 0);
    std::uint16_t statusValue = 1000;
    std::vector<std::uint16_t> inputPids;
    Bytes filterFlags = Bytes(8192, 0);
    std::vector<Bytes> blockWrites;   // every 47 44 04
    std::vector<Bytes> filterWrites;  // every 47 44 06
    std::vector<Bytes> nitWrites;     // every 47 04
    Bytes nitTreePackets;             // the NIT tree's table as TS packets
    std::size_t nitTreeNextPart = 0;  // of a read in parts
    Bytes nitTreeIncoming;            // a write in parts, kept at its last part
    std::vector<Bytes> nitSections;   // what the unit parsed of its NIT, section by section
    TProgramOrderTable order;         // three programs by default
};

UnitProfile FirstGenQamUnit(std::shared_ptr<FirstGenQamState> state = FirstGenQamState::Plausible());

}  // namespace vek::test
