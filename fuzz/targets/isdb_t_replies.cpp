// The ISDB-T modulator's replies: alarms, bit rates, the program summary, one
// program, and a layer's PID pass list. Rules: a reply is taken only when it
// echoes the command and carries every byte read; a program never holds more
// streams than its record has room for nor a name longer than its field; a
// PID pass list holds at most 254 items, each carried whole by the reply.
#include "FuzzSupport.h"
#include "core/IsdbTReplies.h"
#include "core/ItemListReply.h"

#include <algorithm>
#include <vector>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const std::uint8_t which = in.u8() % 5;
    const std::uint8_t layer = in.u8();
    const auto reply = in.rest();
    auto echoes = [&](std::uint8_t command) {
        return reply.size() >= 3 && reply[0] == 0x47 && reply[1] == kIsdbTType && reply[2] == command;
    };

    switch (which) {
    case 0:
        if (DecodeIsdbTAlarms(reply))
            FUZZ_CHECK(echoes(kIsdbTAlarms) && reply.size() >= 5);
        break;
    case 1:
        if (DecodeIsdbTRates(reply))
            FUZZ_CHECK(echoes(kIsdbTRates) && reply.size() >= 19);
        break;
    case 2:
        if (DecodeIsdbTSummary(reply))
            FUZZ_CHECK(echoes(kIsdbTSummary) && reply.size() >= 8);
        break;
    case 3:
        if (const auto p = DecodeIsdbTProgram(reply)) {
            FUZZ_CHECK(echoes(kIsdbTProgram) && reply.size() >= kIsdbTProgramReplySize);
            FUZZ_CHECK(p->streams.size() <= kIsdbTMaxStreams);
            FUZZ_CHECK(p->name.size() <= kIsdbTNameBytes);
        }
        break;
    default: {
        const std::vector<std::uint8_t> request{0x47, kIsdbTType, kIsdbTPidPassGet, layer};
        const ItemListLayout layout = IsdbPidPassLayout();
        if (const auto items = DecodeItemListReply(reply, request, layout, 1024)) {
            FUZZ_CHECK(std::equal(request.begin(), request.end(), reply.begin()));
            FUZZ_CHECK(items->size() <= kIsdbTMaxPidPass);
            FUZZ_CHECK(request.size() + 4 + 4 * items->size() <= reply.size());
            for (const auto& item : *items)
                FUZZ_CHECK(item.size() == 4);
        }
        break;
    }
    }
    return 0;
}
