#pragma once
// Access-criteria records as the emulated scramblers keep them, enough that
// a download takes several pieces of 1000 bytes.
#include "support/HeadEndEmulator.h"

#include <cstddef>

namespace vek::test {

// count records numbered first, first + 1, ...: "Access criterion <Number>"
// with eight bytes of data that tell the records apart (30 bytes each).
Bytes ManyAcRecords(int first, int count);

// records, then 0x00 and 0xFF fill to the next multiple of 1000 bytes: the
// buffer the stand-alone scramblers send whole.
Bytes PaddedAcBuffer(Bytes records);

}  // namespace vek::test
