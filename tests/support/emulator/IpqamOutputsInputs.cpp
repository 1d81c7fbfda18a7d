/*
 * Gives an emulated unit its port blocks and input records and makes its status replies move.
 * AddIpqamOutputsInputs lays down one block for each port group and input row of every card, then
 * adds a responder for the status commands. The status numbers are worked out from card, row and a
 * shared tick, not from the blocks, so writing a block does not change them.
 */
#include "support/emulator/IpqamOutputsInputs.h"

#include "core/ByteCursor.h"

#include <memory>

namespace vek::test {
namespace {

struct InputShape {
    int rows;        // 0: the input-list unit
    int recordSize;  // IpInputRecord
    int statusSize;  // IpInputStatus
};

InputShape InputsOf(int typeCode)
{
    switch (typeCode) {
    case 0x86: return {14, 16, 24};
    case 0x90: return {10, 20, 28};
    case 0x91:
    case 0x4A: return {12, 20, 28};
    case 0x4C:
    case 0x4D: return {8, 20, 28};
    default: return {0, 20, 28};
    }
}

bool IsG3(int typeCode) { return typeCode == 0x90 || typeCode == 0x4A || typeCode == 0x4F || typeCode == 0x4C; }

Bytes InputRecord(int typeCode, int card, int row)
{
    ByteBuilder b;
    b.u32be(static_cast<std::uint32_t>(1234 + row));
    b.u8(239);
    b.u8(1);
    b.u8(static_cast<std::uint8_t>(card));
    b.u8(static_cast<std::uint8_t>(row));
    b.u32be(1);  // multicast on
    b.u32be(0);  // anti-jitter enabled / pll
    if (InputsOf(typeCode).recordSize == 20)
        b.u32be(38000);
    return b.take();
}

Bytes InputStatus(int statusSize, int row, int tick)
{
    ByteBuilder b;
    const bool live = row % 4 != 0;  // every fourth input has no stream
    b.u32be(live);
    b.u32be(live);
    b.u32be(0);
    b.u32be(live ? 8000u + static_cast<std::uint32_t>(tick % 8) * 500u : 0u);
    // The total depends on row and tick and repeats every ten ticks. Row 1 at tick 3 gives 30000 +
    // 1000 + 750 = 31750, of which 31750 * 9 / 10 = 28575 are valid; multiplying before dividing
    // keeps the integer result from losing more than the last fraction.
    const std::uint32_t total = live ? 30000u + static_cast<std::uint32_t>(row * 1000 + (tick % 10) * 250) : 0u;
    b.u32be(total * 9 / 10);  // valid
    b.u32be(total);
    if (statusSize >= 28)
        b.u32be(live ? 1500u : 0u);
    return b.take();
}

Bytes QamStatus(int card, int tick)
{
    ByteBuilder b;
    for (int n = 0; n < 12; ++n) {
        // Twelve channels a card in steps of 8000, so card 2 starts at 474000 + 12 * 8000 =
        // 570000. This agrees with the start frequency in IpqamPortBlock, where a group covers
        // four channels, or 32000; change the two together.
        b.u32be(static_cast<std::uint32_t>(474000 + ((card - 1) * 12 + n) * 8000));
        b.u32be(n == 2 ? 1 : 0);  // channel 3 overflows
        b.u32be(static_cast<std::uint32_t>(36000 + n * 100 + (tick % 10) * 300));
        b.u32be(0);
    }
    return b.take();
}

std::vector<FakeDevice::Reply> EchoThen(const Bytes& request, std::size_t echo, const Bytes& payload)
{
    Bytes out(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(std::min(echo, request.size())));
    out.insert(out.end(), payload.begin(), payload.end());
    return {{out, {}, {}}};
}

}  // namespace

Bytes IpqamPortBlock(int typeCode, int card, int group)
{
    ByteBuilder b;
    b.u32be(4);                                                                      // 256QAM
    b.u32be(6875);                                                                   // 6.875 Msymbol/s
    b.u32be(static_cast<std::uint32_t>(474000 + ((card - 1) * 3 + group - 1) * 32000));  // start frequency
    b.u32be(8000);
    b.u32be(2);  // roll-off 0.15, annex A
    for (std::uint32_t on : {1, 1, 1, 0})
        b.u32be(on);
    // The two families count levels differently: here code 20 stands for 0 dB, in the other branch
    // code 0 does. The block is 56 bytes long, except on 0x86, which has no total and ends at 52.
    if (IsG3(typeCode)) {
        for (std::uint32_t code : {20, 21, 19, 25})  // 0, +0.1, -0.1, +0.5 dB
            b.u32be(code);
        b.u32be(12);  // 0 dB total
    } else {
        for (std::uint32_t code : {0, 1, 2, 4})  // 0, -0.5, -1, -2 dB
            b.u32be(code);
        if (typeCode != 0x86)
            b.u32be(2);
    }
    return b.take();
}

void AddIpqamOutputsInputs(UnitProfile& p, int typeCode, int cards)
{
    const auto t = static_cast<std::uint8_t>(typeCode);
    const InputShape inputs = InputsOf(typeCode);
    for (int card = 1; card <= cards; ++card) {
        const auto c = static_cast<std::uint8_t>(card);
        for (std::uint8_t g = 1; g <= 3; ++g)
            p.blocks.push_back({{0x47, t, 0x01, c, g}, {0x47, t, 0x02, c, g}, IpqamPortBlock(typeCode, card, g)});
        for (int row = 1; row <= inputs.rows; ++row) {
            const auto r = static_cast<std::uint8_t>(row);
            p.blocks.push_back({{0x47, t, 0x03, c, r}, {0x47, t, 0x04, c, r}, InputRecord(typeCode, card, row)});
        }
    }
    auto tick = std::make_shared<int>(0);
    p.responders.push_back([t, inputs, cards, tick](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (request.size() < 4 || request[0] != 0x47 || request[1] != t || request[3] < 1 || request[3] > cards)
            return std::nullopt;
        const int card = request[3];
        if (request[2] == 0x06 && request.size() == 4)
            return EchoThen(request, 4, QamStatus(card, ++*tick));
        if (request[2] == 0x05 && request.size() == 4 && inputs.rows > 0) {
            // One step for the whole reply, so all rows of a card show the same moment.
            ++*tick;
            Bytes payload;
            for (int row = 1; row <= inputs.rows; ++row) {
                const Bytes s = InputStatus(inputs.statusSize, row, *tick);
                payload.insert(payload.end(), s.begin(), s.end());
            }
            return EchoThen(request, 4, payload);
        }
        if (request[2] == 0x2D && request.size() == 5 && inputs.rows == 0) {
            const int first = request[4];
            // The list status comes in pages of 16 entries: first = 17 gives entries 17 to 32. The
            // tick moves on with the page that starts at 1, so the pages after it belong to the
            // same moment. Command 2D with an entry number is six bytes long and does not match
            // here.
            if (first == 1)
                ++*tick;
            Bytes payload;
            for (int entry = first; entry < first + 16; ++entry) {
                const Bytes s = InputStatus(inputs.statusSize, entry, *tick);
                payload.insert(payload.end(), s.begin(), s.end());
            }
            return EchoThen(request, 5, payload);
        }
        return std::nullopt;
    });
}

}  // namespace vek::test
