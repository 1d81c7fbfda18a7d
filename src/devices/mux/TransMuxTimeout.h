#pragma once
// The receive timeout of the transmux frames' program-list reads (ms), one
// for the process: read once from "g_TransMux_Timeout" (10000 written when
// missing); the frames change it in memory only.
namespace vek {

int TransMuxTimeout();
void SetTransMuxTimeout(int ms);

}  // namespace vek
