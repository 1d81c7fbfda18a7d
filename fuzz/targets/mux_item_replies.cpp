// The two-output multiplexer replies: the address item text and the monitor
// reply in both of its scales (the 0x79 unit's item replies 19-22 are seeds
// of the text path). Rules: never read past the bytes; every field is a
// byte; a formatted address reads back as itself; a monitor reply under 8 bytes is refused and
// a longer one gives rates within the formula's range.
#include "FuzzSupport.h"
#include "core/MuxItemText.h"

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const bool monitor = in.u8() & 1;
    const auto bytes = in.rest();
    if (monitor) {
        const auto sample = ParseTwoOutputMonitor(bytes);
        FUZZ_CHECK(sample.has_value() == (bytes.size() >= 8));
        if (sample) {
            FUZZ_CHECK(sample->rateA >= 0 && sample->rateA <= MonitorRate(0xFFFF));
            FUZZ_CHECK(sample->rateB >= 0 && sample->rateB <= MonitorRate(0xFFFF));
        }
        const auto packets = ParsePacketCountMonitor(bytes);
        FUZZ_CHECK(packets.has_value() == sample.has_value());
        if (packets) {
            FUZZ_CHECK(packets->rateA >= 0 && packets->rateA <= 0xFFFF * 188);
            FUZZ_CHECK(packets->rateB >= 0 && packets->rateB <= 0xFFFF * 188);
        }
        return 0;
    }
    std::array<int, 4> fields{1, 2, 3, 4};
    ParseMuxAddressText(bytes, fields);
    for (int f : fields)
        FUZZ_CHECK(f >= 0 && f <= 255);
    const auto text = FormatMuxAddressText(fields);
    FUZZ_CHECK(text[15] == 0);
    std::array<int, 4> again{};
    ParseMuxAddressText(text, again);
    FUZZ_CHECK(again == fields);
    return 0;
}
