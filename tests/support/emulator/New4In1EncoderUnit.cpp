/*
 * Emulates a 4-channel encoder of type 0x57 from a starting parameter block and two responders.
 * The first responder keeps the aspect ratios between requests and gives a fixed monitor reply;
 * the second is the shared multiplexing emulation, set to this unit's command codes. The block is
 * built from four channel records followed by the values common to the unit.
 */
#include "support/emulator/New4In1EncoderUnit.h"

#include "core/ByteCursor.h"
#include "support/emulator/MuxEncoderUnits.h"

#include <memory>
#include <string>

namespace vek::test {

namespace {

constexpr std::uint8_t kNew4In1UnitType = 0x57;

std::vector<FakeDevice::Reply> New4In1One(Bytes bytes) { return {{std::move(bytes), {}, {}}}; }

}  // namespace

Bytes New4In1ChannelRecord(int n)
{
    // A record is 100 bytes: 13 words, 5 single bytes, two 21-byte names and the gain. Four of
    // them and the 20 bytes behind them make the 420-byte block, so a changed field width shifts
    // everything after it.
    ByteBuilder b;
    b.u32le(static_cast<std::uint32_t>(3000 + 500 * n));  // system kbit/s
    for (int pid : {0x100 * n + 1, 0x100 * n + 2, 0x100 * n, 0x100 * n + 1})  // video, audio, PMT, PCR
        b.u32le(static_cast<std::uint32_t>(pid));
    b.u32le(192);    // audio kbit/s
    b.u32le(44100);  // sampling
    b.u32le(2);      // PAL
    b.u32le(1);      // broadcast
    b.u32le(1);      // HD1
    b.u32le(2);      // Layer2
    b.u32le(0);      // stereo
    b.u32le(n == 4 ? 0 : 1);  // multiplexed
    b.u8(n == 3 ? 1 : 0);     // CBR, channel 3 VBR
    for (int v : {128, 120, 110})
        b.u8(static_cast<std::uint8_t>(v));
    // Hue is sign and magnitude, so 0x85 is -5, while the audio gain below is two's complement,
    // where 0xFE is -2.
    b.u8(n == 1 ? 0x85 : 0x00);  // hue
    b.fixedText("Provider", 21);
    b.fixedText("Channel " + std::to_string(n), 21);
    b.u8(0xFE);  // audio gain -2
    return b.take();
}

Bytes New4In1Block()
{
    ByteBuilder b;
    for (int n = 1; n <= 4; ++n) {
        const Bytes record = New4In1ChannelRecord(n);
        b.bytes(record.data(), record.size());
    }
    for (int octet : {10, 1, 2, 3})  // network order
        b.u8(static_cast<std::uint8_t>(octet));
    b.u32le(38500);
    b.u32le(38500);
    b.u16le(0x1F);
    b.u16le(0x2A);
    b.u8(1);
    b.u8(0);
    b.u8(0x5A);
    b.u8(0xA5);
    return b.take();
}

UnitProfile New4In1EncoderUnit()
{
    UnitProfile p = HeadEndUnit::Newer(kNew4In1UnitType);
    p.blocks.push_back({{0x47, kNew4In1UnitType, 0x03}, {0x47, kNew4In1UnitType, 0x04}, New4In1Block()});
    // Shared with the responder, so that ratios written with 0x72 are what 0x71 reads back.
    auto aspects = std::make_shared<Bytes>(Bytes{0, 1, 0, 0});
    p.responders.push_back([aspects](const Bytes& r) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (r == Bytes{0x47, kNew4In1UnitType, 0x71}) {
            Bytes out = r;
            out.insert(out.end(), aspects->begin(), aspects->end());
            return New4In1One(out);
        }
        // Exactly 7 bytes: three of header and one ratio per channel, which keeps the stored list
        // at four.
        if (r.size() == 7 && r[0] == 0x47 && r[1] == kNew4In1UnitType && r[2] == 0x72) {
            aspects->assign(r.begin() + 3, r.end());
            return New4In1One(Bytes(r.begin(), r.begin() + 3));
        }
        // The rate is big-endian: 0x125C is 4700 packets per second, and 4700 x 188 x 8 gives 7068
        // kbit/s.
        if (r == Bytes{0x47, kNew4In1UnitType, 0x10})
            return New4In1One({0x47, kNew4In1UnitType, 0x10, 3, 0x12, 0x5C});
        return std::nullopt;
    });
    // All five codes are given because the defaults, 0x51 to 0x58, belong to another unit.
    p.responders.push_back(MuxEncoderUnits::Multiplexing(
        kNew4In1UnitType,
        {.readSwitch = 0x01, .writeSwitch = 0x02, .readInput = 0x06, .sendProgram = 0x07, .output = 0x08}));
    return p;
}

}  // namespace vek::test
