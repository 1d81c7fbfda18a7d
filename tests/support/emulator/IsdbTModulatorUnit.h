#pragma once
// The emulated ISDB-T modulator (type 0x83): its 128-byte parameter block,
// the alarm word and the four bit rates, the program list of its input with
// each program's layers, the layer of the SI tables, and a PID pass list per
// layer. Layer changes and PID pass lists it receives are kept.
//
//   HeadEndUnit unit(IsdbTModulatorUnit::Unit());
#include "support/HeadEndEmulator.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vek::test {

struct IsdbTModulatorUnit {
    // MFN TS, ASI 2, SIP 4660, address ABC, alone delay 1.2345 ms, frequency
    // offset -20, power 0x8064, manual offset -0.5, auto clock, mode 3, 1/8,
    // DeMux on; layer A partial, "2", 64QAM, 3/4, 1 segment; layer B (its
    // hidden partial byte 1) "1", 16QAM, 2/3, 12; layer C 0 segments; hidden
    // RF 474 MHz / 3.5 dB, IF 36 MHz / 15 dB; Modu On, Linear DPD, Insert NIT;
    // equipment 123, IIP PID 1FF0, max delay 1 ms, static delay, time offset
    // 2.5, TS delay 0.5, local offset -12.5; 473.142857 MHz, -3.5 dB, 8M,
    // level offset 1.5; every byte no control owns non-zero.
    static Bytes Block();
    static constexpr std::uint16_t kAlarms = 0x8005;  // PLL Unlock, TS Lose, Temperature
    // 18.9, 12, 4.5 and 2 Mbit/s.
    static constexpr std::uint32_t kRates[4] = {18900000, 12000000, 4500000, 2000000};

    struct Program {
        std::uint16_t number;
        std::uint16_t pmtPid;
        std::uint16_t pcrPid;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> streams;  // type, PID
        std::uint8_t layerCode;
        std::string name;
    };
    // "NHK" 0x0101 layer A (video 0x0111, audio 0x0112), "Sports" 0x0102
    // layers A and C, "News" 0x0103 no layer; SI tables in layer B.
    static std::vector<Program> Programs();
    // The 120 bytes the unit sends for a program.
    static Bytes Record(const Program& p);
    // Layer A passes 0x0100 -> 0x0200; B and C pass nothing.
    static UnitProfile Unit();
};

}  // namespace vek::test
