#pragma once
// Emulated IPQAM edge modulators: a unit of one of the seven types answers
// the card layout query, keeps its service address, each card's output
// gateway and (type 0x4D) its tuner block.
//
//   HeadEndUnit unit(IpqamUnit(0x4D));
#include "support/HeadEndEmulator.h"

#include <optional>

namespace vek::test {

// 0x86, 0x90, 0x91, 0x4A, 0x4C, 0x4D or 0x4F; the 0x4F unit reports one
// card, the others three cards of two QAM groups. acTable: the AC records
// every output holds at first in place of EmulatedAcTableOfPieces().
UnitProfile IpqamUnit(int typeCode, std::optional<Bytes> acTable = std::nullopt);

// The tuner block the 0x4D unit starts with: DVB-C, DVB-S, DVB-T, DVB-S2,
// ASI and DVB-C on channels 1 to 6.
Bytes IpqamTunerBlock();

}  // namespace vek::test
