// What the monitor reports of one alarm reply. Rules: at most the codes
// that fit the 20-byte reply, each code once per address, none of them 0,
// and the same reply a second time reports nothing new.
#include "FuzzSupport.h"
#include "shell/monitor/AlarmQuery.h"

#include <algorithm>
#include <set>
#include <string>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    AlarmReply reply;
    if (!UnpackAlarmReply(data, static_cast<int>(std::min<std::size_t>(size, 1 << 16)), reply))
        return 0;
    TDevWarringMange registry;
    const std::string ip = "10.0.0.1";
    const AlarmQueryOutcome first = EvaluateAlarmReply(ip, reply, registry);
    FUZZ_CHECK(first.reports.size() <= static_cast<std::size_t>(kMaxAlarmCodes));
    for (const MonitorReport& r : first.reports)
        FUZZ_CHECK(r.ip == ip && r.devType == reply.family && !r.text.empty());
    // One report per distinct code before the first 0.
    std::set<std::uint16_t> codes;
    const std::size_t n = std::min<std::size_t>({reply.codes.size(), reply.count, static_cast<std::size_t>(kMaxAlarmCodes)});
    for (std::size_t i = 0; i < n && reply.codes[i] != 0; ++i)
        codes.insert(reply.codes[i]);
    FUZZ_CHECK(first.reports.size() == codes.size());
    for (std::uint16_t code : codes)
        FUZZ_CHECK(registry.IsRegistered(ip, code));

    const AlarmQueryOutcome second = EvaluateAlarmReply(ip, reply, registry);
    FUZZ_CHECK(second.reports.empty());
    return 0;
}
