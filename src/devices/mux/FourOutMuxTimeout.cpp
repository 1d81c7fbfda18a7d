/*
 * Reads and sets one shared timeout; the setter stores the value unchecked.
 */
#include "devices/mux/FourOutMuxTimeout.h"

#include "core/PageTimeouts.h"

namespace vek {

int FourOutMuxTimeout() { return RunningPageTimeouts().out4MuxTimeoutMs; }

void SetFourOutMuxTimeout(int ms) { RunningPageTimeouts().out4MuxTimeoutMs = ms; }

}  // namespace vek
