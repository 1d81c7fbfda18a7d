/*
 * Builds the route table write and the NIT send for this unit. Both return an empty result for
 * input they cannot send, so callers must check before sending.
 */
#include "devices/mux/D79Requests.h"

#include "core/Crc32Mpeg2.h"
#include "devices/mux/Mux60Lists.h"

namespace vek {

std::vector<std::vector<std::uint8_t>> D79RouteWriteDatagrams(const std::vector<std::uint8_t>& table)
{
    if (table.size() < kD79RouteTableBytes)
        return {};
    const std::vector<std::uint8_t> written(table.begin(), table.begin() + long(kD79RouteTableBytes));
    std::vector<std::vector<std::uint8_t>> out = RouteTableDatagrams(kD79Type, written);
    // The CRC is appended to out[1], so any other split is refused.
    if (out.size() != 2)
        return {};
    const std::uint32_t crc = Crc32Mpeg2(written);
    out[1].insert(out[1].end(), {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8), std::uint8_t(crc)});
    return out;
}

std::vector<std::uint8_t> D79NitDatagram(bool toA, std::span<const std::uint8_t> packets)
{
    if (packets.size() > 0xFFFF)
        return {};
    // The length goes low byte first: one 188-byte packet gives BC 00.
    std::vector<std::uint8_t> out = {0x47, kD79Type, 0x02, std::uint8_t(toA ? 0x07 : 0x08), 0x00, 0x01, 0x00,
                                     std::uint8_t(packets.size()), std::uint8_t(packets.size() >> 8)};
    out.insert(out.end(), packets.begin(), packets.end());
    return out;
}

}  // namespace vek
