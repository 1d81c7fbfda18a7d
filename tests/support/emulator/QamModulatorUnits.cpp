/*
 * Emulates a QAM modulator of type 0x88 with a fixed starting block, program lists and PID
 * filters. The profile builder puts the block and the extra port into the profile and adds two
 * responders, one for the NIT and one for the unit's own commands. The unselected programs and the
 * filters live in shared state, so writes show up in later reads. The program lists are fixed, and
 * the starting filters are derived from them, so the two agree.
 */
#include "support/emulator/QamModulatorUnits.h"

#include "core/ByteCursor.h"

#include <algorithm>
#include <memory>

namespace vek::test {

Bytes QamModulatorUnits::D88Block()
{
    // The order of the writes is the layout. The groups end at offsets 24, 40, 56, 64, 80, 120,
    // 184, 192, 208 and 224, so a value added or dropped moves all that follow.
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
    // Rising marks rather than zeros, so a byte that a write loses or moves shows up in a
    // comparison.
    for (int i = 0; i < 8; ++i)
        b.u8(static_cast<std::uint8_t>(0xC0 + i));
    // These four words are big-endian, unlike the other words of the block, and count bytes per
    // second: 1562500 x 8 is 12.5 Mbit/s.
    b.u32be(1562500);  // 12.5 Mbit/s
    b.u32be(0);
    b.u32be(1000000);
    b.u32be(0);
    for (int i = 0; i < 40; ++i)
        b.u8(static_cast<std::uint8_t>(0x80 + i));
    // The frequency's scale depends on the input type: 47425 is 474.25 MHz in steps of 10 kHz for
    // DVB-C, but 474000 is 474 MHz in kHz for DVB-T.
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

Bytes QamModulatorUnits::D88PidFilter(int input)
{
    Bytes map(kD88PidMapBytes, 0);
    // One bit per PID, lowest bit first; 1024 bytes cover all 8192 PIDs. PID 0x0111 is 273, so it
    // sets bit 1 of byte 34.
    auto pass = [&map](int pid) { map[static_cast<std::size_t>(pid / 8)] |= static_cast<std::uint8_t>(1u << (pid % 8)); };
    for (int pid : {0x0000, 0x0010, 0x0011, 0x0012, 0x0014})  // PAT, NIT, SDT, EIT, TDT
        pass(pid);
    // each program of the input with its PMT, video and audio PID
    const auto programs = D88Programs()[static_cast<std::size_t>(input - 1)];
    // Input 1 with three programs passes 0x100 to 0x102, 0x110 to 0x112 and 0x120 to 0x122. Input
    // 3 has no programs and keeps only the five table PIDs.
    for (std::size_t i = 0; i < programs.size(); ++i)
        for (int offset : {0, 1, 2})
            pass(0x100 * input + 0x10 * static_cast<int>(i) + offset);
    return map;
}

UnitProfile QamModulatorUnits::D88(std::uint16_t variant, Bytes unselectedAtFirst)
{
    UnitProfile p = HeadEndUnit::Newer(0x88);
    p.identityVersion = variant;
    p.blocks.push_back({{0x47, 0x88, 0x03}, {0x47, 0x88, 0x04}, D88Block()});
    p.sidePorts.push_back(kD88PidFilterPort);
    auto unselected = std::make_shared<Bytes>(std::move(unselectedAtFirst));
    auto filters = std::make_shared<std::vector<Bytes>>();
    // Filled in input order, so input n is found at index n - 1.
    for (int input = 1; input <= 4; ++input)
        filters->push_back(D88PidFilter(input));
    // More than 10 bytes means that at least one byte of packets is there besides the three of
    // header and the seven zeros. The contents are not checked.
    p.responders.push_back([](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        // The NIT of one output (1-4): its packets and 7 zero bytes behind 47 04 o.
        if (request.size() > 10 && request[0] == 0x47 && request[1] == 0x04 && request[2] >= 1 && request[2] <= 4)
            return std::vector<FakeDevice::Reply>{{Bytes{0x47, 0x04, request[2]}, {}, {}}};
        return std::nullopt;
    });
    p.responders.push_back([unselected, filters](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (request.size() < 3 || request[0] != 0x47 || request[1] != 0x88)
            return std::nullopt;
        // The size is tested first, so a three-byte request is never read past its end.
        const bool oneInput = request.size() >= 4 && request[3] >= 1 && request[3] <= 4;
        if (request[2] == 0x05 && request.size() == 4 && oneInput) {
            Bytes reply(request);
            const Bytes& map = (*filters)[request[3] - 1u];
            reply.insert(reply.end(), map.begin(), map.end());
            return std::vector<FakeDevice::Reply>{{reply, {}, {}}};
        }
        // Only a full map is taken, 1028 bytes with the header, so a stored filter keeps its size.
        // The acknowledgement echoes just the four header bytes.
        if (request[2] == 0x06 && request.size() == 4 + kD88PidMapBytes && oneInput) {
            (*filters)[request[3] - 1u].assign(request.begin() + 4, request.end());
            return std::vector<FakeDevice::Reply>{{Bytes(request.begin(), request.begin() + 4), {}, {}}};
        }
        // "Psi Parser" of input 0-3: the unit parses it again and says so.
        if (request[2] == 0x01 && request.size() == 4 && request[3] <= 3)
            return std::vector<FakeDevice::Reply>{{request, {}, {}}};
        if (request[2] == 0x16 && request.size() == 3) {
            Bytes reply{0x47, 0x88, 0x16};
            reply.insert(reply.end(), unselected->begin(), unselected->end());
            return std::vector<FakeDevice::Reply>{{reply}};
        }
        // Takes whatever follows the header, at any length; a bare 47 88 17 empties the list.
        if (request[2] == 0x17) {
            unselected->assign(request.begin() + 3, request.end());
            return std::vector<FakeDevice::Reply>{{Bytes{0x47, 0x88, 0x17}}};
        }
        if (request[2] == 0x18 && request.size() == 4 && request[3] >= 1 && request[3] <= 4) {
            // The list is copied because D88Programs() returns a temporary; a reference to its
            // element would dangle.
            const auto names = D88Programs()[request[3] - 1u];
            Bytes reply(request);
            reply.push_back(static_cast<std::uint8_t>(names.size()));
            for (const std::string& name : names) {
                // A record is a length byte and up to 15 characters, so a name in D88Programs()
                // must not be longer. "BTV" becomes 03 42 54 56 and twelve zeros.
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
