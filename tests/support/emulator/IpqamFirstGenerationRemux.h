#pragma once
// The remux side of an emulated first-generation IPQAM unit (0x90, 0x4C,
// 0x86): two programs on each input an operator would have parsed, output
// program lists that select (47 t 0C), unselect (0D) and modify (0E) change,
// the mux mode (07 / 08), the 16-byte output parameters (0B / 0F), the PID
// mapping byte of 0x90 (23 / 24), PID pass entries (10 / 11 / 12), parsing
// (15) and the NIT upload (47 04). On 0x86 the outputs' source slots are
// bound with 09 / 0A and 1A tells whether a slot's program is selected;
// there its inputs CH05 to CH14 hold programs only once parsed.
//
//   UnitProfile unit = HeadEndUnit::Newer(0x90);
//   AddIpqamFirstGenerationRemux(unit);
#include "support/HeadEndEmulator.h"

namespace vek::test {

// Adds the responders for the profile's type code; nothing for other types.
void AddIpqamFirstGenerationRemux(UnitProfile& profile);

}  // namespace vek::test
