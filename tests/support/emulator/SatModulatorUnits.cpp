/*
 * Emulates the control side of a satellite modulator whose program list stays hidden until it has
 * been parsed. SatModulatorUnit builds the profile from a 72-byte settings block and a responder
 * that owns a SatListState. Each request goes to Answer, which changes the parse or selection
 * state, or passes one program to the summary, names or streams builder. Those builders start
 * their reply with the first five request bytes, so Answer checks the length before calling them.
 */
#include "support/emulator/SatModulatorUnits.h"

#include "core/ByteCursor.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace vek::test {

std::vector<FakeDevice::Reply> OneSatReply(Bytes bytes)
{
    FakeDevice::Reply reply;
    reply.bytes = std::move(bytes);
    return {reply};
}

namespace {

struct SatListState {
    std::uint8_t family = 0;
    bool parsed = false;
    std::vector<SatProgram> programs;

    // Returns nullopt for requests this list does not handle. Parsing needs only three bytes; the
    // other commands also need the program index at byte 3 and a value at byte 4.
    std::optional<std::vector<FakeDevice::Reply>> Answer(const Bytes& request)
    {
        if (request.size() < 3 || request[0] != 0x47 || request[1] != family)
            return std::nullopt;
        const std::uint8_t command = request[2];
        if (command == 0x30) {
            parsed = true;
            return OneSatReply(request);
        }
        if (request.size() < 5)
            return std::nullopt;
        const std::size_t index = request[3];
        if (command == 0x34) {
            // A selection before parsing or past the last program changes nothing, yet the request
            // is still echoed.
            if (parsed && index < programs.size())
                programs[index].selected = request[4] != 0;
            return OneSatReply(request);
        }
        if (command != 0x31 && command != 0x32)
            return std::nullopt;
        // Commands 0x31 and 0x32 read the same list. Before parsing, or for an index out of range,
        // the reply describes an all-zero program instead of failing.
        const std::size_t count = parsed ? programs.size() : 0;
        const SatProgram none{};
        const SatProgram& p = index < count ? programs[index] : none;
        switch (request[4]) {
        case 1: return OneSatReply(SatSummaryReply(request, static_cast<std::uint8_t>(count), p));
        case 2: return OneSatReply(SatNamesReply(request, p));
        case 3: return OneSatReply(SatStreamsReply(request, p));
        default: return std::nullopt;
        }
    }
};

}  // namespace

Bytes SatModulatorBlock()
{
    ByteBuilder b;
    for (int v : {2, 1, 1, 1, 2, 1, 14, 0xA7})
        b.u8(static_cast<std::uint8_t>(v));
    b.u32le(27500);       // kBd
    b.u32le(1200000000);  // Hz
    b.u32le(100);         // 10.0 dB
    b.u32le(128);         // I fine
    b.u32le(129);         // Q fine
    b.u8(7);              // I coarse
    b.u8(8);              // Q coarse
    b.u8(0);              // I offset A
    b.u8(1);              // Q offset B
    b.u32le(512);         // I DAC
    b.u32le(513);         // Q DAC
    b.u8(1);              // modulation
    b.u8(0);              // no inversion
    b.u8(0xB4);
    b.u8(0xB5);
    b.u8(0);  // ID source: device
    b.u8(1);  // mode 1
    b.u8(0xC6);
    b.u8(0xC7);
    b.fill(0, 8);  // encrypted session word
    b.fill(0, 8);  // injected ID
    for (int v : {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0, 0})
        b.u8(static_cast<std::uint8_t>(v));
    return b.take();
}

SatProgram SatInputProgram(int n)
{
    // Programs lie 16 PIDs apart so their streams do not collide: n = 1 gives PMT 0x110, PCR and
    // video 0x111, audio 0x112.
    const auto base = static_cast<std::uint16_t>(0x100 + 16 * n);
    return {static_cast<std::uint16_t>(0x101 + n),
            base,
            static_cast<std::uint16_t>(base + 1),
            "Sat-" + std::to_string(n),
            "Provider-" + std::to_string(n),
            {{2, static_cast<std::uint16_t>(base + 1)}, {4, static_cast<std::uint16_t>(base + 2)}},
            false};
}

Bytes SatSummaryReply(const Bytes& request, std::uint8_t count, const SatProgram& p)
{
    ByteBuilder b;
    b.bytes(request.data(), 5);
    b.u8(count);
    b.u16le(p.number);
    b.u16le(p.pmtPid);
    b.u16le(p.pcrPid);
    b.u8(0x5C);
    b.u8(p.selected ? 1 : 0);
    return b.take();
}

Bytes SatNamesReply(const Bytes& request, const SatProgram& p)
{
    ByteBuilder b;
    b.bytes(request.data(), 5);
    b.u8(0);
    b.fixedText(p.name, 33);
    // Pads up to offset 266, where the provider field begins however many bytes the name field
    // took.
    b.fill(0, 266 - b.size());
    b.fixedText(p.provider, 255);
    return b.take();
}

Bytes SatStreamsReply(const Bytes& request, const SatProgram& p)
{
    ByteBuilder b;
    b.bytes(request.data(), 5);
    b.u8(0);
    b.u8(static_cast<std::uint8_t>(p.streams.size()));
    // The padding puts the first stream at offset 10; each stream then takes four bytes.
    b.fill(0, 3);
    for (const auto& [type, pid] : p.streams) {
        b.u8(type);
        b.u8(0);
        b.u16le(pid);
    }
    return b.take();
}

UnitProfile SatModulatorUnit(int typeCode)
{
    UnitProfile p = HeadEndUnit::Newer(typeCode);
    p.identityVersion = typeCode == 0x76 ? 3 : 0x0103;
    const auto type = static_cast<std::uint8_t>(typeCode);
    p.blocks.push_back({{0x47, type, 0x03}, {0x47, type, 0x04}, SatModulatorBlock()});
    // The responder holds the state by shared pointer, so copies of the profile see the same
    // parsing and selections.
    auto state = std::make_shared<SatListState>();
    state->family = type;
    for (int n = 0; n < 3; ++n)
        state->programs.push_back(SatInputProgram(n));
    state->programs[1].selected = true;
    p.responders.push_back([state](const Bytes& request) { return state->Answer(request); });
    return p;
}

}  // namespace vek::test
