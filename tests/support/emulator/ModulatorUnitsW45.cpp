#include "support/emulator/ModulatorUnitsW45.h"

#include "core/ByteCursor.h"

namespace vek::test {

Bytes ModulatorUnitsW45::SfnAdapterBlock()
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

UnitProfile ModulatorUnitsW45::SfnAdapter()
{
    UnitProfile p = HeadEndUnit::Newer(0x55);
    p.kind = 20;
    p.identityType = 0x14;  // the tree type, as the monitor asks of a type-20 node
    p.blocks.push_back({{0x47, 0x55, 0x03}, {0x47, 0x55, 0x04}, SfnAdapterBlock()});
    return p;
}

Bytes ModulatorUnitsW45::CofdmBlock()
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

UnitProfile ModulatorUnitsW45::Cofdm()
{
    UnitProfile p = HeadEndUnit::Newer(0x51);
    p.blocks.push_back({{0x47, 0x51, 0x03}, {0x47, 0x51, 0x04}, CofdmBlock()});
    return p;
}

Bytes ModulatorUnitsW45::AtscBlock() { return {0, 1, 0x90, 0x4B, 0xCE, 0x1D, 35, 0, 1}; }

UnitProfile ModulatorUnitsW45::AtscT()
{
    UnitProfile p = HeadEndUnit::Newer(0x63);
    p.blocks.push_back({{0x47, 0x63, 0x01}, {0x47, 0x63, 0x02}, AtscBlock()});
    return p;
}

std::vector<UnitProfile> ModulatorUnitsW45::All() { return {SfnAdapter(), Cofdm(), AtscT()}; }

}  // namespace vek::test
