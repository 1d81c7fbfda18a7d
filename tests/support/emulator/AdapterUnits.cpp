/*
 * Builds the profiles with which emulated E1, 0x75 and 0x65 units answer. Each profile starts from
 * HeadEndUnit::Newer and gains blocks, given as a read prefix, a write prefix and the initial
 * bytes, plus responders for queries with a fixed answer. The byte functions are public, so a test
 * can compare what it read with the same source the unit answers from.
 */
#include "support/emulator/AdapterUnits.h"

#include "core/ByteCursor.h"

namespace vek::test::AdapterUnits {

Bytes E1AsiToE1() { return {1, 1, 0, 0}; }
Bytes E1E1ToAsi() { return {1, 0, 0, 0}; }
Bytes E1Locks() { return {1, 1, 0, 1, 0}; }

UnitProfile E1Adapter()
{
    UnitProfile p = HeadEndUnit::Newer(0x50);
    p.kind = 17;
    p.blocks.push_back({{0x47, 0x50, 0x02}, {0x47, 0x50, 0x00}, E1AsiToE1()});
    p.blocks.push_back({{0x47, 0x50, 0x03}, {0x47, 0x50, 0x01}, E1E1ToAsi()});
    p.responders.push_back([](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (request != Bytes{0x47, 0x50, 0x04})
            return std::nullopt;
        // The reply repeats the three request bytes and then carries the locks: 47 50 04 01 01 00
        // 01 00.
        Bytes reply = request;
        const Bytes locks = E1Locks();
        reply.insert(reply.end(), locks.begin(), locks.end());
        return std::vector<FakeDevice::Reply>{{.bytes = reply}};
    });
    return p;
}

Bytes D75Block()
{
    ByteBuilder b;
    b.u32le(0x1FF);
    b.u32le(3);
    b.u16le(75);
    b.u16le(90);
    for (std::uint32_t address : {0x0A010203u, 0xFFFFFF00u, 0x0A0102FEu})
        b.u32le(address);
    b.u32le(1);     // user service control
    b.u32le(2048);  // kbit/s
    b.u32le(0x80000001u);  // received frames, beyond 2^31
    for (std::uint32_t counter = 2; counter <= 8; ++counter)
        b.u32le(counter);
    b.u32le(0);  // clear counters
    b.u32le(0x30);
    b.u32le(1000);
    b.u32le(0x24);
    b.u32le(2000);
    // The fields above take 12 + 12 + 8 + 32 + 4 + 16 = 84 bytes, so these eight land at 84-91.
    for (int i = 0; i < 8; ++i)
        b.u8(static_cast<std::uint8_t>(0xA0 + i));
    return b.take();
}

UnitProfile D75()
{
    UnitProfile p = HeadEndUnit::Newer(0x75);
    p.blocks.push_back({{0x47, 0x75, 0x01}, {0x47, 0x75, 0x02}, D75Block()});
    return p;
}

Bytes D65Block() { return {1, 2, 1, 2, 2, 1, 0x5A, 0xA5}; }

// Holds the whole reply, its 47 65 10 head included, so the responder in D65() sends it as it is,
// unlike E1Locks(), which is payload only.
Bytes D65Rates()
{
    ByteBuilder b;
    for (int v : {0x47, 0x65, 0x10})
        b.u8(static_cast<std::uint8_t>(v));
    b.u16be(1000);
    b.u16be(2000);
    return b.take();
}

UnitProfile D65()
{
    UnitProfile p = HeadEndUnit::Newer(0x65);
    p.blocks.push_back({{0x47, 0x65, 0x03}, {0x47, 0x65, 0x04}, D65Block()});
    p.responders.push_back([](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (request != Bytes{0x47, 0x65, 0x10})
            return std::nullopt;
        return std::vector<FakeDevice::Reply>{{.bytes = D65Rates()}};
    });
    return p;
}

}  // namespace vek::test::AdapterUnits
