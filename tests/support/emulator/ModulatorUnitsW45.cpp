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

}  // namespace vek::test
