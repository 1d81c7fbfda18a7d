// The reply to the alarm query 47 95. Rules: refused (and the output left
// as it was) exactly when shorter than 4 bytes or without the echo; else the
// codes are those of the announced count the reply carried, in order.
#include "FuzzSupport.h"
#include "core/CommonCommands.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const int len = static_cast<int>(std::min<std::size_t>(size, 1 << 16));
    AlarmReply out;
    out.family = 0x5A;
    out.codes = {7};
    const bool accepted = UnpackAlarmReply(data, len, out);
    const bool echoed = len >= 4 && data[0] == 0x47 && data[1] == kCmdAlarms;
    FUZZ_CHECK(accepted == echoed);
    if (!accepted) {
        FUZZ_CHECK(out.family == 0x5A && out.codes.size() == 1 && out.codes[0] == 7 && out.raw.empty());
        return 0;
    }
    FUZZ_CHECK(out.family == data[2] && out.count == data[3]);
    const std::size_t carried = std::min<std::size_t>(out.count, (static_cast<std::size_t>(len) - 4) / 2);
    FUZZ_CHECK(out.codes.size() == carried);
    for (std::size_t i = 0; i < carried; ++i)
        FUZZ_CHECK(out.codes[i] == (data[4 + 2 * i] | data[5 + 2 * i] << 8));
    FUZZ_CHECK(out.raw.size() == static_cast<std::size_t>(len) && std::equal(out.raw.begin(), out.raw.end(), data));
    return 0;
}
