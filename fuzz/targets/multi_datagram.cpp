// Joining multi-datagram replies, with and without flag byte. Rules: the
// joined reply never passes the capacity; it holds the kept head and, per
// datagram, exactly the payload that datagram carried (at most payloadSize
// bytes); a reply of several is complete only once the announced number of
// datagrams came; without a flag byte a count of 0 is an empty reply.
#include "FuzzSupport.h"
#include "core/MultiDatagram.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const int kind = in.u8() % 3;
    MultiDatagramLayout layout;
    if (kind == 1)
        layout = {.flagOffset = 7, .countOffset = 11, .payloadOffset = 12, .headKept = 9};
    else if (kind == 2)
        layout = kCountInByte5Run;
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
            several = !layout.flagged ||
                      (datagram.size() > layout.flagOffset && datagram[layout.flagOffset] == 1);
        const auto step = join.Offer(datagram);
        FUZZ_CHECK(join.Joined().size() <= capacity);
        if (step == MultiDatagramJoin::Step::Refused)
            return 0;
        if (!layout.flagged && i == 0 && datagram[layout.countOffset] == 0) {
            FUZZ_CHECK(step == MultiDatagramJoin::Step::Complete && join.Joined().empty());
            return 0;
        }
        if (several) {
            FUZZ_CHECK((i == 0 && layout.flagged) || datagram.size() <= layout.maxDatagram);
            payload += std::min(datagram.size() - layout.payloadOffset, layout.payloadSize);
        }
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
