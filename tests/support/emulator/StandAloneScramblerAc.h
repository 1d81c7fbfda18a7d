#pragma once
// The emulated stand-alone scrambler's access-criteria table (family 0x40):
// 47 40 05 answers a run of datagrams 47 40 05 00 k n + 1000 bytes of the
// table as the unit keeps it (a bare 6-byte head when it keeps none);
// 47 40 06 00 k n + 1000 bytes pieces replace it once the last has come.
//
//   UnitProfile p = ...;  p.responders.push_back(StandAloneScramblerAcResponder());
#include "support/HeadEndEmulator.h"

#include <functional>

namespace vek::test {

// Two records, 1 "AC1" 11 22 and 2 "AC2" 33, then 0x00 and 0xFF fill to 1000 bytes.
Bytes StandAloneScramblerAcTable();

// kept, when given, is set to what gives the table the unit keeps now.
UnitResponder StandAloneScramblerAcResponder(Bytes table = StandAloneScramblerAcTable(),
                                             std::function<Bytes()>* kept = nullptr);

}  // namespace vek::test
