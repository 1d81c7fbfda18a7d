#pragma once
// The emulated 4-in-1 QAM modulator (0x88): its 224-byte block, the program
// lists of its four inputs and the programs they do not pass on, each input's
// PID filter (on UDP port 2007 of its address), "Psi Parser" and the NIT of
// each output.
//
//   HeadEndUnit unit(QamModulatorUnits::D88(1));
#include "support/HeadEndEmulator.h"

#include <string>
#include <vector>

namespace vek::test {

inline constexpr std::uint16_t kD88PidFilterPort = 2007;
inline constexpr std::size_t kD88PidMapBytes = 1024;

struct QamModulatorUnits {
    // 800 MHz, 8 MHz (8000), 6.875 Msymbol/s, level value 10, gains 0, 5,
    // 10, 160, 64QAM, offset value 20, plan mode 2, outputs 1, 3, 4 on;
    // inputs DVB-C 474.25 MHz / 6875 / 64 QAM, DVB-S 11750 / 10600 / 27500
    // horizontal tone on, DVB-T 474 MHz 8M 8K, ASI; locks on inputs 1 and 3,
    // overflow on 2, input 1 at 12.5 Mbit/s; every byte the page does not
    // own carries a mark.
    static Bytes D88Block();
    // Input 1: "CCTV-1", "BTV", "News"; 2: "Sat"; 3: none; 4: "ASI-1", "ASI-2".
    static std::vector<std::vector<std::string>> D88Programs();
    // Input 1 does not pass program 1.
    static Bytes D88Unselected();
    // The PIDs input n (1-4) passes: the PSI/SI tables and, for each of its
    // programs i, 0x100 n + 0x10 i and the two after it.
    static Bytes D88PidFilter(int input);
    // Identifies with this variant (1 to 4); keeps what 47 88 17 and each
    // input's 47 88 06 send; answers the PID filter on its port of its own,
    // "Psi Parser" and the NIT of each output. unselected: the entries it
    // holds at first (behind the echo of 47 88 16).
    static UnitProfile D88(std::uint16_t variant, Bytes unselected = D88Unselected());
};

}  // namespace vek::test
