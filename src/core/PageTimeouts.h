#pragma once
// The request timeouts of the device pages (ms), kept as values of the
// program's registry key. The main window loads them once at start into the
// running program's copy, which the pages read and whose edits stay in memory.
#include "core/Registry.h"

namespace vek {

struct PageTimeouts {
    static constexpr int kDefaultMs = 10000;
    int out2MuxTimeoutMs = kDefaultMs;         // "g_2outmux_timeout"
    int out2TextMuxTimeoutMs = kDefaultMs;     // "g_2outtextmux_timeout"
    int scramblerParseTimeoutMs = kDefaultMs;  // "g_ScramblerParseTimeout"
    int out4MuxTimeoutMs = kDefaultMs;         // "g_4outmux_timeout"
    int transMuxTimeoutMs = kDefaultMs;        // "g_TransMux_Timeout"
};

// Writes every missing value with its default and reads them.
PageTimeouts LoadPageTimeouts(RegistryStore& store);

// The running program's values; UI thread only.
PageTimeouts& RunningPageTimeouts();

}  // namespace vek
