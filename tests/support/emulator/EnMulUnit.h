#pragma once
// The emulated encoder-multiplexer (first-generation kind 13, class 0x48)
// and the 4-in-1 SD encoder 0x9A that shares its multiplexer:
// its 268-byte block and Auto flags, the identity (firmware 0x0001, not a
// blob unit), five channels of programs with the on/off table and the
// program changes, the PID filter, the PID pass lists, the NIT and the
// bitrate monitor.
//
//   auto state = EnMulState::Plausible();
//   HeadEndUnit unit(EnMulUnit(state));
//   ... EXPECT_EQ(state->onOff[133], 1);
#include "core/ProgramRecords.h"
#include "support/HeadEndEmulator.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vek::test {

struct EnMulState {
    // Channels 1 to 4 carry the encoders' program "EncN", channel 5 three
    // programs "Ext-1" to "Ext-3"; program 0 of channels 1 and 2 is selected.
    // Channel 2 passes two PIDs; the PID filter lists three PIDs.
    static std::shared_ptr<EnMulState> Plausible();
    // A plausible block: PAL_B MPEG-2 720*576 channels, 54 Mbit/s out to
    // 239.1.1.1:1234.
    static Bytes Block();
    // The 0x9A encoder's 492-byte block: reserved bytes 0x5A to 0x5E,
    // NIT insertion 2, SDT inserted.
    static Bytes D99Block();

    // The program list reply of 47 48 <command> channel: every program of
    // the channel with its on/off byte as its selection flag.
    Bytes ListReply(const Bytes& request, int channel) const;

    std::mutex mutex;
    Bytes block;
    std::array<std::uint8_t, 4> autoFlags{};
    std::uint16_t onOffLength = 640;
    std::array<std::uint8_t, 640> onOff{};
    std::array<std::vector<std::string>, 5> programs;   // names by channel, index = position
    std::array<std::vector<std::pair<std::uint16_t, std::uint16_t>>, 5> pidPass;
    Bytes pidFilter;                      // u16 count (low byte first), 3-byte items
    std::vector<Bytes> programChanges;    // every 47 48 07 request, in order
    std::vector<Bytes> writes;            // every request that changed the unit, in order
    Bytes nit;                            // the last NIT datagram
    std::uint16_t monitorValue = 1000;    // 1468 kbit/s
    std::uint16_t version = 0x0001;
};

UnitProfile EnMulUnit(std::shared_ptr<EnMulState> state);
// The 4-in-1 SD encoder 0x9A: the same multiplexer on its type byte (the PID
// pass lists on 0x48), the state's block (give it D99Block()), alarm 5.
UnitProfile D99Unit(std::shared_ptr<EnMulState> state);

}  // namespace vek::test
