/*
 * Emulates a QPSK-to-QAM adapter around a state object that the test shares and may change. One
 * responder serves the parameter block, the program list and the selection flags, all under the
 * state's mutex. The program list is joined into one byte run and cut into datagrams. Writes are
 * logged and get an empty reply list, so a client learns their effect only by reading again.
 */
#include "support/emulator/QpskToQamUnits.h"
#include "support/emulator/EmulatedBytes.h"

#include <algorithm>
#include <cstring>

namespace vek::test {

namespace {

constexpr std::uint8_t kQ2qUnitFamily = 0x42;
constexpr std::size_t kQ2qRunChunk = 1000;
constexpr std::size_t kQ2qSelectionReply = 103;

std::vector<FakeDevice::Reply> Q2qRun(const QpskToQamState& s, std::uint8_t command)
{
    Bytes payload;
    for (const Bytes& e : s.programs)
        payload.insert(payload.end(), e.begin(), e.end());
    // Rounds up. Three entries are 138 bytes and fit one datagram; 22 are 1012 bytes and need two,
    // with the last entry split after 34 bytes, so a reader must join the payloads before cutting
    // entries.
    const std::size_t count = (payload.size() + kQ2qRunChunk - 1) / kQ2qRunChunk;
    std::vector<FakeDevice::Reply> out;
    // An empty list still sends one datagram, with a count of 0 and no payload.
    for (std::size_t k = 0; k < std::max<std::size_t>(count, 1); ++k) {
        // Byte 5 is the total of the run and the same in each datagram; nothing in the header
        // numbers them, so their order matters.
        Bytes d{0x47, kQ2qUnitFamily, command, 0, 0, static_cast<std::uint8_t>(count)};
        const std::size_t from = std::min(payload.size(), k * kQ2qRunChunk);
        const std::size_t to = std::min(payload.size(), from + kQ2qRunChunk);
        d.insert(d.end(), payload.begin() + std::ptrdiff_t(from), payload.begin() + std::ptrdiff_t(to));
        out.push_back({std::move(d), {}, {}});
    }
    return out;
}

}  // namespace

Bytes QpskToQamState::Entry(std::uint16_t number, std::uint16_t pcr, std::uint16_t pmt,
                            std::vector<std::pair<std::uint8_t, std::uint16_t>> streams, const char* name)
{
    Bytes e(46, 0);
    PutLe(e, 0, number, 2);
    PutLe(e, 2, pcr, 2);
    PutLe(e, 4, pmt, 2);
    // Types lie at 6 to 13 and PIDs at 14 to 29, room for eight streams; a ninth type would land
    // on the first PID. The second stream of "Alpha" puts 4 at byte 7 and 0x0202 at bytes 16 and
    // 17.
    for (std::size_t k = 0; k < streams.size() && k < 8; ++k) {
        e[6 + k] = streams[k].first;
        PutLe(e, 14 + 2 * k, streams[k].second, 2);
    }
    // At most 15 characters, so byte 45 stays zero and ends the name.
    std::memcpy(e.data() + 30, name, std::min<std::size_t>(std::strlen(name), 15));
    return e;
}

std::shared_ptr<QpskToQamState> QpskToQamState::Plausible()
{
    auto s = std::make_shared<QpskToQamState>();
    PutLe(s->block, 0, 47425, 4);
    PutLe(s->block, 4, 6952, 2);
    PutLe(s->block, 6, 1200, 2);
    PutLe(s->block, 8, 27500, 2);
    s->block[10] = 0x5A;  // the unit's own
    s->block[11] = 35;
    s->block[12] = 2;
    s->block[13] = 1;
    s->block[14] = 1;
    s->block[15] = 0xA5;  // the unit's own
    s->programs = {Entry(0x0101, 0x0201, 0x0100, {{2, 0x0201}, {4, 0x0202}}, "Alpha"),
                   Entry(0x0102, 0x0211, 0x0110, {{0, 0x0211}}, "Beta"),
                   Entry(0x0103, 0x0221, 0x0120, {{1, 0x0221}, {3, 0x0222}}, "Gamma")};
    // Flags follow the order of the programs, so indexes 0 and 2 select "Alpha" and "Gamma".
    s->flags[0] = 1;
    s->flags[2] = 1;
    return s;
}

UnitProfile QpskToQamUnit(std::shared_ptr<QpskToQamState> state)
{
    UnitProfile profile = HeadEndUnit::FirstGeneration(6);
    profile.responders.push_back([state](const Bytes& r) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (r.size() < 3 || r[0] != 0x47 || r[1] != kQ2qUnitFamily)
            return std::nullopt;
        std::lock_guard lock(state->mutex);
        const auto answer = [](Bytes bytes) { return std::vector<FakeDevice::Reply>{{std::move(bytes), {}, {}}}; };
        switch (r[2]) {
        case 0x01: {
            // Counted before the silence check, so unanswered reads count as well and a test can
            // see retries.
            ++state->parameterReads;
            if (state->silentParamReads > 0) {
                --state->silentParamReads;
                return std::vector<FakeDevice::Reply>{};
            }
            Bytes out{0x47, kQ2qUnitFamily, 0x01};
            out.insert(out.end(), state->block.begin(), state->block.end());
            return answer(out);
        }
        case 0x02:
            // Logged at any length; only a write of 19 bytes, header and full block, replaces the
            // block.
            state->blockWrites.push_back(r);
            if (r.size() == 3 + state->block.size())
                std::copy(r.begin() + 3, r.end(), state->block.begin());
            return std::vector<FakeDevice::Reply>{};
        // Both commands return the same programs and differ only in the command byte echoed.
        case 0x05:
        case 0x06: return Q2qRun(*state, r[2]);
        case 0x07: {
            Bytes out{0x47, kQ2qUnitFamily, 0x07};
            out.insert(out.end(), state->flags.begin(), state->flags.end());
            // The 32 flags are padded with 68 zeros to the reply's fixed 103 bytes.
            out.resize(kQ2qSelectionReply, 0);
            return answer(out);
        }
        case 0x08:
            state->flagWrites.push_back(r);
            // A partial write of flags is logged but leaves the selection as it was.
            if (r.size() == 3 + state->flags.size())
                std::copy(r.begin() + 3, r.end(), state->flags.begin());
            return std::vector<FakeDevice::Reply>{};
        default: return std::nullopt;
        }
    });
    return profile;
}

}  // namespace vek::test
