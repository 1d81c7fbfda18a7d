#pragma once
// The receive timeout of the transmux frames' program-list reads (ms), one
// for the process: the running program's "g_TransMux_Timeout", which the
// main window loads at start; the frames change it in memory only.
namespace vek {

int TransMuxTimeout();
void SetTransMuxTimeout(int ms);

}  // namespace vek
