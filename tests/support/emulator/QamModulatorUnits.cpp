#include "support/emulator/QamModulatorUnits.h"

#include "core/ByteCursor.h"

#include <algorithm>
#include <memory>

namespace vek::test {

Bytes QamModulatorUnits::D88Block()
{
    ByteBuilder b;
    b.u32le(80000);
    b.u32le(8000);
    b.u32le(6875);
    b.u16le(10);
    for (int v : {0, 5, 10, 160, 2, 20, 2, 0xA1, 0xA2, 0xA3})  // gains, constellation, offset, mode, 21-23
        b.u8(static_cast<std::uint8_t>(v));
    for (int v : {1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1})  // PAT, PMT, SDT, NIT per port
        b.u8(static_cast<std::uint8_t>(v));
    for (int v : {0xB1, 0xB2, 0xB3, 0xB4, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0, 0})  // 40-43, switches, locks, overflow
        b.u8(static_cast<std::uint8_t>(v));
    for (int i = 0; i < 8; ++i)
        b.u8(static_cast<std::uint8_t>(0xC0 + i));
    b.u32be(1562500);  // 12.5 Mbit/s
    b.u32be(0);
    b.u32be(1000000);
    b.u32be(0);
    for (int i = 0; i < 40; ++i)
        b.u8(static_cast<std::uint8_t>(0x80 + i));
    const std::uint32_t records[4][3] = {{47425, 0, 6875}, {11750, 10600, 27500}, {474000, 0, 0}, {0, 0, 0}};
    const std::uint8_t codes[4][2] = {{2, 0}, {1, 1}, {2, 1}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        for (std::uint32_t word : records[i])
            b.u32le(word);
        b.u8(codes[i][0]);
        b.u8(codes[i][1]);
        b.u8(static_cast<std::uint8_t>(0xE0 + i));
        b.u8(static_cast<std::uint8_t>(0xF0 + i));
    }
    for (int v : {2, 3, 5, 0, 0xD1, 0xD2, 0xD3, 0xD4})  // types, 188-191
        b.u8(static_cast<std::uint8_t>(v));
    for (int i = 0; i < 4; ++i)
        for (int v : {80 - 10 * i, 60 - 10 * i, 0x91, 0x92})
            b.u8(static_cast<std::uint8_t>(v));
    for (int i = 0; i < 4; ++i)
        b.u32le(static_cast<std::uint32_t>(1000 * i));
    return b.take();
}

std::vector<std::vector<std::string>> QamModulatorUnits::D88Programs()
{
    return {{"CCTV-1", "BTV", "News"}, {"Sat"}, {}, {"ASI-1", "ASI-2"}};
}

Bytes QamModulatorUnits::D88Unselected() { return {0, 1, 1, 1, 0, 2, 0, 3, 0}; }

UnitProfile QamModulatorUnits::D88(std::uint16_t variant)
{
    UnitProfile p = HeadEndUnit::Newer(0x88);
    p.identityVersion = variant;
    p.blocks.push_back({{0x47, 0x88, 0x03}, {0x47, 0x88, 0x04}, D88Block()});
    auto unselected = std::make_shared<Bytes>(D88Unselected());
    p.responders.push_back([unselected](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (request.size() < 3 || request[0] != 0x47 || request[1] != 0x88)
            return std::nullopt;
        if (request[2] == 0x16 && request.size() == 3) {
            Bytes reply{0x47, 0x88, 0x16};
            reply.insert(reply.end(), unselected->begin(), unselected->end());
            return std::vector<FakeDevice::Reply>{{reply}};
        }
        if (request[2] == 0x17) {
            unselected->assign(request.begin() + 3, request.end());
            return std::vector<FakeDevice::Reply>{{Bytes{0x47, 0x88, 0x17}}};
        }
        if (request[2] == 0x18 && request.size() == 4 && request[3] >= 1 && request[3] <= 4) {
            const auto names = D88Programs()[request[3] - 1u];
            Bytes reply(request);
            reply.push_back(static_cast<std::uint8_t>(names.size()));
            for (const std::string& name : names) {
                Bytes record(16, 0);
                record[0] = static_cast<std::uint8_t>(name.size());
                std::copy(name.begin(), name.end(), record.begin() + 1);
                reply.insert(reply.end(), record.begin(), record.end());
            }
            return std::vector<FakeDevice::Reply>{{reply}};
        }
        return std::nullopt;
    });
    return p;
}

}  // namespace vek::test
