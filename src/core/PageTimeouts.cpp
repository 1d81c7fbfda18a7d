/*
 * Fills a PageTimeouts from the registry store and holds the process-wide copy. Loading returns a
 * separate value, which takes effect only once the caller assigns it to RunningPageTimeouts().
 */
#include "core/PageTimeouts.h"

namespace vek {

PageTimeouts LoadPageTimeouts(RegistryStore& store)
{
    PageTimeouts t;
    t.out2MuxTimeoutMs = ReadOrCreateInt(store, "g_2outmux_timeout", PageTimeouts::kDefaultMs);
    t.out2TextMuxTimeoutMs = ReadOrCreateInt(store, "g_2outtextmux_timeout", PageTimeouts::kDefaultMs);
    t.scramblerParseTimeoutMs = ReadOrCreateInt(store, "g_ScramblerParseTimeout", PageTimeouts::kDefaultMs);
    t.out4MuxTimeoutMs = ReadOrCreateInt(store, "g_4outmux_timeout", PageTimeouts::kDefaultMs);
    t.transMuxTimeoutMs = ReadOrCreateInt(store, "g_TransMux_Timeout", PageTimeouts::kDefaultMs);
    return t;
}

PageTimeouts& RunningPageTimeouts()
{
    // Built on the first call, so a read before loading gets 10000 ms in every field.
    static PageTimeouts running;
    return running;
}

}  // namespace vek
