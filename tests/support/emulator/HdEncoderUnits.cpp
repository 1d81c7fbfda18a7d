#include "support/emulator/HdEncoderUnits.h"

#include "core/ByteCursor.h"

namespace vek::test::HdEncoderUnits {

namespace {

// Offsets 0-101, alike in both blocks but for bytes 16-19.
void HdCommonHead(ByteBuilder& b, bool programNumber)
{
    b.u32le(4);      // HDMI
    b.u32le(3);      // HDMI audio
    b.u32le(0);      // 1080I
    b.u32le(1);      // PAL
    if (programNumber) {
        b.u8(0xA5);  // unowned
        b.u8(0x5A);
        b.u16le(101);
    } else {
        b.u32le(0xC3C2C1C0);  // unowned
    }
    b.u32le(1);      // VBR
    b.u32le(8000);   // video kbit/s
    b.u32le(3);      // 192
    b.u32le(0);      // 48 kHz
    b.u32le(1);      // layer 2
    b.u32le(0);      // stereo
    for (int v : {128, 100, 90, 0xF0})  // brightness, contrast, saturation, hue -16
        b.u8(static_cast<std::uint8_t>(v));
    b.u32le(1);      // video multiplexing available
    b.fixedText("HeadEnd", 21);
    b.fixedText("HD Channel One", 21);
    for (int pid : {0x100, 0x101, 0x102, 0x101})  // PMT, video, audio, PCR
        b.u16le(static_cast<std::uint16_t>(pid));
    b.u8(0x77);      // unowned
    b.u8(0x88);
}

void AddHdSideValues(UnitProfile& p, std::uint8_t type, std::int32_t gain)
{
    ByteBuilder g;
    g.u32le(static_cast<std::uint32_t>(gain));
    p.blocks.push_back({{0x47, type, 0x03}, {0x47, type, 0x04}, g.take()});
    p.blocks.push_back({{0x47, type, 0x05}, {0x47, type, 0x06}, {1}});   // filter on
    p.blocks.push_back({{0x47, type, 0x08}, {0x47, type, 0x09}, {16}});  // TTL
}

}  // namespace

Bytes D61Block()
{
    ByteBuilder b;
    HdCommonHead(b, true);
    for (int octet : {239, 1, 2, 3})  // network order
        b.u8(static_cast<std::uint8_t>(octet));
    b.u16le(40000);
    b.u16le(0x21);                    // transport stream
    b.u32le(0);                       // IP out on
    for (std::uint32_t disabled : {0u, 1u, 0u, 1u})  // E1 outputs 1 and 3 on
        b.u32le(disabled);
    b.u32le(19000);                   // output kbit/s
    b.u32le(0x2001);                  // original network
    return b.take();
}

Bytes D77Block()
{
    ByteBuilder b;
    HdCommonHead(b, false);
    b.u16le(0x22);    // transport stream
    b.u32le(18500);   // output kbit/s, unaligned
    return b.take();
}

Bytes D77Output(int n)
{
    ByteBuilder b;
    for (int octet : {239, 2, 0, n})
        b.u8(static_cast<std::uint8_t>(octet));
    b.u32le(static_cast<std::uint32_t>(5000 + n));
    b.u32le(n == 2 ? 1 : 0);
    return b.take();
}

UnitProfile D61(int version)
{
    UnitProfile p = HeadEndUnit::Newer(0x61);
    p.identityVersion = static_cast<std::uint16_t>(version);
    p.blocks.push_back({{0x47, 0x61, 0x01}, {0x47, 0x61, 0x02}, D61Block()});
    AddHdSideValues(p, 0x61, version == 2 ? 12 : -5);
    return p;
}

UnitProfile D77()
{
    UnitProfile p = HeadEndUnit::Newer(0x77);
    p.blocks.push_back({{0x47, 0x77, 0x01}, {0x47, 0x77, 0x02}, D77Block()});
    AddHdSideValues(p, 0x77, 4);
    for (std::uint8_t n : {1, 2})
        p.blocks.push_back({{0x47, 0x77, 0x0A, n}, {0x47, 0x77, 0x0B, n}, D77Output(n)});
    return p;
}

}  // namespace vek::test::HdEncoderUnits
