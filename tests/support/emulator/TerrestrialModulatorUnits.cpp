/*
 * Builds ready-made profiles for emulated modulator units, which a HeadEndUnit then plays. A block
 * function lays out the parameter bytes in wire order, and its profile function starts from
 * HeadEndUnit::Newer and files that block under two command heads carrying the unit's type byte.
 * Offsets follow purely from the order of the builder calls, so adding or dropping one shifts all
 * fields behind it. D94 and D68 also install responders for commands outside the block traffic;
 * these keep no state, so a request gets the same reply whenever it comes.
 */
#include "support/emulator/TerrestrialModulatorUnits.h"

#include "core/ByteCursor.h"
#include "support/JobStateReply.h"

#include <algorithm>

namespace vek::test {

Bytes TerrestrialModulatorUnits::SfnAdapterBlock()
{
    ByteBuilder b;
    b.u32le(1200);      // longest delay
    b.u32le(0x123456);  // independent DLTE
    b.u16le(720);       // interleaving depth
    b.u16le(65535);     // seek address
    for (int v : {1, 6, 1, 2})  // NIT, modulation, first frame, wave
        b.u8(static_cast<std::uint8_t>(v));
    return b.take();
}

UnitProfile TerrestrialModulatorUnits::SfnAdapter()
{
    // Two numbers are in play: the block commands carry 0x55, while kind and identityType both
    // hold 20 (0x14).
    UnitProfile p = HeadEndUnit::Newer(0x55);
    p.kind = 20;
    p.identityType = 0x14;  // the tree type, as the monitor asks of a type-20 node
    p.blocks.push_back({{0x47, 0x55, 0x03}, {0x47, 0x55, 0x04}, SfnAdapterBlock()});
    return p;
}

// Yields 40 bytes. Fractions travel as scaled integers: 35 is 3.5, 150 is 15.0, and 12345 steps of
// 0.1 µs make 1.2345 ms.
Bytes TerrestrialModulatorUnits::CofdmBlock()
{
    ByteBuilder b;
    for (int v : {0, 2, 2, 0, 0, 2, 2, 1})  // MFN .. 8k
        b.u8(static_cast<std::uint8_t>(v));
    b.u8(35);  // RF attenuation
    for (int v : {0, 1, 0, 0})  // no inversion, on, HP, no NIT
        b.u8(static_cast<std::uint8_t>(v));
    b.u8(0xA5);
    b.u8(0x5A);
    b.u8(0);  // no pre-distortion
    b.u8(0);
    b.u8(0);  // inner clock
    b.u8(0x11);
    b.u8(0x22);
    b.u32le(12345);      // 1.2345 ms
    b.u16le(0x012F);
    b.u8(0x33);
    b.u8(0x44);
    b.u32le(474250000);  // RF, Hz
    b.u32le(36000000);   // IF, Hz
    b.u32le(150);        // IF attenuation
    return b.take();
}

UnitProfile TerrestrialModulatorUnits::Cofdm()
{
    UnitProfile p = HeadEndUnit::Newer(0x51);
    p.blocks.push_back({{0x47, 0x51, 0x03}, {0x47, 0x51, 0x04}, CofdmBlock()});
    return p;
}

// Bytes 2 to 5 are the frequency in Hz, low byte first: 0x1DCE4B90 is 500059024. The 35 behind
// them is 3.5 dB.
Bytes TerrestrialModulatorUnits::AtscBlock() { return {0, 1, 0x90, 0x4B, 0xCE, 0x1D, 35, 0, 1}; }

UnitProfile TerrestrialModulatorUnits::AtscT()
{
    UnitProfile p = HeadEndUnit::Newer(0x63);
    p.blocks.push_back({{0x47, 0x63, 0x01}, {0x47, 0x63, 0x02}, AtscBlock()});
    return p;
}

Bytes TerrestrialModulatorUnits::D94Block()
{
    ByteBuilder b;
    b.u32le(47400);  // 474.00 MHz in 10 kHz
    for (int v : {0, 1, 0, 2})  // no inversion, output on, no DPD, SMPTE1
        b.u8(static_cast<std::uint8_t>(v));
    // Negative levels go out as two's complement, so -35 becomes DD FF FF FF and a reader must
    // take the field as signed.
    b.u32le(static_cast<std::uint32_t>(-35));  // -3.5 dB
    b.u32le(10);                               // 1.0 dBm
    for (int v : {0xDE, 0xAD, 0xBE, 0xEF})  // the unit's own
        b.u8(static_cast<std::uint8_t>(v));
    for (int v : {0, 1, 0, 0x77})  // interface ASI1, TVCT, no RRT, own byte
        b.u8(static_cast<std::uint8_t>(v));
    return b.take();
}

// The first four bytes are a little-endian rate in kbit/s, 0x2710 = 10000; the four flags behind
// it mark the locked inputs.
Bytes TerrestrialModulatorUnits::D94Status() { return {0x10, 0x27, 0x00, 0x00, 1, 0, 0, 1}; }

UnitProfile TerrestrialModulatorUnits::D94()
{
    UnitProfile p = HeadEndUnit::Newer(0x94);
    p.blocks.push_back({{0x47, 0x94, 0x03}, {0x47, 0x94, 0x04}, D94Block()});
    p.responders.push_back([](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        auto startsWith = [&](std::initializer_list<std::uint8_t> head) {
            // The size test must come first, or std::equal would read past the end of a short
            // request.
            return request.size() >= head.size() && std::equal(head.begin(), head.end(), request.begin());
        };
        if (startsWith({0x47, 0x94, 0x05})) {
            Bytes reply{0x47, 0x94, 0x05};
            const Bytes status = D94Status();
            reply.insert(reply.end(), status.begin(), status.end());
            return std::vector<FakeDevice::Reply>{{reply}};
        }
        if (startsWith({0x47, 0x94, 0x01, 0x00})) {
            Bytes reply{0x47, 0x94, 0x01, 0x00};
            // Low byte first, so job 0x01020304 is sent as 04 03 02 01.
            for (int i = 0; i < 4; ++i)
                reply.push_back(static_cast<std::uint8_t>(kD94Job >> (8 * i)));
            return std::vector<FakeDevice::Reply>{{reply}};
        }
        // The job id in the poll is not looked at, and the first poll already reports the end
        // state.
        if (startsWith({0x47, 0xAA}))
            return std::vector<FakeDevice::Reply>{{JobStateReply(0, 100)}};
        return std::nullopt;
    });
    return p;
}

Bytes TerrestrialModulatorUnits::D68Block()
{
    ByteBuilder b;
    for (int v : {0, 6, 1, 2, 2, 25, 0, 1, 1, 1, 0xA1, 0xA2, 0, 0, 0, 0xA3})  // bytes 0..15
        b.u8(static_cast<std::uint8_t>(v));
    b.u32le(5000);       // 0.5 ms
    b.u16le(0x01A2);
    b.u8(0xA4);
    b.u8(0xA5);
    b.u32le(474000000);  // RF, Hz
    b.u32le(36000000);   // IF, Hz
    b.u32le(150);        // IF attenuation
    // RF attenuation appears twice: 25 at offset 5 for version 1 and 35 here at offset 36. The
    // values differ, so reading the wrong place shows up as 2.5 instead of 3.5.
    b.u32le(35);         // version 33: RF attenuation
    b.u8(4);             // version 33: ASI4
    for (int v : {0xA6, 0xA7, 0xA8})
        b.u8(static_cast<std::uint8_t>(v));
    b.u32le(static_cast<std::uint32_t>(-15));  // version 33: level offset
    return b.take();
}

// The version changes just the identity; the 48-byte block holds both layouts and is the same for
// each version.
UnitProfile TerrestrialModulatorUnits::D68(std::uint16_t version)
{
    UnitProfile p = HeadEndUnit::Newer(0x68);
    p.identityVersion = version;
    p.blocks.push_back({{0x47, 0x68, 0x03}, {0x47, 0x68, 0x04}, D68Block()});
    p.responders.push_back([](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        // The preset is echoed whole, whatever its fourth byte, and leaves the block as it was.
        if (request.size() == 4 && request[0] == 0x47 && request[1] == 0x68 && request[2] == 0x0E)
            return std::vector<FakeDevice::Reply>{{request}};
        return std::nullopt;
    });
    return p;
}

std::vector<UnitProfile> TerrestrialModulatorUnits::All() { return {SfnAdapter(), Cofdm(), AtscT(), D94(), D68(33)}; }

}  // namespace vek::test
