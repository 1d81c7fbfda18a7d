/*
 * Getter and setter share one field of RunningPageTimeouts(); ms is not checked.
 */
#include "devices/mux/TransMuxTimeout.h"

#include "core/PageTimeouts.h"

namespace vek {

int TransMuxTimeout() { return RunningPageTimeouts().transMuxTimeoutMs; }

void SetTransMuxTimeout(int ms) { RunningPageTimeouts().transMuxTimeoutMs = ms; }

}  // namespace vek
