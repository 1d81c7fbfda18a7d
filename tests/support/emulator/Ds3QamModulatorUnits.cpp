#include "support/emulator/Ds3QamModulatorUnits.h"

#include "core/ByteCursor.h"
#include "support/emulator/TransmuxUnits.h"

namespace vek::test {

Bytes Ds3QamBlock()
{
    ByteBuilder b;
    b.u32le(47400);
    b.u32le(6875);
    for (int v : {0, 35, 2, 0, 0, 0x05, 1, 0xA5})
        b.u8(std::uint8_t(v));
    return b.take();
}

UnitProfile Ds3QamModulatorUnit(int variant)
{
    constexpr std::uint8_t kDs3 = 0x58;
    UnitProfile p = HeadEndUnit::Newer(kDs3);
    // Kept and registered under its tree kind 23, which it also names as its identity.
    p.kind = 23;
    p.identityType = 23;
    p.blocks.push_back({{0x47, kDs3, 0x03}, {0x47, kDs3, 0x04}, Ds3QamBlock()});
    AddTransmuxResponder(p, kDs3, {3, 2}, variant);
    return p;
}

}  // namespace vek::test
