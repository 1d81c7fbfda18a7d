/*
 * Emulates a first-generation QPSK modulator whose whole memory is a state object shared with the
 * test. The responder answers from it, stores valid parameter writes and logs writes, restarts and
 * NITs for the test to examine. An empty reply list marks a request that was recognised but gets
 * no datagram, while nullopt means it was not recognised.
 */
#include "support/emulator/QpskModulatorUnit.h"
#include "support/emulator/EmulatedBytes.h"

#include <algorithm>

namespace vek::test {

namespace {

constexpr std::uint8_t kQpskUnitFamily = 0x49;

}  // namespace

std::shared_ptr<QpskModulatorState> QpskModulatorState::Plausible()
{
    auto s = std::make_shared<QpskModulatorState>();
    // The frequency counts steps of 10 kHz, so 123456 is 1234.56 MHz. Block offsets lie 3 below
    // datagram offsets: block[8] is datagram byte 11.
    PutLe(s->block, 0, 123456);
    PutLe(s->block, 4, 27500);
    s->block[8] = 0x5A;
    s->block[9] = 1;
    s->block[10] = 2;
    s->block[11] = 0xA5;
    s->block[12] = 50;
    s->block[13] = 2;
    s->rateValue = 65536;
    return s;
}

UnitProfile QpskModulatorUnit(std::shared_ptr<QpskModulatorState> state)
{
    UnitProfile profile = HeadEndUnit::FirstGeneration(4);
    profile.responders.push_back([state](const Bytes& r) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (r.size() < 2 || r[0] != 0x47)
            return std::nullopt;
        // Held while the answer is built, so a test taking the same mutex never sees a half-copied
        // block.
        std::lock_guard lock(state->mutex);
        const auto answer = [](Bytes bytes) { return std::vector<FakeDevice::Reply>{{std::move(bytes), {}, {}}}; };
        if (r == Bytes{0x47, kQpskUnitFamily, 0x03}) {
            Bytes out{0x47, kQpskUnitFamily, 0x03};
            out.insert(out.end(), state->block.begin(), state->block.end());
            // 17 sends the header and all 14 block bytes, 15 cuts the last two; the minimum keeps
            // a larger value from padding the reply.
            out.resize(std::min(out.size(), state->replyBytes));
            return answer(out);
        }
        // Each write is logged, whatever its length, but only one of 17 bytes changes the block.
        if (r.size() >= 3 && r[1] == kQpskUnitFamily && r[2] == 0x04) {
            state->writes.push_back(r);
            if (r.size() == 3 + state->block.size())
                std::copy(r.begin() + 3, r.end(), state->block.begin());
            return std::vector<FakeDevice::Reply>{};
        }
        if (r == Bytes{0x47, 0x96}) {
            // Sent as three bytes, highest first: 65536 goes out as 01 00 00.
            const std::uint32_t v = state->rateValue;
            return answer({0x47, 0x96, std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
        }
        if (r == Bytes{0x47, 0x0B}) {
            ++state->restarts;
            return std::vector<FakeDevice::Reply>{};
        }
        if (r[1] == 0x04) {
            state->nits.push_back(r);
            return answer({0x47, 0x04});
        }
        return std::nullopt;
    });
    return profile;
}

}  // namespace vek::test
