#include "devices/mux/TransMuxTimeout.h"

#include "core/Registry.h"

#include <optional>

namespace vek {

namespace {
std::optional<int>& Stored()
{
    static std::optional<int> value;
    return value;
}
}  // namespace

int TransMuxTimeout()
{
    if (!Stored())
        Stored() = ReadRegTimeout("g_TransMux_Timeout");
    return *Stored();
}

void SetTransMuxTimeout(int ms) { Stored() = ms; }

}  // namespace vek
