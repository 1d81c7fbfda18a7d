#pragma once
// The emulated H.264-to-MPEG-2 transcoder (type 0xA0): its parameter, rate
// and network blocks, audio track names, the transcoded input's program
// list, status, search, PID pass lists of its four inputs, and the program
// lists of its inputs and output with the selection, rescan job and program
// send of its "Mux" tab.
//
//   HeadEndUnit da0(TranscoderUnits::DA0());
#include "core/ProgramRecords.h"
#include "support/HeadEndEmulator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vek::test::TranscoderUnits {

// A plausible 96-byte parameter block: HD hardware, ES mode 1 with 0x3 in
// bits 3-0 of byte 33, two audio tracks with track 1 selected, program 2;
// reset counter 7 and search counter 3.
Bytes DA0ParamBlock();
// VBR, 6000 kbit/s video, 128Kbps audio.
Bytes DA0RateBlock();
// 38.5 Mbit/s, the unit's own bytes 4-7, service address, identifiers,
// mask and gateway.
Bytes DA0NetBlock();

// The datagrams of a channel list reply to request (its first 4 bytes are
// echoed): the 8-byte head with 1 in byte 6 and the program count in byte 7,
// then the datagram number and count in bytes 9 and 10, and 1000-byte
// payloads from byte 11.
std::vector<FakeDevice::Reply> DA0ChannelListReply(const Bytes& request, const std::vector<ProgramRecord>& programs);

// Rescans answer job 0x01020304, which the job poll reports finished.
constexpr std::uint32_t kDA0RescanJob = 0x01020304;

// Inputs 1 to 4 carry 2, 1, 0 and 1 programs; program 0 of input 1 is on
// the output. Input 1 passes PID 0x1FFF as 0x0100 to output A.
// input1Programs: how many programs input 1 carries.
UnitProfile DA0(std::size_t input1Programs = 2);

}  // namespace vek::test::TranscoderUnits
