// The first-generation QAM modulator's status and PID list replies and its
// parameter file, each reader given the same bytes. Rules: a status or PID
// list comes only from a whole reply with its echo, the rate stays within
// what 16 bits give, the PIDs ascend below 8192 and a filter built from them
// flags exactly them; a file reads only as the magic and a set request of 26
// bytes in all, and writes back to the same bytes.
#include "FuzzSupport.h"
#include "core/QamModulatorCodecs.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto kbps = QamStatusKbps(bytes)) {
        FUZZ_CHECK(size >= kQamStatusReplySize && data[0] == 0x47 && data[1] == 0x96);
        FUZZ_CHECK(*kbps >= 0 && *kbps <= QamRateKbps(0xFFFF));
    }
    if (const auto pids = ReadQamPidFlags(bytes)) {
        FUZZ_CHECK(size >= kQamPidReplySize);
        FUZZ_CHECK(std::is_sorted(pids->begin(), pids->end()));
        FUZZ_CHECK(std::adjacent_find(pids->begin(), pids->end()) == pids->end());
        const std::vector<std::uint8_t> filter = QamPidFilterRequest(*pids);
        FUZZ_CHECK(filter.size() == kQamPidReplySize);
        for (int pid = 0; pid < kQamPidCount; ++pid)
            FUZZ_CHECK((filter[kQamCommandHeader + pid] == 1) == (data[kQamCommandHeader + pid] == 1));
    }
    if (const auto request = ReadQamParamFile(bytes)) {
        FUZZ_CHECK(size == kQamParamFileSize);
        FUZZ_CHECK((*request)[0] == 0x47 && (*request)[1] == 0x44 && (*request)[2] == 0x04);
        FUZZ_CHECK(QamParamFileBytes(*request) == std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    return 0;
}
