/*
 * Builds the profile of an emulated IPQAM modulator from its type code: the service address, the
 * card gateways, a fixed reply to the card layout query and, for 0x4D, the tuner block. Helpers
 * then add the output, input and remux responders to the same profile. The type code settles the
 * card count, which is worked out separately for the layout reply and for the gateway loop, so the
 * two must be changed together.
 */
#include "support/emulator/IpqamUnits.h"

#include "core/ByteCursor.h"
#include "support/emulator/IpqamFirstGenerationRemux.h"
#include "support/emulator/IpqamOutputsInputs.h"
#include "support/emulator/IpqamRemux.h"

#include <algorithm>
#include <memory>

namespace vek::test {
namespace {

constexpr int kCards = 3;

Bytes LayoutReply(std::uint8_t type)
{
    ByteBuilder b;
    b.u8(0x47);
    b.u8(type);
    b.u8(0x1B);
    // The first word is the card count; three words per card follow.
    const std::initializer_list<std::uint32_t> threeCards = {3, 2, 1, 1, 2, 1, 1, 2, 1, 1};
    const std::initializer_list<std::uint32_t> oneCard = {1, 2, 1, 1};
    for (std::uint32_t w : type == 0x4F ? oneCard : threeCards)
        b.u32be(w);
    // Zeros bring the words up to 256 bytes after the 3-byte head: three cards take 40 bytes and
    // 216 zeros, one card 16 and 240.
    b.fill(0, 256 - (b.size() - 3));
    return b.take();
}

}  // namespace

Bytes IpqamTunerBlock()
{
    ByteBuilder b;
    struct Record {
        std::uint32_t frequency, lnb, symbolRate;
        std::uint8_t s12, s13;
    };
    // Frequency units differ by kind: DVB-C counts in 10 kHz (47400 is 474 MHz), DVB-T in kHz, the
    // satellite rows in MHz. The row order must match the kind list written after the records.
    const Record records[6] = {
        {47400, 0, 6875, 2, 0},       // DVB-C 474 MHz, 64 QAM
        {11750, 10600, 27500, 1, 1},  // DVB-S
        {578000, 0, 0, 2, 1},         // DVB-T 578 MHz, 8M, 8K
        {12380, 10600, 29900, 0, 0},  // DVB-S2
        {0, 0, 0, 0, 0},              // ASI
        {48225, 0, 6900, 4, 0},       // DVB-C 482.25 MHz, 256 QAM
    };
    for (const Record& r : records) {
        b.u32le(r.frequency);
        b.u32le(r.lnb);
        b.u32le(r.symbolRate);
        b.u8(r.s12);
        b.u8(r.s13);
        b.fill(0, 2);
    }
    b.fill(0, 8);
    for (std::uint8_t kind : {2, 3, 5, 4, 0, 2})
        b.u8(kind);
    b.fill(0, 8);
    for (int ch = 0; ch < 6; ++ch) {
        b.u8(static_cast<std::uint8_t>(70 + ch * 4));
        b.u8(static_cast<std::uint8_t>(50 + ch * 6));
        b.fill(0, 2);
    }
    return b.take();
}

UnitProfile IpqamUnit(int typeCode, std::optional<Bytes> acTable)
{
    UnitProfile p = HeadEndUnit::Newer(typeCode);
    const auto t = static_cast<std::uint8_t>(typeCode);

    // Service address 192.168.1.200 / 255.255.255.0, low byte first.
    p.blocks.push_back({{0x47, t, 0x18}, {0x47, t, 0x19}, {200, 1, 168, 192, 0, 255, 255, 255}});
    const int cards = typeCode == 0x4F ? 1 : kCards;
    for (int card = 1; card <= cards; ++card) {
        const auto c = static_cast<std::uint8_t>(card);
        // Stored high byte first, unlike the service address; the last byte is the card number.
        p.blocks.push_back({{0x47, t, 0x20, c}, {0x47, t, 0x21, c}, {192, 168, 10, static_cast<std::uint8_t>(card)}});
    }
    if (typeCode == 0x4D)
        p.blocks.push_back({{0x47, t, 0x25}, {0x47, t, 0x26}, IpqamTunerBlock()});

    const Bytes layoutRequest = {0x47, t, 0x1B};
    const Bytes layout = LayoutReply(t);
    // The whole request must match: a longer one with the same head gets no answer from here.
    p.responders.push_back([layoutRequest, layout](const Bytes& request)
                               -> std::optional<std::vector<FakeDevice::Reply>> {
        if (request != layoutRequest)
            return std::nullopt;
        return std::vector<FakeDevice::Reply>{{layout, {}, {}}};
    });
    AddIpqamOutputsInputs(p, typeCode, cards);
    AddIpqamRemux(p, acTable ? std::move(*acTable) : EmulatedAcTableOfPieces());
    AddIpqamFirstGenerationRemux(p);
    return p;
}

}  // namespace vek::test
