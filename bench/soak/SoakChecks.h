#pragma once
// The soak run's checks over its samples, the emulator's record and the
// operation log, printed as one table and one verdict line.
#include "SoakProtocol.h"

#include <limits>
#include <string>
#include <vector>

namespace vek::soak {

struct SoakOutcome {
    std::vector<Sample> samples;
    unsigned long long rowBytes = 0;  // heap one alarm row takes
    double pagesBuiltSeconds = 1e9;   // every kind's page opened once by then
    long long pagesBuiltWallMs = std::numeric_limits<long long>::max();  // the same on the wall clock
    long long endWallMs = 0;          // when the run inside vek ended
    bool vekExitedCleanly = false;
    bool treeUnchanged = false;
    std::string recordText;
    std::string logText;
    std::string rowsText;
};

// The user table with the default user signing in by itself.
bool WriteAutoSignIn(const std::string& folder);

// Prints the table and the verdict; true when every check holds.
bool PrintVerdict(SoakOutcome outcome);

}  // namespace vek::soak
