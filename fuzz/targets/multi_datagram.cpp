// Joining multi-datagram replies, with and without flag byte. Rules: the
// joined reply never passes the capacity and is empty until complete; a
// reply of several is complete only once every announced datagram came, a
// datagram that comes again (the same number, or without numbers the same
// bytes) never completes it, and the reply then holds the kept head and
// each distinct datagram's payload once (at most payloadSize bytes); without
// a flag byte a count of 0 is an empty reply, and the order of a run is known
// only while no two of its datagrams carry as much as each other.
#include "FuzzSupport.h"
#include "core/MultiDatagram.h"

#include <algorithm>
#include <map>
#include <vector>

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
    // Payload length of each distinct datagram: by number, or by its bytes.
    std::map<int, std::size_t> byNumber;
    std::vector<std::vector<std::uint8_t>> seen;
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
        bool repeat = false;
        if (several) {
            FUZZ_CHECK(datagram.size() > layout.payloadOffset);
            const std::size_t payload = std::min(datagram.size() - layout.payloadOffset, layout.payloadSize);
            if (layout.flagged) {
                const int number = datagram[layout.countOffset - 1];
                repeat = !byNumber.emplace(number, payload).second;
            } else {
                const std::vector<std::uint8_t> bytes(datagram.begin(), datagram.end());
                repeat = std::find(seen.begin(), seen.end(), bytes) != seen.end();
                if (!repeat) {
                    seen.push_back(bytes);
                    byNumber.emplace(int(seen.size()), payload);
                }
            }
        }
        if (step == MultiDatagramJoin::Step::Complete) {
            FUZZ_CHECK(join.Complete());
            if (several) {
                FUZZ_CHECK(!repeat && join.Received() == join.Expected());
                FUZZ_CHECK(byNumber.size() == std::size_t(join.Expected()));
                std::size_t payload = 0;
                for (const auto& [number, length] : byNumber)
                    payload += length;
                FUZZ_CHECK(join.Joined().size() == (layout.flagged ? layout.headKept : 0) + payload);
                if (!layout.flagged) {
                    const std::size_t first = byNumber.begin()->second;
                    const auto alike = std::count_if(byNumber.begin(), byNumber.end(),
                                                     [&](const auto& d) { return d.second == first; });
                    FUZZ_CHECK(join.OrderKnown() == (alike < 2));
                }
            } else {
                FUZZ_CHECK(std::equal(datagram.begin(), datagram.end(), join.Joined().begin()) &&
                           join.Joined().size() == datagram.size());
            }
            return 0;
        }
        FUZZ_CHECK(several && join.Received() < join.Expected());
        if (layout.flagged)
            FUZZ_CHECK(join.Joined().empty());
    }
    return 0;
}
