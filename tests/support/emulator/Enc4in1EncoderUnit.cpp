/*
 * Emulates an encoder whose whole state is one 413-byte block, read and written in one piece. The
 * plausible state fills the block by fixed offsets, and the responder then hands it out or
 * overwrites it under the state's mutex.
 */
#include "support/emulator/Enc4in1EncoderUnit.h"
#include "support/emulator/EmulatedBytes.h"

#include <cstring>

namespace vek::test {

namespace {

void PutEnc4in1Text(Bytes& block, std::size_t at, const char* text)
{
    // A text field is 21 bytes: the length, then 20 characters filled up with spaces. The text
    // must not exceed 20 characters, as the length byte is not capped.
    const std::size_t n = std::strlen(text);
    block[at] = static_cast<std::uint8_t>(n);
    for (std::size_t i = 0; i < 20; ++i)
        block[at + 1 + i] = i < n ? static_cast<std::uint8_t>(text[i]) : ' ';
}

}  // namespace

std::shared_ptr<Enc4in1EncoderState> Enc4in1EncoderState::Plausible()
{
    auto s = std::make_shared<Enc4in1EncoderState>();
    Bytes& b = s->block;
    b[0] = 0x01;
    for (std::uint32_t n = 1; n <= 4; ++n) {
        // Records of 96 bytes start at 1, 97, 193 and 289, behind the unit's own first byte.
        // Channel 2 gets PIDs 0x24 to 0x27.
        const std::size_t r = 1 + 96 * (n - 1);
        for (std::uint32_t pid = 0; pid < 4; ++pid)
            PutLe(b, r + 4 * pid, 0x20 + 4 * (n - 1) + pid, 4);
        PutLe(b, r + 16, 2, 4);      // PAL
        PutLe(b, r + 24, 1, 4);      // Video
        PutLe(b, r + 28, 48000, 4);
        PutLe(b, r + 32, 256, 4);
        PutLe(b, r + 36, 2, 4);      // Layer2
        PutLe(b, r + 44, 6000 + 100 * n, 4);
        b[r + 48] = 88;
        b[r + 49] = 145;
        b[r + 50] = 137;
        // The top bit is the sign and the rest the size, not two's complement.
        b[r + 51] = 0x81;  // hue -1
        b[r + 52] = 1;
        b[r + 53] = 1;
        PutEnc4in1Text(b, r + 54, "VEK");
        const std::string name = "CH" + std::to_string(n);
        PutEnc4in1Text(b, r + 75, name.c_str());
        PutLe(b, 393 + 2 * (n - 1), n, 2);
        b[405 + (n - 1)] = 3;  // IBBP
    }
    b[386] = 1;
    b[387] = 27;
    PutLe(b, 389, 0x0001, 2);
    PutLe(b, 391, 0x0010, 2);
    PutLe(b, 409, 500, 2);
    return s;
}

UnitProfile Enc4in1EncoderUnit(std::shared_ptr<Enc4in1EncoderState> state)
{
    UnitProfile profile = HeadEndUnit::FirstGeneration(9);
    profile.responders.push_back([state](const Bytes& r) -> std::optional<std::vector<FakeDevice::Reply>> {
        std::lock_guard lock(state->mutex);
        if (r == Bytes{0x01})
            return std::vector<FakeDevice::Reply>{{state->block, {}, {}}};
        if (r.size() == state->block.size() && r[0] == 0x02) {
            // The log keeps the leading 02, but the block keeps its own first byte. The empty list
            // means handled without a reply, unlike nullopt.
            state->confirms.push_back(r);
            std::copy(r.begin() + 1, r.end(), state->block.begin() + 1);
            return std::vector<FakeDevice::Reply>{};
        }
        return std::nullopt;
    });
    return profile;
}

}  // namespace vek::test
