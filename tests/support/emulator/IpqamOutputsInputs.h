#pragma once
// The QAM outputs and IP inputs of an emulated IPQAM unit: each card's three
// port blocks (47 t 01 / 02), its input rows (47 t 03 / 04), the QAM status
// (47 t 06) and the input status (47 t 05, or the 0x4F list status 47 4F 2D),
// with rates that move a little on every status request.
#include "support/HeadEndEmulator.h"

namespace vek::test {

void AddIpqamOutputsInputs(UnitProfile& profile, int typeCode, int cards);

// The port block a unit of the type starts with for card and group.
Bytes IpqamPortBlock(int typeCode, int card, int group);

}  // namespace vek::test
