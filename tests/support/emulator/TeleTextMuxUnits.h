#pragma once
// The emulated teletext multiplexer (first-generation kind 12, family 0x43):
// eight input channels of programs in the list format its identity word
// names (0: one datagram, 1: multi-datagram without A5, 2: with A5), the
// route table that puts programs into the output, program and CA writes,
// its single-valued settings, backup programs, PID pass lists and NIT sends.
//
//   auto state = TeleTextMuxState::Plausible(2);
//   HeadEndUnit unit(TeleTextMuxUnit(state));
//   ... Select ... EXPECT_EQ(state->Routed(3, 5), 1);
#include "core/ProgramRecords.h"
#include "support/HeadEndEmulator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace vek::test {

struct TeleTextMuxState {
    static constexpr int kChannels = 8;
    static constexpr int kSlots = 128;

    // Channel 1: "News" (scrambled, ECM 0x0601) and "Sport", channel 2 three
    // programs, channel 3 six; CA system 0x0B00 with EMM PID 0x0100 on
    // channel 1; the first program of channel 1 routed. Stream 54 Mbit/s, TS
    // ID 1, SDT on, network id 0x2001, ports 1 2 0 3, intervals 10 2 3 4.
    // A variant other than 0 adds it to the ids, the CA system and the EMM PID.
    static std::shared_ptr<TeleTextMuxState> Plausible(std::uint32_t format, int variant = 0);
    // A program named name with PMT PID pmt and one video and one audio stream.
    static ProgramRecord Program(const char* name, std::uint16_t pmt, std::uint16_t number);

    // Under the lock.
    std::uint8_t& Routed(int channel, int index) { return route[std::size_t((channel - 1) * kSlots + index)]; }

    std::mutex mutex;
    std::uint32_t format = 2;  // the identity word at offset 8
    bool identitySilent = false;
    std::array<std::vector<ProgramRecord>, kChannels> channels;
    std::uint16_t caSystemId = 0x0B00;
    std::uint16_t emmPid = 0x0100;
    std::array<std::uint8_t, kChannels * kSlots> route{};
    // Requests beginning with one of these get no answer (a failing read).
    std::set<Bytes> silentPrefixes;
    std::vector<Bytes> routeWrites;    // every 47 43 06 as it came
    std::vector<Bytes> programWrites;  // every 47 43 07
    // Settings.
    std::uint32_t bitrateKbps = 54000;
    std::uint16_t tsId = 1;
    std::uint8_t sdt = 1;
    std::uint16_t networkId = 0x2001;
    std::array<std::uint8_t, 4> ports{1, 2, 0, 3};
    std::array<std::uint8_t, 4> intervals{10, 2, 3, 4};
    Bytes streamReply;  // when not empty: the reply to 47 43 01 as it stands
    // Backup programs: 4-byte entries; the reply to 47 43 19 00 as it stands when set.
    std::vector<std::array<std::uint8_t, 4>> backups{{1, 3, 2, 5}};
    Bytes backupReply;
    std::vector<Bytes> backupWrites;  // every 47 43 19 01
    // PID pass pairs {old, new} per channel (channel 2: 0x0100 -> 0x0021);
    // the reply to 47 43 13 ch as it stands when set.
    std::array<std::vector<std::array<std::uint16_t, 2>>, kChannels> pidPass;
    std::array<Bytes, kChannels> pidPassReplies;
    std::vector<Bytes> pidPassWrites;  // every 47 43 12
    // Every NIT send (47 43 04, the packets behind it); each is answered 47 43 04.
    std::vector<Bytes> nitWrites;
};

UnitProfile TeleTextMuxUnit(std::shared_ptr<TeleTextMuxState> state);

}  // namespace vek::test
