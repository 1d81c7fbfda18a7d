#include "support/emulator/MuxEncoderUnits.h"

#include "core/ByteCursor.h"

#include <memory>
#include <string>

namespace vek::test::MuxEncoderUnits {

namespace {

std::vector<FakeDevice::Reply> OneReply(Bytes bytes) { return {{std::move(bytes), {}, {}}}; }

// Bytes the unit answers behind the echo of get and replaces with set.
UnitResponder KeptBytes(std::uint8_t type, std::uint8_t get, std::uint8_t set, Bytes initial)
{
    auto value = std::make_shared<Bytes>(std::move(initial));
    return [=](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (request == Bytes{0x47, type, get}) {
            Bytes out = request;
            out.insert(out.end(), value->begin(), value->end());
            return OneReply(out);
        }
        if (StartsWith(request, {0x47, type, set}) && request.size() == 3 + value->size()) {
            value->assign(request.begin() + 3, request.end());
            return OneReply(Bytes(request.begin(), request.begin() + 3));
        }
        return std::nullopt;
    };
}

// Two programs out at 4700 packets per second (7068 kbit/s).
UnitResponder OutputRate(std::uint8_t type)
{
    return [=](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (request != Bytes{0x47, type, 0x03})
            return std::nullopt;
        return OneReply({0x47, type, 0x03, 2, 0x12, 0x5C});
    };
}

}  // namespace

Bytes ChannelRecord(int n)
{
    ByteBuilder b;
    b.u32le(n == 2 ? 3 : 0);     // CVBS, channel 2 SDI
    b.u32le(0);                  // RCA
    b.u32le(static_cast<std::uint32_t>(n));  // resolution (1080I on channel 1)
    b.u32le(1);                  // PAL
    b.u8(static_cast<std::uint8_t>(4 + n));  // audio gain
    b.u8(0x5A);                  // the unit's own
    b.u16le(static_cast<std::uint16_t>(n));  // program number
    b.u32le(n == 3 ? 1 : 0);     // CBR, channel 3 VBR
    b.u32le(static_cast<std::uint32_t>(3000 + 500 * n));
    b.u32le(2);                  // 128 Kbps
    b.u32le(0);                  // 48 KHz
    b.u32le(1);                  // layer2
    b.u32le(0);                  // stereo
    for (int v : {128, 120, 110, n == 4 ? -1 : 0})
        b.u8(static_cast<std::uint8_t>(v));
    b.fixedText("Provider", 21);
    b.fixedText("Channel " + std::to_string(n), 21);
    for (int pid : {0x100 * n, 0x100 * n + 1, 0x100 * n + 2, 0x100 * n + 1})  // PMT, video, audio, PCR
        b.u16le(static_cast<std::uint16_t>(pid));
    b.u8(0xC3);                  // the unit's own
    b.u8(0x3C);
    b.u32le(n == 4 ? 0 : 1);     // multiplexed
    return b.take();
}

namespace {

ByteBuilder Channels()
{
    ByteBuilder b;
    for (int n = 1; n <= 4; ++n) {
        const Bytes record = ChannelRecord(n);
        b.bytes(record.data(), record.size());
    }
    return b;
}

void CommonFields(ByteBuilder& b)
{
    b.u32le(38000);              // output kbit/s
    b.u32le(0);                  // IP output on
    for (int octet : {239, 2, 3, 4})  // network order
        b.u8(static_cast<std::uint8_t>(octet));
    b.u16le(40000);              // port
    b.u16le(0x1F);               // original network
    b.u16le(0x2A);               // transport stream
    b.u8(0);                     // SDT inserted
}

}  // namespace

Bytes D66Block()
{
    ByteBuilder b = Channels();
    CommonFields(b);
    b.u8(0x77);                  // the unit's own
    for (std::uint32_t res : {1u, 2u, 6u, 13u})
        b.u32le(res);
    return b.take();
}

UnitProfile D66()
{
    UnitProfile p = HeadEndUnit::Newer(0x66);
    p.identityVersion = 0x2001;
    p.blocks.push_back({{0x47, 0x66, 0x01}, {0x47, 0x66, 0x02}, D66Block()});
    ByteBuilder table;
    for (std::uint32_t v : {1u, 8u, 2u, 9u, 0u, 5u, 1u, 10u})
        table.u32le(v);
    p.responders.push_back(KeptBytes(0x66, 0x60, 0x61, table.take()));
    p.responders.push_back(KeptBytes(0x66, 0x08, 0x09, {64}));
    p.responders.push_back(OutputRate(0x66));
    return p;
}

}  // namespace vek::test::MuxEncoderUnits
