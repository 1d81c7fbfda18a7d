/*
 * Emulates a single-channel encoder around one 113-byte block held in a mutex-guarded state. A
 * write stores the whole request, command byte included, and a read rearranges that block into the
 * reply layout, so a later read shows what was written.
 */
#include "support/emulator/FirstGenEncoderUnit.h"
#include "support/emulator/EmulatedBytes.h"

#include <algorithm>

namespace vek::test {

namespace {

constexpr std::size_t kEmulatedEncoderBlock = 113;

// Writes a length byte and a field of 20 characters padded with spaces, so text must not exceed 20
// bytes. "ACME" at 68 puts 4 there, the letters at 69-72 and spaces up to 88; the next field can
// start at 89.
void PutEmulatedEncoderText(Bytes& block, std::size_t at, const std::string& text)
{
    block[at] = std::uint8_t(text.size());
    std::fill_n(block.begin() + long(at + 1), 20, std::uint8_t(' '));
    std::copy(text.begin(), text.end(), block.begin() + long(at + 1));
}

}  // namespace

Bytes SingleChannelEncoderState::PlausibleBlock()
{
    Bytes b(kEmulatedEncoderBlock, 0);
    const std::pair<std::size_t, std::uint32_t> words[] = {
        {1, 0x100}, {5, 0x101}, {9, 0x102}, {13, 0x103}, {17, 2}, {21, 0}, {25, 3}, {29, 0x55AA},
        {33, 1},    {37, 48000}, {41, 256}, {45, 2},    {49, 2}, {53, 4500},
    };
    for (const auto& [at, value] : words)
        PutLe(b, at, value);
    b[57] = 1;
    b[58] = 0x44;
    const std::uint8_t picture[] = {90, 140, 130, 0x85, 135, 120, 130, 127};
    std::copy(std::begin(picture), std::end(picture), b.begin() + 59);
    b[67] = 1;
    PutEmulatedEncoderText(b, 68, "ACME");
    PutEmulatedEncoderText(b, 89, "News");
    b[110] = 1;
    b[111] = 1;
    b[112] = 0x3C;
    return b;
}

// Bytes 1-110 move down by one because the reply has no command byte, but 111 and 112 keep their
// places: the word at 5 is answered at 4, the 0x3C at 112 stays there.
Bytes SingleChannelEncoderState::ReplyOf(const Bytes& block)
{
    Bytes reply(kEmulatedEncoderBlock, 0);
    std::copy(block.begin() + 1, block.begin() + 111, reply.begin());
    reply[110] = 0x7E;  // a byte the page drops
    reply[111] = block[111];
    reply[112] = block[112];
    return reply;
}

UnitProfile SingleChannelEncoderUnit(std::shared_ptr<SingleChannelEncoderState> state)
{
    UnitProfile p = HeadEndUnit::FirstGeneration(1);
    p.responders.push_back([state](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        std::lock_guard lock(state->mutex);
        if (request == Bytes{0x05})
            return std::vector<FakeDevice::Reply>{{.bytes = SingleChannelEncoderState::ReplyOf(state->block)}};
        if (request.size() == kEmulatedEncoderBlock && request[0] == 0x06) {
            state->block = request;
            return std::vector<FakeDevice::Reply>{};
        }
        return std::nullopt;
    });
    return p;
}

}  // namespace vek::test
