#pragma once
// The emulated stand-alone scrambler (type 0x70): its 3432-byte block read in
// 1000-byte fragments and written in four fragments without a reply, the
// four ECMG protocol versions and the four ECM ID tables.
//
//   auto state = ScramblerState::Plausible();
//   HeadEndUnit unit(ScramblerUnit(state));
//   ... Confirm ... EXPECT_EQ(state->block[...], ...);
#include "support/HeadEndEmulator.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>

namespace vek::test {

struct ScramblerState {
    static constexpr std::size_t kBlockSize = 3432;
    static constexpr std::size_t kRecordSize = 792;

    // Channel 1 at 192.168.1.10:5000, ECM channel 1, EMM PID 0x100, EMMG TCP
    // 6000, Super_CAS_ID 0x4A020000, enabled; channel 2 at 192.168.1.11:5001,
    // EMMG UDP 6001, disabled; channels 3 and 4 empty; program 0 scrambles
    // streams 0 and 2 (mask 0x05); 38500 kbit/s, crypto period 10 s;
    // versions 2, 3, 2, 2; ECM ID table c holds 0x100 c + program; three
    // programs on the input, the first with video and two audio streams;
    // 0x2000 packets (11.75 Mbit/s) and every connection up; an AC table of
    // one entry, 0 "AB" 11 22.
    static std::shared_ptr<ScramblerState> Plausible();

    std::mutex mutex;
    Bytes block = Bytes(kBlockSize, 0);
    std::array<std::uint8_t, 4> versions{2, 2, 2, 2};
    std::array<Bytes, 4> ecmIdTables{Bytes(512, 0), Bytes(512, 0), Bytes(512, 0), Bytes(512, 0)};
    Bytes programList;  // joined 46-byte entries
    std::uint16_t statusPackets = 0;
    std::uint8_t statusFlags = 0;
    // Fragments of a write on their way; the block changes when all four came.
    std::array<Bytes, 4> pending{};
    // The AC table as the unit keeps it: the 1000-byte pieces of the last
    // upload (47 70 06) joined; a download sends it in pieces of at most 1000
    // bytes that end on whole records; empty: no table, a download gets 6 bytes.
    Bytes acBuffer;
    Bytes acUpload;
};

// One 46-byte program list entry.
Bytes ScramblerEntry(std::uint16_t number, std::uint16_t pmtPid, std::uint16_t pcrPid,
                     std::vector<std::uint8_t> types, std::vector<std::uint16_t> pids, const std::string& name);
// list with entries appended until it holds count: "Program <n>", PMT PID
// 0x200 + n, one video stream on 0x201 + n; 22 entries fill a datagram.
Bytes ScramblerListOf(Bytes list, std::size_t count);
// The datagrams of a program list reply to command cmd: byte 5 of each the
// count, list data from byte 6, 1000 bytes a datagram; family: byte 1.
std::vector<FakeDevice::Reply> ScramblerListReply(std::uint8_t cmd, const Bytes& list, std::uint8_t family = 0x70);

// The unit over a state the test may inspect; nullptr: a plausible one of its own.
UnitProfile ScramblerUnit(std::shared_ptr<ScramblerState> state = nullptr);

}  // namespace vek::test
