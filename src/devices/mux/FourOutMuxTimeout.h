#pragma once
// The receive timeout (ms) of the program-list reads of the two-output
// multiplexer pages (0x60, 0x79) and the four-output page (0x47): the running
// program's "g_4outmux_timeout", loaded by the main window at start; the
// pages' timeout edits change it in memory only.
namespace vek {

int FourOutMuxTimeout();
void SetFourOutMuxTimeout(int ms);

}  // namespace vek
