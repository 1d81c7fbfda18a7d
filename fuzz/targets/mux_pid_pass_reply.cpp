// The single-output multiplexer's PID pass read reply.
// Rules: never more pairs than the count announces or the reply carries;
// whole only with every pair it counts there; what it read writes back into
// one datagram that reads whole as the same pairs.
#include "FuzzSupport.h"
#include "core/MuxPidPassList.h"

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const auto pairs = ReadMuxPidPassReply({data, size});
    FUZZ_CHECK(size >= 4 || pairs.empty());
    FUZZ_CHECK(size < 4 || pairs.size() <= data[3]);
    FUZZ_CHECK(4 + 4 * pairs.size() <= size || pairs.empty());
    FUZZ_CHECK(!MuxPidPassReplyWhole({data, size}, size >= 3 ? data[2] : 0) || pairs.size() == data[3]);
    if (const auto datagram = BuildMuxPidPassWrite(1, pairs)) {
        FUZZ_CHECK(datagram->size() == std::size_t(kMuxPidPassDatagram));
        std::vector<std::uint8_t> asRead(*datagram);
        asRead[1] = 0x13;
        FUZZ_CHECK(ReadMuxPidPassReply(asRead) == pairs && MuxPidPassReplyWhole(asRead, 1));
    } else {
        FUZZ_CHECK(pairs.size() > std::size_t(kMuxPidPassMaxPairs));
    }
    return 0;
}
