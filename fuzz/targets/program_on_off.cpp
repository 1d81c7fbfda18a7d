// The encoder-multiplexers' program on/off table reply. Rules: a table is
// read only from an echoed reply carrying all 640 bytes with a length word
// of at most 640; what reads writes back as a 649-byte request carrying the
// same length word and table.
#include "FuzzSupport.h"
#include "core/ProgramOnOff.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const std::span<const std::uint8_t> reply(data, size);
    for (std::uint8_t type : {std::uint8_t{0x48}, std::uint8_t{0x9A}}) {
        const auto read = DecodeProgramOnOffReply(reply, type);
        if (!read)
            continue;
        FUZZ_CHECK(size >= kOnOffReplyHeader + kOnOffBytes);
        FUZZ_CHECK(read->length <= kOnOffBytes);
        const std::vector<std::uint8_t> request = ProgramOnOffWriteRequest(type, *read);
        FUZZ_CHECK(request.size() == kOnOffReplyHeader + kOnOffBytes);
        FUZZ_CHECK(request[7] == reply[7] && request[8] == reply[8]);
        FUZZ_CHECK(std::equal(request.begin() + 9, request.end(), reply.begin() + 9));
    }
    return 0;
}
