#pragma once
// Emulated modulator-family units: the SFN adapter (tree kind 20, blocks of
// wire type 0x55), the COFDM modulator (0x51), the ATSC-T modulators (0x63
// and 0x94, the latter with its status and a PSI parse job) and the DTMB_T
// modulator (0x68) in its firmware versions 1 and 33.
//
//   HeadEndUnit unit(TerrestrialModulatorUnits::SfnAdapter());
#include "support/HeadEndEmulator.h"

#include <vector>

namespace vek::test {

struct TerrestrialModulatorUnits {
    // Every unit below, for a simulated head-end.
    static std::vector<UnitProfile> All();
    // Delay 1200, DLTE 0x123456, depth 720, seek address 65535, NIT on,
    // "16QAM LDPC 08", "1/9 (420) Vary Phase", "SMany Wave Phase".
    static Bytes SfnAdapterBlock();
    static UnitProfile SfnAdapter();
    // MFN, 64QAM, 1/8, NONE, 8M, 3/4, 3/4, 8k, RF attenuation 3.5, on, HP,
    // inner clock, offset 1.2345 ms, address 012F, 474.25 MHz, IF 36 MHz,
    // IF attenuation 15; the unit's own bytes 13-14, 18-19, 26-27 non-zero.
    static Bytes CofdmBlock();
    static UnitProfile Cofdm();
    // ASI, external clock, 500.059024 MHz, 3.5 dB, no inversion, modulation on.
    static Bytes AtscBlock();
    static UnitProfile AtscT();
    // 474.00 MHz, inversion off, output on, DPD off, "SMPTE1", level -3.5,
    // offset 1.0, the unit's own bytes 16-19 and 23, TVCT on, RRT off.
    static Bytes D94Block();
    // 10 Mbit/s, ASI1 and SMPTE2 locked.
    static Bytes D94Status();
    static constexpr std::uint32_t kD94Job = 0x01020304;
    // Answers 47 94 05 with the status, 47 94 01 00 with job kD94Job, and
    // the job's poll 47 AA as finished.
    static UnitProfile D94();
    // MFN, "16QAM 0.8", 720, "595", "3780", no inversion, on, NIT on, inner
    // clock, offset 0.5 ms, address 01A2, 474 MHz, IF 36 MHz, IF attenuation
    // 15; version-1 place: RF attenuation 2.5, ASI2; version-33 place: RF
    // attenuation 3.5, ASI4, level offset -1.5; the unit's own bytes non-zero.
    static Bytes D68Block();
    // Identifies with this version; answers the preset command 47 68 0E.
    static UnitProfile D68(std::uint16_t version);
};

}  // namespace vek::test
