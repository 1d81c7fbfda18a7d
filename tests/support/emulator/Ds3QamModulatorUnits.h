#pragma once
// The emulated DS3 QAM modulator (type 0x58): the 16-byte QAM block, two
// inputs of programs (DS3 IN 3, ASI IN 2), the two-row on/off table, the
// TS id and original network id slices, the PID mapping switch, the PID
// pass lists of inputs 1 and 2 and the output bitrate.
//
//   HeadEndUnit unit(Ds3QamModulatorUnit());
#include "support/HeadEndEmulator.h"

namespace vek::test {

// 474 MHz, 6.875 Msym/s, no inversion, 3.5 dB, 64 QAM, Annex A, 36 MHz,
// status bits 0x05, DS3-2, byte 15 0xA5.
Bytes Ds3QamBlock();

// variant: another unit of the type, with values of its own.
UnitProfile Ds3QamModulatorUnit(int variant = 0);

}  // namespace vek::test
