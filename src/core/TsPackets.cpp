/*
 * Works out how many packets a section needs and writes them back to back into the caller's
 * buffer, refusing before the first write when they do not fit.
 */
#include "core/TsPackets.h"

#include <algorithm>
#include <cstring>

namespace vek {

namespace {

constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kFirstPayload = kTsPacketSize - kHeaderSize - 1;  // behind the pointer_field
constexpr std::size_t kNextPayload = kTsPacketSize - kHeaderSize;

}  // namespace

std::size_t TsPacketCount(std::size_t sectionLength)
{
    // An empty section still takes one packet.
    if (sectionLength <= kFirstPayload)
        return 1;
    // Rounded up: 400 bytes give 1 + 400 / 184 = 3 packets, holding 183, 184 and 33 bytes.
    return 1 + (sectionLength - kFirstPayload + kNextPayload - 1) / kNextPayload;
}

int SectionToTsPackets(std::span<std::uint8_t> out, std::span<const std::uint8_t> section,
                       std::uint16_t pid, std::uint8_t& counter)
{
    const std::size_t packets = TsPacketCount(section.size());
    if (out.size() < packets * kTsPacketSize)
        return 0;

    std::uint8_t cc = counter & 0x0F;
    std::size_t taken = 0;
    for (std::size_t i = 0; i < packets; ++i) {
        std::uint8_t* p = out.data() + i * kTsPacketSize;
        // The caller has to step the counter itself before the next section on this PID.
        if (i > 0)
            cc = (cc + 1) & 0x0F;
        const bool first = i == 0;
        p[0] = 0x47;
        // The PID's upper 5 of 13 bits: 0x1234 gives 0x52 in the first packet, 0x12 later.
        p[1] = static_cast<std::uint8_t>((first ? 0x40 : 0x00) | ((pid >> 8) & 0x1F));
        p[2] = static_cast<std::uint8_t>(pid);
        p[3] = static_cast<std::uint8_t>(0x10 | cc);  // payload only, not scrambled
        std::size_t at = kHeaderSize;
        if (first)
            p[at++] = 0;  // pointer_field: the section starts right behind it
        const std::size_t n = std::min(kTsPacketSize - at, section.size() - taken);
        // An empty section may have a null data pointer, which memcpy must not get even for 0
        // bytes.
        if (n)
            std::memcpy(p + at, section.data() + taken, n);
        taken += n;
        std::memset(p + at + n, 0xFF, kTsPacketSize - at - n);
    }
    counter = cc;
    return static_cast<int>(packets * kTsPacketSize);
}

}  // namespace vek
