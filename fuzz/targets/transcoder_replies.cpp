// The transcoders' program list and search status. Rules: the list holds
// exactly the whole entries the input carries, never more than the page's
// 256, each name within its 32 bytes and without a zero; a search status
// comes only from an input as long as the reply, with its fields in place.
#include "FuzzSupport.h"
#include "core/TranscoderReplies.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const ReplyBytes input(data, size);
    const auto entries = DecodeTranscoderPrograms(input);
    const std::size_t whole = size < kTranscoderListHeader ? 0 : (size - kTranscoderListHeader) / kTranscoderEntrySize;
    FUZZ_CHECK(entries.size() == std::min(whole, kMaxTranscoderPrograms));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        FUZZ_CHECK(entries[i].name.size() <= 32);
        FUZZ_CHECK(entries[i].name.find('\0') == std::string::npos);
        FUZZ_CHECK(entries[i].scrambled == (data[kTranscoderListHeader + i * kTranscoderEntrySize + 34] != 0));
    }

    const auto status = DecodeSearchStatus(input);
    FUZZ_CHECK(status.has_value() == (size >= kSearchStatusSize));
    if (status)
        FUZZ_CHECK(status->state == data[0] && status->strength == data[2] && status->quality == data[3] &&
                   status->found == data[4]);
    return 0;
}
