// The H.264-to-MPEG-2 transcoder's status and audio track names. Rules: a
// status comes only from an input of its 16 bytes, with its fields in place;
// names come only from an input of 1025 bytes, each within its 32 bytes and
// without a zero.
#include "FuzzSupport.h"
#include "core/DA0Replies.h"

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const ReplyBytes input(data, size);
    const auto status = DecodeDA0Status(input);
    FUZZ_CHECK(status.has_value() == (size >= kDA0StatusSize));
    if (status) {
        FUZZ_CHECK(status->programCount == (data[0] | data[1] << 8 | data[2] << 16 | std::uint32_t{data[3]} << 24));
        for (std::size_t i = 0; i < status->lamps.size(); ++i)
            FUZZ_CHECK(status->lamps[i] == data[8 + i]);
    }

    const auto names = DecodeDA0AudioNames(input);
    FUZZ_CHECK(names.has_value() == (size >= kDA0AudioNamesSize));
    if (names)
        for (const std::string& name : *names)
            FUZZ_CHECK(name.size() <= kDA0AudioNameSize && name.find('\0') == std::string::npos);
    return 0;
}
