#pragma once
// The single-output multiplexer's output list (reply to 47 08 ch 00) read
// as the output tree after a remote load shows it, straight from the reply:
//
//   reply[3]        N, program count
//   reply[4 + 36i]  entry i: PMT, PCR, 8 stream words (little-endian), name, routed flag
//   then            AB P {program number, big-endian} x P/2
//                   CA L {id, EMM PID, {scrambled, ECM PID} x N} x L / (3N + 4)
//
// Only what the reply carries is read: entries cut off by its end are
// dropped, a missing program number reads 0, a missing CA system is absent.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vek {

struct CompactOutputEntry {
    int position = 0;  // place in the list, from 0
    bool routed = false;
    std::uint16_t pmtPid = 0;  // low 13 bits
    std::uint16_t pcrPid = 0;
    std::array<std::uint16_t, 8> streamWords{};  // type code in bits 13-15, PID in bits 0-12
    std::string name;                             // up to 14 characters
    std::uint16_t programNumber = 0;
    // Per CA system read (at most two): scrambled flag and ECM PID (low 13 bits).
    std::array<std::uint8_t, 2> scrambled{};
    std::array<std::uint16_t, 2> ecmPid{};
};

struct CompactOutputCaSystem {
    std::uint16_t systemId = 0;
    std::uint16_t emmPid = 0;
};

struct CompactOutputList {
    int announced = 0;  // N as the reply states it
    std::vector<CompactOutputEntry> entries;
    std::vector<CompactOutputCaSystem> caSystems;  // the first two at most
};

// reply: the whole datagram from byte 0.
CompactOutputList ReadCompactOutputList(std::span<const std::uint8_t> reply);

}  // namespace vek
