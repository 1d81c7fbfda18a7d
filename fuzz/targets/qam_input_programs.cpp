// The 4-in-1 QAM modulator's program list and unselected-list replies.
// Rules: never more programs than the reply holds whole records for, nor
// more than 63; no name longer than 15; unselected entries carry exactly the
// indices received and encode back to the bytes they came from.
#include "FuzzSupport.h"
#include "core/QamInputPrograms.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const bool programList = in.u8() & 1;
    const auto reply = in.rest();
    if (programList) {
        const auto names = DecodeQamProgramList(reply);
        FUZZ_CHECK(names.has_value() == (reply.size() >= 5));
        if (names) {
            FUZZ_CHECK(names->size() <= kQamMaxPrograms);
            FUZZ_CHECK(names->size() <= (reply.size() - 5) / kQamProgramRecord);
            FUZZ_CHECK(names->size() <= reply[4]);
            for (const auto& name : *names)
                FUZZ_CHECK(name.size() <= kQamProgramNameMax);
        }
    } else if (const auto lists = DecodeQamUnselected(reply)) {
        const auto encoded = EncodeQamUnselected(*lists);
        FUZZ_CHECK(encoded.has_value());
        FUZZ_CHECK(encoded->size() <= reply.size());
        FUZZ_CHECK(std::equal(encoded->begin(), encoded->end(), reply.begin()));
    }
    return 0;
}
