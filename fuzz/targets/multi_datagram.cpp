// Joining multi-datagram replies. Rules: the joined reply never passes the
// capacity; it holds the kept head and, per datagram, exactly the payload
// that datagram carried (at most payloadSize bytes); a reply of several is
// complete only once the announced number of datagrams came.
#include "FuzzSupport.h"
#include "core/MultiDatagram.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const bool shifted = in.u8() & 1;
    MultiDatagramLayout layout;
    if (shifted)
        layout = {.flagOffset = 7, .countOffset = 11, .payloadOffset = 12, .headKept = 9};
    layout.payloadSize = 1 + in.u8() % 64;
    layout.maxDatagram = layout.payloadOffset + layout.payloadSize + in.u8() % 8;
    const std::size_t capacity = in.u16() % 2048;

    MultiDatagramJoin join(layout, capacity);
    std::size_t payload = 0;
    bool several = false;
    for (int i = 0; i < 64; ++i) {
        const std::size_t n = in.u8();
        const auto datagram = in.take(n);
        if (datagram.empty())
            break;
        if (i == 0)
            several = datagram.size() > layout.flagOffset && datagram[layout.flagOffset] == 1;
        const auto step = join.Offer(datagram);
        FUZZ_CHECK(join.Joined().size() <= capacity);
        if (step == MultiDatagramJoin::Step::Refused)
            return 0;
        if (several)
            payload += std::min(datagram.size() - layout.payloadOffset, layout.payloadSize);
        if (step == MultiDatagramJoin::Step::Complete) {
            FUZZ_CHECK(join.Complete());
            if (several)
                FUZZ_CHECK(join.Received() == join.Expected() && join.Joined().size() == layout.headKept + payload);
            else
                FUZZ_CHECK(std::equal(datagram.begin(), datagram.end(), join.Joined().begin()) &&
                           join.Joined().size() == datagram.size());
            return 0;
        }
        FUZZ_CHECK(several && join.Received() < join.Expected());
    }
    return 0;
}
