// The replies of the IP decoder and the IP gateway receiver: route table,
// audio PIDs and selection, rate block. Rules: nothing is taken that the
// payload does not carry in full; the audio PIDs stop at 128; a route edit
// touches only its own entry.
#include "FuzzSupport.h"
#include "devices/mux/IpDecoderReplies.h"

#include <stdexcept>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const std::size_t block = (in.u8() & 1) ? 108 : 52;
    const int output = in.u8() % 14;
    const int input = in.u8() % 14;
    const int position = in.u8();
    const auto payload = in.rest();

    const auto route = DecodeRouteTable(payload);
    FUZZ_CHECK(route.has_value() == (payload.size() >= kRouteTableSize));
    if (route) {
        RouteTable edited = *route;
        try {
            RouteProgram(edited, output, input, position);
            FUZZ_CHECK(output >= 1 && output <= 12 && input >= 1 && input <= 12);
            const std::size_t at = std::size_t(output - 1) * 3;
            FUZZ_CHECK(edited[at] == input && edited[at + 2] == output);
            for (std::size_t i = 0; i < edited.size(); ++i)
                if (i < at || i >= at + 3)
                    FUZZ_CHECK(edited[i] == (*route)[i]);
        } catch (const std::out_of_range&) {
            FUZZ_CHECK(output < 1 || output > 12 || input < 1 || input > 12);
        }
    }

    const auto pids = DecodeAudioPids(payload);
    FUZZ_CHECK(pids.size() <= kMaxAudioPids);
    FUZZ_CHECK(payload.empty() ? pids.empty() : 1 + 2 * pids.size() <= payload.size());
    if (!payload.empty())
        FUZZ_CHECK(pids.size() <= payload[0]);
    for (std::size_t i = 0; i < pids.size(); ++i)
        FUZZ_CHECK(pids[i] == (payload[1 + 2 * i] << 8 | payload[2 + 2 * i]));

    FUZZ_CHECK(DecodeAudioSelection(payload).has_value() == (payload.size() >= 12));

    const auto rates = DecodeChannelRates(payload, block);
    FUZZ_CHECK(rates.has_value() == (payload.size() >= block));
    if (rates) {
        const std::size_t total = block == 108 ? 26 : 12;
        FUZZ_CHECK(rates->total == (std::uint32_t(payload[4 * total]) | std::uint32_t(payload[4 * total + 1]) << 8 |
                                    std::uint32_t(payload[4 * total + 2]) << 16 |
                                    std::uint32_t(payload[4 * total + 3]) << 24));
    }
    return 0;
}
