/*
 * Builds the input blocks and unit profiles of two transmux types, 0x4E and 0x52. Each block is
 * written field by field and registered under the request pair 03 and 04 of its type.
 * AddTransmuxResponder then supplies the program lists, tables and stream parameters, so just the
 * parts that differ from the family are spelled out here.
 */
#include "support/emulator/TransmuxMemberUnits.h"

#include "core/ByteCursor.h"
#include "support/emulator/TransmuxUnits.h"

namespace vek::test {

namespace {

constexpr std::uint8_t kFourTunerType = 0x4E;
constexpr std::uint8_t kSatelliteType = 0x52;

void TunerRecordBytes(ByteBuilder& b, std::uint32_t freq, std::uint32_t lnb, std::uint32_t rate, int first, int second)
{
    b.u32le(freq);
    b.u32le(lnb);
    b.u32le(rate);
    b.u8(std::uint8_t(first));
    b.u8(std::uint8_t(second));
    b.fill(0x5A, 2);
}

}  // namespace

// The block comes to 170 bytes and its fields are told apart by position alone, so adding or
// dropping one shifts everything behind it. Frequency units differ by channel: 47400 counts 10 kHz
// steps, 474000 counts kHz, and both mean 474 MHz.
Bytes FourTunerTransmuxBlock()
{
    ByteBuilder b;
    for (int type : {2, 3, 5, 1})
        b.u8(std::uint8_t(type));
    b.fill(0x5A, 4);
    TunerRecordBytes(b, 47400, 0, 6875, 2, 0);
    TunerRecordBytes(b, 12000, 10600, 27500, 1, 1);
    TunerRecordBytes(b, 474000, 0, 0, 2, 1);
    b.fill(0xA5, 16);
    for (int c = 1; c <= 4; ++c) {
        b.u8(std::uint8_t(60 + c));
        b.u8(std::uint8_t(30 + c));
        b.fill(0x5A, 2);
    }
    b.u32le(55400);
    b.u32le(6875);
    b.u32le(0);  // 8MHz
    b.u16le(35);
    b.u8(2);
    b.u8(1);
    b.u8(0x05);
    b.fill(0x5A, 3);
    for (int v : {1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1})
        b.u8(std::uint8_t(v));
    b.fill(0x5A, 50);
    return b.take();
}

UnitProfile FourTunerTransmuxUnit()
{
    UnitProfile p = HeadEndUnit::Newer(kFourTunerType);
    p.blocks.push_back({{0x47, kFourTunerType, 0x03}, {0x47, kFourTunerType, 0x04}, FourTunerTransmuxBlock()});
    // Its bitrate reply differs from the family's: asked before it.
    p.responders.push_back([](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (request != Bytes{0x47, kFourTunerType, 0x10})
            return std::nullopt;
        ByteBuilder b;
        b.bytes(request.data(), request.size());
        b.u8(3);
        b.u32le(38000);
        return std::vector<FakeDevice::Reply>{{.bytes = b.take()}};
    });
    AddTransmuxResponder(p, kFourTunerType, {2, 1, 1, 0});
    return p;
}

Bytes SatelliteTransmuxBlock(bool qamInput)
{
    ByteBuilder b;
    // Both arms write 12 bytes, which keeps the output fields at byte 12 in either variant.
    if (qamInput) {
        b.u32le(4);
        b.u32le(47400);
        b.u32le(6875);
    } else {
        b.u32le(12000);
        b.u32le(10600);
        b.u32le(27500);
    }
    b.u32le(47400);
    b.u32le(6875);
    // The tenth value lands in byte 29 and is the one that depends on the variant here.
    for (int v : {1, 0, 35, 2, 0, 0, 1, 1, 0x04, qamInput ? 2 : 0x5A, 0x5A, 0x5A})
        b.u8(std::uint8_t(v));
    return b.take();
}

UnitProfile SatelliteTransmuxUnit(bool qamInput)
{
    UnitProfile p = HeadEndUnit::Newer(kSatelliteType);
    p.kind = 16;
    p.identityVersion = qamInput ? 0x66 : 0x0100;
    p.blocks.push_back({{0x47, kSatelliteType, 0x03}, {0x47, kSatelliteType, 0x04}, SatelliteTransmuxBlock(qamInput)});
    AddTransmuxResponder(p, kSatelliteType, {1, 1, 2, 1});
    return p;
}

}  // namespace vek::test
