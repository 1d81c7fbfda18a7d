#include "support/emulator/StandAloneScramblerUnit.h"

#include "support/emulator/StandAloneScramblerAc.h"

#include <array>
#include <memory>

namespace vek::test {

namespace {

void PutStandAloneLe(Bytes& b, std::size_t at, std::uint32_t v, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct StandAloneScramblerState {
    Bytes block;
    std::array<std::uint8_t, 4> versions{2, 3, 2, 3};
};

}  // namespace

Bytes StandAloneScramblerBlock()
{
    Bytes b(520, 0);
    const std::size_t at[] = {0, 120, 280, 400};
    for (std::uint32_t n = 1; n <= 4; ++n) {
        const std::size_t c = at[n - 1];
        for (std::size_t i = 0; i < 4; ++i)
            b[c + i] = std::array<std::uint8_t, 4>{192, 168, 2, static_cast<std::uint8_t>(n)}[i];
        PutStandAloneLe(b, c + 4, 0x4A000000 + n, 4);
        PutStandAloneLe(b, c + 8, 8000 + n, 2);
        PutStandAloneLe(b, c + 10, n, 2);
        PutStandAloneLe(b, c + 12, 0x100 + n, 2);
        PutStandAloneLe(b, c + 14, n == 1 ? 7001 : 6000 + n, 2);
        PutStandAloneLe(b, c + 16, 0xC0DE0000 + n, 4);  // the unit's own
        b[c + 20] = n == 1 ? 1 : 0;
        b[c + 21] = n == 1 || n == 3 ? 1 : 0;
        for (std::size_t p = 0; p < 32; ++p) {
            PutStandAloneLe(b, c + 22 + 2 * p, 0x200 + static_cast<std::uint32_t>(p), 2);
            b[c + 86 + p] = 255;
        }
        b[c + 118] = 0xAB;  // the unit's own
        b[c + 119] = static_cast<std::uint8_t>(n);
    }
    b[240] = 0x07;  // program 1: three streams scrambled
    b[241] = 0x06;
    PutStandAloneLe(b, 272, 38500, 4);
    PutStandAloneLe(b, 276, 10, 4);
    return b;
}

UnitProfile StandAloneScramblerUnit(bool twoChannels)
{
    UnitProfile p = HeadEndUnit::FirstGeneration(8);
    auto state = std::make_shared<StandAloneScramblerState>();
    state->block = StandAloneScramblerBlock();
    if (twoChannels)
        state->block.resize(280);
    p.responders.push_back([state](const Bytes& r) -> std::optional<std::vector<FakeDevice::Reply>> {
        const auto one = [](Bytes bytes) { return std::vector<FakeDevice::Reply>{{std::move(bytes), {}, {}}}; };
        // The file save asks with the bare 3-byte command.
        if (r == Bytes{0x47, 0x40, 0x03, 0x00} || r == Bytes{0x47, 0x40, 0x03}) {
            Bytes out{0x47, 0x40, 0x03};
            out.insert(out.end(), state->block.begin(), state->block.end());
            return one(out);
        }
        if (r.size() == 3 + state->block.size() && r[0] == 0x47 && r[1] == 0x40 && r[2] == 0x04) {
            state->block.assign(r.begin() + 3, r.end());
            return one(Bytes(r.begin(), r.begin() + 3));
        }
        if (r == Bytes{0x47, 0x40, 0x07})
            return one({0x47, 0x40, 0x07, 0x03, 0xE8, 0x08});  // 1000 counts; channel 1's ECMG not connected
        if (r == Bytes{0x47, 0x40, 0x0B, 0x00}) {
            Bytes out(r);
            out.insert(out.end(), state->versions.begin(), state->versions.end());
            return one(out);
        }
        if (r.size() == 8 && r[0] == 0x47 && r[1] == 0x40 && r[2] == 0x0B && r[3] == 0x01) {
            std::copy(r.begin() + 4, r.end(), state->versions.begin());
            return one(Bytes(r.begin(), r.begin() + 4));
        }
        return std::nullopt;
    });
    p.responders.push_back(StandAloneScramblerAcResponder());
    return p;
}

}  // namespace vek::test
