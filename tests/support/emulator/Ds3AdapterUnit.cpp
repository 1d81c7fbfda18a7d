/*
 * Builds a first-generation unit profile whose responder keeps two modes and answers status
 * requests from them, so a mode change shows in the next status.
 */
#include "support/emulator/Ds3AdapterUnit.h"

#include <memory>

namespace vek::test {

Bytes Ds3AdapterStatus(std::uint8_t modeDs3ToAsi, std::uint8_t modeAsiToDs3)
{
    const auto count = [](std::int16_t v) { return std::pair{std::uint8_t(v & 0xFF), std::uint8_t((v >> 8) & 0xFF)}; };
    const auto [a0, a1] = count(500);
    // Counts go low byte first in two's complement: 500 is F4 01, -1000 is 18 FC.
    const auto [b0, b1] = count(-1000);
    return {0x47, 0x41, 0x01, modeDs3ToAsi, modeAsiToDs3, 1, 1, a0, a1, b0, b1};
}

UnitProfile Ds3AdapterUnit()
{
    UnitProfile p = HeadEndUnit::FirstGeneration(5);
    // Held by shared pointer, so copies of the responder see the same modes.
    auto modes = std::make_shared<std::pair<std::uint8_t, std::uint8_t>>(2, 1);
    p.responders.push_back([modes](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (request == Bytes{0x47, 0x41, 0x01})
            return std::vector<FakeDevice::Reply>{{.bytes = Ds3AdapterStatus(modes->first, modes->second)}};
        if (request.size() == 5 && request[0] == 0x47 && request[1] == 0x41 && request[2] == 0x02) {
            *modes = {request[3], request[4]};
            return std::vector<FakeDevice::Reply>{{.bytes = request}};
        }
        return std::nullopt;
    });
    return p;
}

}  // namespace vek::test
