#pragma once
// A program list of several datagrams read over a clean wire and over one
// that swaps two of them: the first shows every program and tells nothing,
// the second shows none and tells "getting failure".
//
//   WireFaults wire(std::chrono::milliseconds(0));
//   unit.SetJudge(&wire);
//   for (const ListOverWire& c : CleanAndSwappedList(30)) {
//       SCOPED_TRACE(c.what);
//       wire.Set(c.fault);
//       ... read; expect c.programs shown and c.messages told
//   }
#include "support/emulator/WireFaults.h"

#include <QStringList>

#include <array>
#include <optional>

namespace vek::test {

struct ListOverWire {
    const char* what;
    std::optional<WireFault> fault;  // nullopt: a clean wire
    int programs;                    // how many the page shows after the read
    QStringList messages;            // what it tells
};

// programs: how many the unit lists.
inline std::array<ListOverWire, 2> CleanAndSwappedList(int programs)
{
    return {ListOverWire{"clean wire", std::nullopt, programs, {}},
            ListOverWire{"swapped", WireFault::Swap, 0, {QStringLiteral("getting failure")}}};
}

}  // namespace vek::test
