// The stand-alone scramblers' program list data and status reply. Rules: only
// whole entries become programs, never more than 256; each has at most eight
// streams with 13-bit PIDs and a name of at most 15 bytes; a status reply
// shorter than 6 bytes is none; the rate text reads back as the rate.
#include "FuzzSupport.h"
#include "core/ScramblerReplies.h"

#include <string>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const auto status = in.take(in.u8() % 12);
    const auto decoded = DecodeScramblerStatus(status);
    FUZZ_CHECK(decoded.has_value() == (status.size() >= 6));
    if (decoded) {
        const std::uint32_t kbps = AsiRateKbps(decoded->packets);
        FUZZ_CHECK(kbps <= 65535u * 1504u / 1024u);
        const std::string text = AsiRateText(kbps);
        const auto dot = text.find('.');
        const std::string whole = text.substr(0, dot);
        std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
        FUZZ_CHECK(fraction.size() <= 3 && (fraction.empty() || fraction.back() != '0'));
        fraction.resize(3, '0');
        FUZZ_CHECK(std::stoul(whole) * 1000 + std::stoul(fraction) == kbps);
        for (int channel = 1; channel <= 4; ++channel)
            (void)ChannelFaults(decoded->flags, channel);
    }

    const auto list = in.rest();
    const std::vector<ScramblerProgram> programs = ParseScramblerPrograms(list);
    FUZZ_CHECK(programs.size() <= kScramblerMaxPrograms);
    FUZZ_CHECK(programs.size() == std::min<std::size_t>(list.size() / 46, kScramblerMaxPrograms));
    for (const ScramblerProgram& p : programs) {
        FUZZ_CHECK(p.streamTypes.size() <= 8 && p.streamTypes.size() == p.streamPids.size());
        for (std::uint16_t pid : p.streamPids)
            FUZZ_CHECK(pid <= 0x1FFF);
        FUZZ_CHECK(p.name.size() <= 15);
    }
    return 0;
}
