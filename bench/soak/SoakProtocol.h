#pragma once
// The lines the run inside vek sends to the soak program that started it:
//   S <seconds> <resident KiB> <heap bytes> <threads> <fds> <sockets> <longest UI wait ms>
//     <the same less the time the UI thread waited for a CPU> <pages selected since the last> <rows> <log lines>
//   C <bytes one alarm row takes>
//   V <seconds> <wall-clock ms>   every kind's page has been opened once (built)
//                 by then: the warm-up ends and the measured window begins, with a sample
//   E <wall-clock ms of the end> <message boxes answered> <pages selected>
#include <QString>

namespace vek::soak {

struct Sample {
    double seconds = 0;
    long residentKiB = 0;
    unsigned long long heapBytes = 0;
    int threads = 0;
    int fds = 0;  // besides sockets
    int sockets = 0;
    double uiWaitMs = 0;
    double uiWaitLessCpuQueueMs = 0;  // less the time the UI thread only waited for a CPU
    int selections = 0;  // pages selected since the sample before
    long rows = 0;
    long logLines = 0;
    double passSeconds = 0;  // the last whole monitor pass before the sample; 0: none yet
};

// The run inside vek: starts the program's own start-up over the folder
// (auto sign-in, the emulator's tree), samples every 10 s, first opens the
// page of one unit of each kind (a page builds its controls when first
// opened), then runs for seconds (30 at least) opening a unit's page now and
// then, and on until the monitor has made two whole passes after the warm-up
// (kProbeTimesFileName, written by the emulator, tells its passes), or one
// pass is past its limit; it writes the lines above to fd. The alarm list's rows go to
// <folder>/rows.txt at the end, in the log's form.
int RunVekSoak(int argc, char** argv, const QString& folder, double seconds, int fd);

inline constexpr const char* kRowsFileName = "rows.txt";
// In the folder: the emulator's list of the first unit's probes (headend-sim --probe-times).
inline constexpr const char* kProbeTimesFileName = "probe-times.txt";

}  // namespace vek::soak
