// The HD decoder's program lists, track and card names, selection flags and
// search status. Rules: a list holds exactly its whole entries, at most 256,
// names without a zero inside their 36 bytes; names come only from a whole
// 47 78 47 reply (its count's names and the card area); flags only from an
// echoed reply with one byte per program, each byte as it came; a search status only from its 15 bytes.
#include "FuzzSupport.h"
#include "core/D78Replies.h"
#include "core/TranscoderReplies.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const ReplyBytes input(data, size);
    const auto names = DecodeD78ProgramNames(input);
    const std::size_t whole = size < kD78ListHeader ? 0 : (size - kD78ListHeader) / kD78EntrySize;
    FUZZ_CHECK(names.size() == std::min(whole, kD78MaxPrograms));
    for (const std::string& name : names)
        FUZZ_CHECK(name.size() <= kD78NameSize && name.find('\0') == std::string::npos);

    const auto info = DecodeD78Info(input);
    if (info) {
        FUZZ_CHECK(size >= 4 && data[0] == 0x47 && data[1] == 0x78 && data[2] == 0x47);
        FUZZ_CHECK(info->trackNames.size() == data[3]);
        FUZZ_CHECK(size >= 4 + kD78TrackNameSize * data[3] + kD78CardAreaSize);
        FUZZ_CHECK(info->cardA.size() <= 32 && info->cardB.size() <= 32);
    } else {
        FUZZ_CHECK(size < 4 || data[0] != 0x47 || data[1] != 0x78 || data[2] != 0x47 ||
                   size < 4 + kD78TrackNameSize * data[3] + kD78CardAreaSize);
    }

    const std::size_t programs = size == 0 ? 0 : data[size - 1];
    const auto flags = DecodeD78SelectFlags(input, programs);
    if (flags) {
        FUZZ_CHECK(flags->size() == programs && size >= 5 + programs);
        for (std::size_t i = 0; i < programs; ++i)
            FUZZ_CHECK((*flags)[i] == data[5 + i]);
    }

    const auto status = DecodeSearchStatus(input);
    FUZZ_CHECK(status.has_value() == (size >= kSearchStatusSize));
    return 0;
}
