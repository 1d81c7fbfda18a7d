#pragma once
// The emulated QPSK-to-QAM adapter (first-generation kind 6, family 0x42):
// its 16-byte parameter block, the programs it finds in its input (runs of
// datagrams, count in byte 5, 46-byte entries with the PCR PID before the
// PMT PID) and the 32 selection flags.
//
//   auto state = QpskToQamState::Plausible();
//   HeadEndUnit unit(QpskToQamUnit(state));
#include "support/HeadEndEmulator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vek::test {

struct QpskToQamState {
    // Output 474.25 MHz, 6.952 Msym/s, tuner 1200 MHz / 27500, RF ATT 3.5 dB,
    // 64QAM, reverse on, tuner input; three programs, the first and third selected.
    static std::shared_ptr<QpskToQamState> Plausible();
    // A 46-byte entry: number, PCR PID at 2, PMT PID at 4, streams, name.
    static Bytes Entry(std::uint16_t number, std::uint16_t pcr, std::uint16_t pmt,
                       std::vector<std::pair<std::uint8_t, std::uint16_t>> streams, const char* name);

    std::mutex mutex;
    Bytes block = Bytes(16, 0);
    std::vector<Bytes> programs;
    std::array<std::uint8_t, 32> flags{};
    int silentParamReads = 0;       // this many 47 42 01 get no answer
    int parameterReads = 0;
    std::vector<Bytes> blockWrites;  // every 47 42 02
    std::vector<Bytes> flagWrites;   // every 47 42 08
};

UnitProfile QpskToQamUnit(std::shared_ptr<QpskToQamState> state);

}  // namespace vek::test
