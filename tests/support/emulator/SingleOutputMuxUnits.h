#pragma once
// The emulated single-output multiplexer (first-generation kind 2): eight
// input channels of programs in the compact list form, the route table that
// marks the programs put into the output, and the program write.
//
//   auto state = SingleOutputMuxState::Plausible();
//   HeadEndUnit unit(SingleOutputMuxUnit(state));
//   ... Select ... EXPECT_EQ(state->route[37], 1);
#include "support/HeadEndEmulator.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace vek::test {

struct SingleOutputMuxProgram {
    Bytes entry = Bytes(36, 0);  // the 36-byte entry as the unit sends it (routed flag from the route table)
    std::uint16_t number = 0;
    std::vector<std::uint8_t> scrambled;  // one per CA system; a missing one is 0
    std::vector<std::uint16_t> ecmPids;   // one per CA system
};

struct SingleOutputMuxState {
    // Channel 1: "CCTV-1" (scrambled, ECM 0x0501 / 0x0502) and "CCTV-2";
    // channel 2: six programs "P2-1" to "P2-6"; the others empty. Two CA
    // systems on channel 1: 0x0B00 with EMM PID 0x0100, 0x0604 with 0x0101.
    // The first program of channel 1 is routed.
    static std::shared_ptr<SingleOutputMuxState> Plausible();
    // An entry with PMT, PCR and streams of (type code, PID), named.
    static Bytes Entry(std::uint16_t pmt, std::uint16_t pcr,
                       std::vector<std::pair<std::uint8_t, std::uint16_t>> streams, const char* name);

    // The reply to 47 <command> ch ...: header echo, then the compact list.
    Bytes ListReply(std::uint8_t command, int channel) const;

    std::mutex mutex;
    std::array<std::vector<SingleOutputMuxProgram>, 8> channels;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> caSystems;  // id, EMM PID
    std::array<std::uint8_t, 256> route{};
    std::vector<Bytes> programWrites;  // every 47 07 as it came
    std::array<bool, 8> silentChannel{};  // 47 08 ch 00 of this channel gets no reply
    // Remote settings: 47 01 status, 47 02 rate, 47 05 stream id, 47 43 10 SDT.
    std::uint32_t outputKbps = 54000;
    std::uint16_t streamId = 1;
    std::uint8_t sdt = 1;  // 1: on; the byte as the unit keeps it
    bool settingsSilent = false;
    // PID pass lists (47 12 / 47 13) as the unit keeps them: count and pairs.
    std::array<Bytes, 8> pidPass{};
    bool pidPassSilent = false;
    // The block behind 47 43 11 00 / 01.
    Bytes auxBlock{0x01, 0x02, 0x03};
};

UnitProfile SingleOutputMuxUnit(std::shared_ptr<SingleOutputMuxState> state);

}  // namespace vek::test
