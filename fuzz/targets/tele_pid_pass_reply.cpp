// The teletext multiplexer's PID pass read reply.
// Rules: only a reply that echoes channel 2 reads; never more pairs than the
// count announces, the reply carries or the list holds; whole only with every
// pair it counts there; what it read writes back into one datagram that reads
// whole as the same pairs.
#include "FuzzSupport.h"
#include "core/TelePidPassList.h"

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const auto read = ReadTelePidPassReply({data, size}, 2);
    if (!read)
        return 0;
    const PidPassList* list = &read->list;
    FUZZ_CHECK(size >= 5);
    FUZZ_CHECK(list->count >= 0 && list->count <= data[4] && list->count <= kMaxPidPassItems);
    FUZZ_CHECK(5 + 4 * std::size_t(list->count) <= size);
    FUZZ_CHECK(!read->whole || list->count == data[4]);
    std::vector<std::uint8_t> datagram = BuildTelePidPassWrite(2, *list);
    FUZZ_CHECK(datagram.size() == std::size_t(kTelePidPassDatagram));
    datagram[2] = 0x13;
    const auto again = ReadTelePidPassReply(datagram, 2);
    FUZZ_CHECK(again && again->whole && again->list.count == list->count);
    for (int k = 0; again && k < list->count; ++k)
        FUZZ_CHECK(again->list.items[k].oldPid == list->items[k].oldPid &&
                   again->list.items[k].newPid == list->items[k].newPid);
    return 0;
}
