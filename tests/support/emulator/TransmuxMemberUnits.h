#pragma once
// The emulated members of the transmux family beside 0x85: the four-tuner
// transmux (0x4E) and the satellite transmux the main window holds as kind
// 16 (wire type 0x52), each with the family's programs, tables and stream
// parameters (TransmuxUnits.h) behind its own input block.
//
//   HeadEndUnit unit(FourTunerTransmuxUnit());
//   HeadEndUnit cable(SatelliteTransmuxUnit(true));   // the QAM-input variant
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"

namespace vek::test {

// Input types 2 3 5 1 (DVB-C, DVB-S, DVB-T, IP). Channel 1 at 474 MHz,
// 6875 ksym/s, 64 QAM; channel 2 at 12000/10600 MHz, 27500 ksym/s,
// horizontal, 22 kHz on; channel 3 at 474 MHz (kHz), 8M, 8K; channel 4's
// record marked 0xA5. QAM out 554 MHz, 6.875 Msym/s, 8MHz, 3.5 dB, 64 QAM,
// NIT on, lock bits 0x05, output switches 1 0 1 0, channel 1 TS locked,
// channel 4 overflowing, levels 60 + c and 30 + c; the unused bytes marked 0x5A.
Bytes FourTunerTransmuxBlock();
// Programs 2, 1, 1, 0; the bitrate reply 47 4E 10 carries 3 programs and 38000 kbit/s.
UnitProfile FourTunerTransmuxUnit();

// Satellite variant: 12000/10600 MHz, 27.5 Msym/s; QAM-input variant: 256 QAM
// at 474 MHz, 6.875 Msym/s, pass-through "ASI2". Both: QAM out 474 MHz,
// 6.875 Msym/s, NIT on, 3.5 dB, 64 QAM, horizontal, 22 kHz on, lock bits 0x04.
Bytes SatelliteTransmuxBlock(bool qamInput);
// Tree kind 16; identity version 0x66 for the QAM-input variant.
UnitProfile SatelliteTransmuxUnit(bool qamInput = false);

}  // namespace vek::test
