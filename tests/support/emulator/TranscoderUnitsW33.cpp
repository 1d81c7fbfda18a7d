#include "support/emulator/TranscoderUnitsW33.h"

#include "core/ByteCursor.h"

namespace vek::test::TranscoderUnits {

Bytes D92ParamBlock()
{
    ByteBuilder b;
    for (int octet : {192, 168, 1, 10})  // input address, network order
        b.u8(static_cast<std::uint8_t>(octet));
    for (int octet : {239, 1, 2, 3})  // output address
        b.u8(static_cast<std::uint8_t>(octet));
    b.u16le(1234);      // input port
    b.u16le(5000);      // output port
    b.u16le(12);        // programs found
    b.u16le(3);         // selected program
    b.u32le(12500);     // downlink MHz
    b.u32le(11300);     // LNB
    b.u32le(27500);     // DVB-S symbol rate
    b.u32le(474000);    // DVB-C kHz
    b.u8(2);            // 64 QAM
    b.u8(0x5A);         // the unit's own
    b.u8(4);            // 576I
    b.u8(1);            // IP output on
    b.u32le(6875);      // DVB-C symbol rate
    b.u32le(586000);    // DVB-T kHz
    b.u8(1);            // horizontal
    b.u8(0);            // 22 kHz off
    b.u8(2);            // 8M
    b.u8(1);            // 8K
    b.u8(0);            // DVB-S/S2 tuner
    b.u8(2);            // Tuner(ASI)
    b.u8(97);           // HD
    b.u8(7);            // reset counter
    b.u8(3);            // search counter
    b.u8(0);            // no subtitles
    b.u8(20);           // volume
    b.u8(5);            // audio track
    for (int i = 0; i < 32; ++i)  // cards: program 1 card A, 2 card B
        b.u8(i == 0 ? 0x60 : 0x00);
    for (int v : {0x11, 0x22, 0x33, 0x44})  // the unit's own
        b.u8(static_cast<std::uint8_t>(v));
    b.u8(80);           // signal strength
    b.u8(100);          // signal quality: locked
    b.u8(0x55);
    b.u8(0x66);
    return b.take();
}

Bytes D92StreamBlock()
{
    ByteBuilder b;
    b.u32le(8000);      // video kbit/s
    for (int pid : {0x100, 0x101, 0x102, 0x101, 0x1, 0x2A})  // PMT, video, audio, PCR, network, TS
        b.u16le(static_cast<std::uint16_t>(pid));
    b.u16le(301);       // program number
    b.u8(1);            // VBR
    b.u8(2);            // 128 Kbps
    b.u8(0);            // 48 KHz
    b.u8(0x77);         // the unit's own
    b.fixedText("Provider", 20);
    b.u8(0x42);         // the unit's own
    b.fixedText("Transcoded One", 20);
    return b.take();
}

UnitProfile D92()
{
    UnitProfile p = HeadEndUnit::Newer(0x92);
    p.blocks.push_back({{0x47, 0x92, 0x11}, {0x47, 0x92, 0x12}, D92ParamBlock()});
    p.blocks.push_back({{0x47, 0x92, 0x18}, {0x47, 0x92, 0x19}, D92StreamBlock()});
    return p;
}

}  // namespace vek::test::TranscoderUnits
