#pragma once
// What the emulated head-end saw during a soak run, for comparing with the
// operation log afterwards: per unit its probes, alarm queries and kind
// probes (when, and whether they were answered, lost or silenced) and the
// spans it was silent.
// Times are wall-clock milliseconds since the epoch, the clock of the log's
// time texts.
//
//   unit 0 127.0.1.1 144 0 5 7   index, address, kind, first generation, alarm codes
//   probe 0 1765591234567 A      A answered, S silenced, Q request lost, R reply lost,
//                                N no reply from the unit
//   alarm 0 1765591234600 R
//   type 2 1765591234700 Q               the short probe that tells a kind from its kin
//   flap 3 1765591240000 1765591300000    silent from, to (0: still silent at the end)
#include "support/HeadEndEmulator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek::test {

// The E1 adapter's kind: the monitor judges it by a request of its own
// (47 50 04), whose reply it awaits 3 s.
inline constexpr int kE1AdapterKind = 17;

struct RequestEvent {
    std::int64_t ms = 0;
    RequestFate fate = RequestFate::Answered;
    bool Answered() const { return fate == RequestFate::Answered; }
};

struct FlapSpan {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;  // 0: silent until the end of the run
};

struct UnitRecord {
    std::string ip;
    int kind = 0;
    bool firstGeneration = false;
    std::vector<std::uint16_t> alarms;  // what its alarm reply holds
    std::vector<RequestEvent> probes;
    std::vector<RequestEvent> alarmQueries;
    std::vector<FlapSpan> flaps;
    std::vector<RequestEvent> typeProbes;  // 47 43 01 and 47 53 03
};

struct SoakRecord {
    std::vector<UnitRecord> units;
};

std::string SoakRecordText(const SoakRecord& record);
// False on a line that is not one of the forms above or names an unknown unit.
bool ParseSoakRecord(const std::string& text, SoakRecord& out);

}  // namespace vek::test
