#pragma once
// Emulated modulator-family units: the SFN adapter (tree kind 20, blocks of
// wire type 0x55).
//
//   HeadEndUnit unit(ModulatorUnitsW45::SfnAdapter());
#include "support/HeadEndEmulator.h"

namespace vek::test {

struct ModulatorUnitsW45 {
    // Delay 1200, DLTE 0x123456, depth 720, seek address 65535, NIT on,
    // "16QAM LDPC 08", "1/9 (420) Vary Phase", "SMany Wave Phase".
    static Bytes SfnAdapterBlock();
    static UnitProfile SfnAdapter();
};

}  // namespace vek::test
