#pragma once
// The remux side of an emulated second-generation IPQAM unit (0x91, 0x4A,
// 0x4D, 0x4F): two programs on every input channel of every card, output
// program lists that select (47 t 0C), unselect (0D) and modify (0E)
// change, the output parameter block (0B / 0F), the PID mapping byte
// (23 / 24), PID pass entries (10 / 11 / 12), parsing (15), the NIT upload
// (47 04), the Simulcrypt scrambler of every output (block 1C / 1D, AC table
// 1E / 1F, status 22) and, on 0x4F, the IP scrambler flag (2F / 2E) and the
// input list (IpqamInputList.h).
//
//   UnitProfile unit = HeadEndUnit::Newer(0x4A);
//   AddIpqamRemux(unit);
#include "support/HeadEndEmulator.h"

namespace vek::test {

// Entry 0, "AB" with data 11 22: one piece of a download.
Bytes EmulatedAcTable();
// Seventy rows numbered from 1 (ManyAcRecords) over three pieces: a piece
// taken twice or out of place still reads on, as no row numbered 0 ends it.
Bytes EmulatedAcTableOfPieces();

// Adds the responders for the profile's type code; nothing for other types.
// acTable: every output's AC table as the unit starts.
void AddIpqamRemux(UnitProfile& profile, Bytes acTable = EmulatedAcTable());

}  // namespace vek::test
