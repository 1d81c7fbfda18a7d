#include "support/emulator/SingleEncoderUnits.h"

#include "core/ByteCursor.h"

namespace vek::test::SingleEncoderUnits {

namespace {

// Offsets 0-179, alike in both blocks.
void SingleEncoderHead(ByteBuilder& b, std::uint32_t bitrate, std::uint32_t audioBitrate)
{
    for (std::uint32_t pid : {0x100u, 0x101u, 0x102u, 0x101u})  // PMT, video, audio, PCR
        b.u32le(pid);
    b.u32le(2);            // PAL50Hz
    b.u32le(1);            // joint stereo
    b.u32le(1);            // video multiplexing / radio server
    b.u32le(44100);        // 44.1K
    b.u32le(audioBitrate);
    b.u32le(2);            // Layer2
    b.u32le(5);            // 480*576
    b.u32le(bitrate);      // system kbit/s
    b.u32le(1234);         // port
    b.fixedText("HeadEnd", 64);
    b.fixedText("SD Channel", 64);
}

}  // namespace

Bytes SdiBlock()
{
    ByteBuilder b;
    SingleEncoderHead(b, 6000, 256);
    b.u8(150);             // YPbPr
    for (int v : {128, 100, 90, 200})  // Y brightness, Y contrast, Pb, Pr
        b.u8(static_cast<std::uint8_t>(v));
    b.u8(1);               // IP out on
    b.u8(1);               // VBR
    b.u8(0xA5);            // unowned
    for (int octet : {239, 3, 2, 1})
        b.u8(static_cast<std::uint8_t>(octet));
    b.u32le(5500);         // output kbit/s
    b.u16le(0x2002);       // original network
    b.u16le(50000);        // program number
    b.u16le(0x31);         // transport stream
    b.u8(0x5A);            // unowned
    b.u8(0xC3);
    return b.take();
}

Bytes IpEncoderBlock()
{
    ByteBuilder b;
    SingleEncoderHead(b, 4000, 128);
    b.u8(2);               // RCA
    b.u8(68);              // SVideo
    for (int v : {128, 100, 90, 0x85})  // brightness, contrast, saturation, hue -5
        b.u8(static_cast<std::uint8_t>(v));
    b.u8(1);               // out on
    b.u8(0);               // CBR
    for (int octet : {239, 4, 5, 6})
        b.u8(static_cast<std::uint8_t>(octet));
    b.u32le(3800);         // output kbit/s
    b.u32le(10);           // E1 outputs 2 and 4
    b.u16le(0x2003);       // original network
    b.u16le(0x9C40);       // program number 40000
    b.u16le(0x41);         // transport stream
    b.u8(1);               // NIT insertion
    b.u8(1);               // 16:9
    b.u8(0x5A);            // unowned
    b.u8(0xC3);
    return b.take();
}

Bytes IpEncoderGainItem(std::int32_t gain)
{
    ByteBuilder b;
    for (int v : {1, 0, 4, 0})
        b.u8(static_cast<std::uint8_t>(v));
    b.u32le(static_cast<std::uint32_t>(gain));
    return b.take();
}

UnitProfile Sdi()
{
    UnitProfile p = HeadEndUnit::Newer(0x62);
    p.blocks.push_back({{0x47, 0x62, 0x03}, {0x47, 0x62, 0x04}, SdiBlock()});
    return p;
}

UnitProfile IpEncoder()
{
    UnitProfile p = HeadEndUnit::Newer(0x56);
    p.kind = 21;
    p.blocks.push_back({{0x47, 0x56, 0x03}, {0x47, 0x56, 0x04}, IpEncoderBlock()});
    // The write carries the item's 01 00 04 00 too, so the kept bytes stay whole.
    p.blocks.push_back({{0x47, 0x56, 0x05, 0x01, 0x00}, {0x47, 0x56, 0x06, 0x01, 0x00}, IpEncoderGainItem(-3)});
    return p;
}

}  // namespace vek::test::SingleEncoderUnits
