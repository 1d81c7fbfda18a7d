/*
 * Emulates a type 0x83 unit for tests: Unit() returns a profile with one fixed parameter block and
 * a responder for the remaining commands. The responder passes each request to IsdbTAnswer, which
 * works on a state shared between calls, so what a write command stores shows up in the next read.
 * Replies start with an echo of the request's leading bytes, followed by data where the command
 * has any.
 */
#include "support/emulator/IsdbTModulatorUnit.h"

#include "core/ByteCursor.h"

#include <algorithm>
#include <array>
#include <memory>

namespace vek::test {

namespace {

struct IsdbTUnitState {
    std::uint8_t siLayer = 2;
    std::vector<IsdbTModulatorUnit::Program> programs = IsdbTModulatorUnit::Programs();
    std::array<Bytes, 3> pidPass;  // the wire list of layers A, B, C
};

Bytes IsdbTEcho(const Bytes& request, std::size_t n, const Bytes& payload = {})
{
    Bytes reply(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(std::min(n, request.size())));
    reply.insert(reply.end(), payload.begin(), payload.end());
    return reply;
}

std::uint32_t IsdbTU32(const Bytes& b, std::size_t at) { return LoadUInt(b.data() + at, 4, ByteOrder::LittleEndian); }

// Returns nullopt for an unknown command, a short request or an index out of range, and leaves the
// state as it was. The length checks must stay ahead of the reads they cover, because IsdbTU32
// does not look at the size.
std::optional<Bytes> IsdbTAnswer(IsdbTUnitState& s, const Bytes& request)
{
    if (request.size() < 3 || request[0] != 0x47 || request[1] != 0x83)
        return std::nullopt;
    ByteBuilder b;
    switch (request[2]) {
    case 0x15:
        b.u16le(IsdbTModulatorUnit::kAlarms);
        return IsdbTEcho(request, 3, b.take());
    case 0x21:
        for (std::uint32_t rate : IsdbTModulatorUnit::kRates)
            b.u32le(rate);
        return IsdbTEcho(request, 3, b.take());
    case 0x10:
        return IsdbTEcho(request, 3);
    case 0x11:
        b.u8(s.siLayer);
        b.u32le(static_cast<std::uint32_t>(s.programs.size()));
        return IsdbTEcho(request, 3, b.take());
    case 0x12:
        if (request.size() < 4)
            return std::nullopt;
        s.siLayer = request[3];
        return IsdbTEcho(request, 4);
    // The program index is a u32 in bytes 3..6, hence the minimum of 7. The answer is the 7 echoed
    // bytes, a zero and the 120-byte record, 128 in all.
    case 0x13: {
        if (request.size() < 7 || IsdbTU32(request, 3) >= s.programs.size())
            return std::nullopt;
        b.u8(0);
        const Bytes record = IsdbTModulatorUnit::Record(s.programs[IsdbTU32(request, 3)]);
        b.bytes(record.data(), record.size());
        return IsdbTEcho(request, 7, b.take());
    }
    case 0x14:
        if (request.size() < 8 || IsdbTU32(request, 3) >= s.programs.size())
            return std::nullopt;
        s.programs[IsdbTU32(request, 3)].layerCode = request[7];
        return IsdbTEcho(request, 8);
    case 0x16:
        if (request.size() < 4 || request[3] < 1 || request[3] > 3)
            return std::nullopt;
        return IsdbTEcho(request, 4, s.pidPass[request[3] - 1u]);
    // Bytes 4..7 count the entries of 4 bytes each, so one entry makes a request of 12 bytes. The
    // count is stored along with the entries, which lets 0x16 send the list back as it is.
    case 0x17:
        if (request.size() < 8 || request[3] < 1 || request[3] > 3 ||
            request.size() != 8 + 4 * static_cast<std::size_t>(IsdbTU32(request, 4)))
            return std::nullopt;
        s.pidPass[request[3] - 1u].assign(request.begin() + 4, request.end());
        return IsdbTEcho(request, 8);
    default:
        return std::nullopt;
    }
}

}  // namespace

// The order of the appends is the wire layout: inserting or widening one shifts what follows and
// breaks the 128-byte total. Negative values go out as two's complement, so -20 becomes EC FF FF
// FF.
Bytes IsdbTModulatorUnit::Block()
{
    ByteBuilder b;
    b.u16le(kAlarms);
    b.u8(1);  // ASI 2
    b.u8(0);  // MFN TS
    b.u16le(4660);
    b.u16le(0x0ABC);
    b.u32le(12345);
    b.u32le(static_cast<std::uint32_t>(-20));
    b.u16le(0x8064);
    b.u8(0xA1);
    b.u8(0xA2);
    b.u32le(static_cast<std::uint32_t>(-5000));
    b.u32le(0xA6A5A4A3);
    for (int v : {2, 3, 2})  // auto clock, mode 3, 1/8
        b.u8(static_cast<std::uint8_t>(v));
    b.u32le(0xAAA9A8A7);
    b.u8(1);  // DeMux
    // Each layer takes 8 bytes, five values and three fixed ones, so the three rows fill offsets
    // 36..59.
    const int layerRows[3][5] = {{1, 2, 3, 2, 1}, {1, 1, 2, 1, 12}, {0, 0, 0, 0, 0}};
    for (const auto& row : layerRows) {
        for (int v : row)
            b.u8(static_cast<std::uint8_t>(v));
        for (int v : {0xB1, 0xB2, 0xB3})
            b.u8(static_cast<std::uint8_t>(v));
    }
    b.u32le(474000000);
    b.u8(35);
    for (int v : {0xC1, 0xC2, 0xC3})
        b.u8(static_cast<std::uint8_t>(v));
    b.u32le(36000000);
    b.u32le(150);
    for (int v : {1, 0, 1, 0, 1, 0xC4, 0xC5, 0xC6})  // 76..83
        b.u8(static_cast<std::uint8_t>(v));
    b.u16le(0x123);
    b.u16le(0x1FF0);
    b.u32le(100000);
    for (int v : {1, 0, 0xC7, 0xC8})  // 92..95
        b.u8(static_cast<std::uint8_t>(v));
    b.u32le(250000);
    b.u32le(50000);
    b.u32le(static_cast<std::uint32_t>(-1250000));
    b.u32le(473142857);
    b.u32le(static_cast<std::uint32_t>(-35));
    b.u32le(0xCCCBCAC9);
    for (int v : {2, 0xCD, 0xCE, 0xCF})
        b.u8(static_cast<std::uint8_t>(v));
    b.u32le(15);
    return b.take();
}

std::vector<IsdbTModulatorUnit::Program> IsdbTModulatorUnit::Programs()
{
    // The layer code has one bit per layer: 5 is 1 + 4, layers A and C.
    return {{0x0101, 0x0110, 0x0111, {{0x02, 0x0111}, {0x04, 0x0112}}, 1, "NHK"},
            {0x0102, 0x0120, 0x0121, {{0x1B, 0x0121}}, 5, "Sports"},
            {0x0103, 0x0130, 0x0131, {}, 0, "News"}};
}

Bytes IsdbTModulatorUnit::Record(const Program& p)
{
    ByteBuilder b;
    b.u16le(p.number);
    b.u16le(p.pmtPid);
    b.u16le(p.pcrPid);
    b.fill(0, 2);
    // Ten slots are written whatever the number of streams, which keeps the record's size
    // constant; "Sports" fills one and leaves nine as zeros.
    for (std::size_t k = 0; k < 10; ++k) {
        b.u16le(k < p.streams.size() ? p.streams[k].first : 0);
        b.u16le(k < p.streams.size() ? p.streams[k].second : 0);
    }
    b.u8(static_cast<std::uint8_t>(p.streams.size()));
    b.u8(p.layerCode);
    b.fill(0, 2);
    b.fixedText(p.name, 68);
    return b.take();
}

UnitProfile IsdbTModulatorUnit::Unit()
{
    UnitProfile p = HeadEndUnit::Newer(0x83);
    p.blocks.push_back({{0x47, 0x83, 0x03}, {0x47, 0x83, 0x04}, Block()});
    auto state = std::make_shared<IsdbTUnitState>();
    state->pidPass[0] = {1, 0, 0, 0, 0x00, 0x01, 0x00, 0x02};
    // An empty list still needs its four count bytes, since 0x16 adds no count of its own.
    for (std::size_t layer = 1; layer < 3; ++layer)
        state->pidPass[layer] = {0, 0, 0, 0};
    p.responders.push_back([state](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        std::optional<Bytes> answer = IsdbTAnswer(*state, request);
        if (!answer)
            return std::nullopt;
        FakeDevice::Reply reply;
        reply.bytes = std::move(*answer);
        return std::vector<FakeDevice::Reply>{std::move(reply)};
    });
    return p;
}

}  // namespace vek::test
