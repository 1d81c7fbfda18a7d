// A section cut into transport-stream packets. Rules: an output too small is
// refused with nothing written and the counter kept; otherwise every packet
// carries the sync byte, the PID and a continuity counter that steps by one,
// only the first starts the unit (pointer_field 0), and the payloads joined
// give the section back followed by 0xFF stuffing.
#include "FuzzSupport.h"
#include "core/TsPackets.h"

#include <algorithm>
#include <vector>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const std::uint16_t pid = in.u16() & 0x1FFF;
    std::uint8_t counter = in.u8();
    const std::size_t capacity = in.u16();
    const auto section = in.rest();

    std::vector<std::uint8_t> out(capacity, 0xEE);
    const std::uint8_t counterBefore = counter;
    const int written = SectionToTsPackets(out, section, pid, counter);
    const std::size_t packets = TsPacketCount(section.size());
    if (capacity < packets * kTsPacketSize) {
        FUZZ_CHECK(written == 0 && counter == counterBefore);
        FUZZ_CHECK(std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 0xEE; }));
        return 0;
    }
    FUZZ_CHECK(written == static_cast<int>(packets * kTsPacketSize));

    std::vector<std::uint8_t> payload;
    std::uint8_t cc = counterBefore & 0x0F;
    for (std::size_t i = 0; i < packets; ++i) {
        const std::uint8_t* p = out.data() + i * kTsPacketSize;
        if (i > 0)
            cc = (cc + 1) & 0x0F;
        FUZZ_CHECK(p[0] == 0x47);
        FUZZ_CHECK(((p[1] & 0x1F) << 8 | p[2]) == pid);
        FUZZ_CHECK(((p[1] & 0x40) != 0) == (i == 0));
        FUZZ_CHECK(p[3] == (0x10 | cc));
        const std::size_t at = i == 0 ? 5 : 4;
        if (i == 0)
            FUZZ_CHECK(p[4] == 0);
        payload.insert(payload.end(), p + at, p + kTsPacketSize);
    }
    FUZZ_CHECK(counter == cc);
    FUZZ_CHECK(payload.size() >= section.size());
    FUZZ_CHECK(std::equal(section.begin(), section.end(), payload.begin()));
    FUZZ_CHECK(std::all_of(payload.begin() + static_cast<long>(section.size()), payload.end(),
                           [](std::uint8_t b) { return b == 0xFF; }));
    // Stuffing never fills a whole packet.
    FUZZ_CHECK(payload.size() - section.size() < kTsPacketSize);
    return 0;
}
