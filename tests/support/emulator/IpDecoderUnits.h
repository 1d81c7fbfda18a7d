#pragma once
// The emulated IP decoder (type 0x59) and IP gateway receiver (type 0x67).
// Both keep the twelve-row IP table (input n: 239.1.1.n, port 1233 + n,
// multicast on odd rows; on 0x67 IGMP version 2), the service address
// 192.168.1.50 / 255.255.255.0, the rate block (channel n: n Mbit/s, total
// 78), two programs on every input ("IN<n>-1", "IN<n>-2") and the route
// table (output 1 decodes program 1 of input 1, output 2 program 2 of input
// 2, output 3 is off with program 2 of input 1 kept), with the program lists of
// inputs and outputs that follow it.
// The decoder also keeps its channel parameters (channel n: Stereo, volume
// 50, brightness 40 + n, saturation 60, contrast 70), the audio PIDs 0x44,
// 0x45, 0x46 of every channel but 4, which has none, and the audio selection
// (2 on every channel). The receiver keeps its input rows (port 1233 + n,
// 239.1.1.n, multicast, "Disable", 40 Mbit/s) and their status (locked,
// buffer 8192, valid 38.5, total 40 Mbit/s, jitter 1.5 ms).
//
//   HeadEndUnit unit(IpDecoderUnit());
//   ... TfmIpDecoder frame: Get, Refresh Input, Select Program >, CH1 ...
#include "core/ProgramRecords.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"

namespace vek::test {

// programsOnInput1: input 1 carries as many ("IN1-1" ...); 30 take two
// datagrams of its list.
UnitProfile IpDecoderUnit(int programsOnInput1 = 2);
UnitProfile GatewayRxUnit(int programsOnInput1 = 2);

// The datagrams of a program-list reply to the 4-byte request: an 8-byte
// head (channel in byte 3, flag 1 in byte 6, program count in byte 7), the
// datagram's number in byte 9 and their count in byte 10, then up to 1000
// bytes of the programs' TLVs. An empty list is the 8-byte head alone.
std::vector<FakeDevice::Reply> IpDecoderListReply(const Bytes& request, const std::vector<ProgramRecord>& programs);

}  // namespace vek::test
