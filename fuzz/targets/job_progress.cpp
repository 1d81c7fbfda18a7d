// The job state reply (47 AA). Rules: no poll for a reply too short to carry
// the state; the position is there exactly when the reply carried it and
// always lies within 0..100; only state 0 finishes and only 2 or 3 fail.
#include "FuzzSupport.h"
#include "core/JobProgress.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const int len = static_cast<int>(std::min<std::size_t>(size, kJobReplySize));
    const auto poll = DecodeJobProgress(data, len);
    FUZZ_CHECK(poll.has_value() == (len >= 10));
    if (!poll)
        return 0;
    const std::uint32_t state = data[6] | data[7] << 8 | data[8] << 16 | std::uint32_t{data[9]} << 24;
    const JobState expected = state == 0                 ? JobState::Finished
                              : state == 2 || state == 3 ? JobState::Failed
                                                         : JobState::Running;
    FUZZ_CHECK(poll->state == expected);
    FUZZ_CHECK(poll->position.has_value() == (len >= 18));
    if (poll->position)
        FUZZ_CHECK(*poll->position >= 0 && *poll->position <= 100);
    return 0;
}
