#pragma once
// Access-criteria records as the emulated scramblers keep them, enough that
// a download takes several pieces of 1000 bytes.
#include "support/HeadEndEmulator.h"

#include <cstddef>
#include <vector>

namespace vek::test {

// count records numbered first, first + 1, ...: "Access criterion <Number>"
// with eight bytes of data that tell the records apart (30 bytes each).
Bytes ManyAcRecords(int first, int count);

// records, then 0x00 and 0xFF fill to the next multiple of 1000 bytes: the
// buffer the stand-alone scramblers send whole.
Bytes PaddedAcBuffer(Bytes records);

// table cut into pieces of at most most bytes as a unit sends it, each piece
// ending on a whole record while records last (an AC Index of up to 20
// characters marks one); what follows the records (a 0x00 and fill) goes on
// filling pieces. An empty table is one empty piece.
std::vector<Bytes> AcPiecesOnWholeRecords(const Bytes& table, std::size_t most);

}  // namespace vek::test
