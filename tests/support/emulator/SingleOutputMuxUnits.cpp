/*
 * Emulates a multiplexer with eight input channels, answering from a SingleOutputMuxState that the
 * test shares. The responder locks the state, checks the channel and dispatches on the command
 * byte: lists are built afresh by ListReply, remote settings go to SingleOutputMuxSettings, and
 * writes change the route table, programs or PID lists directly. Later lists therefore show
 * earlier writes. Flags in the state can silence some replies, so that a test can see how its
 * client copes with no answer.
 */
#include "support/emulator/SingleOutputMuxUnits.h"

#include <algorithm>
#include <cstring>

namespace vek::test {

namespace {

void PushBe16(Bytes& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

std::vector<FakeDevice::Reply> SingleOutputMuxAnswer(Bytes bytes)
{
    return {FakeDevice::Reply{std::move(bytes), {}, {}}};
}

}  // namespace

// Builds the 36-byte list entry: PMT and PCR, eight stream words from offset 4, and the name from
// 20. A name is cut at 15 characters and one of that length has no terminator, because byte 35
// belongs to the routed flag.
Bytes SingleOutputMuxState::Entry(std::uint16_t pmt, std::uint16_t pcr,
                                  std::vector<std::pair<std::uint8_t, std::uint16_t>> streams, const char* name)
{
    Bytes e(36, 0);
    e[0] = static_cast<std::uint8_t>(pmt);
    e[1] = static_cast<std::uint8_t>(pmt >> 8);
    e[2] = static_cast<std::uint8_t>(pcr);
    e[3] = static_cast<std::uint8_t>(pcr >> 8);
    for (std::size_t j = 0; j < streams.size() && j < 8; ++j) {
        // The type takes the top three bits and the PID the low 13: type 2 with PID 0x101 gives
        // 0x4101, stored as 01 41. Type codes above 7 do not fit.
        const unsigned word = unsigned(streams[j].first) << 13 | (streams[j].second & 0x1FFF);
        e[4 + 2 * j] = static_cast<std::uint8_t>(word);
        e[5 + 2 * j] = static_cast<std::uint8_t>(word >> 8);
    }
    std::memcpy(e.data() + 20, name, std::min<std::size_t>(std::strlen(name), 15));
    return e;
}

std::shared_ptr<SingleOutputMuxState> SingleOutputMuxState::Plausible()
{
    auto s = std::make_shared<SingleOutputMuxState>();
    s->channels[0] = {{Entry(0x100, 0x101, {{2, 0x101}, {4, 0x102}}, "CCTV-1"), 0x0001, {1, 1}, {0x0501, 0x0502}},
                      {Entry(0x200, 0x201, {{2, 0x201}, {4, 0x202}}, "CCTV-2"), 0x0002, {0, 0}, {0, 0}}};
    for (int i = 0; i < 6; ++i) {
        const std::string name = "P2-" + std::to_string(i + 1);
        const auto base = static_cast<std::uint16_t>(0x300 + 0x10 * i);
        // The CA lists stay empty, so a program write cannot fill them: it only replaces elements
        // that exist.
        s->channels[1].push_back({Entry(base, static_cast<std::uint16_t>(base + 1), {{2, static_cast<std::uint16_t>(base + 1)}}, name.c_str()),
                                  static_cast<std::uint16_t>(0x20 + i), {}, {}});
    }
    s->caSystems = {{0x0B00, 0x0100}, {0x0604, 0x0101}};
    // The table has 32 slots per channel, so slot 0 is the first program of channel 1 and slot 37
    // the sixth of channel 2.
    s->route[0] = 1;
    return s;
}

// The channel must be 1 to 8 and is not checked here. The responder calls this with the mutex
// held, and it must not lock again because std::mutex is not recursive.
Bytes SingleOutputMuxState::ListReply(std::uint8_t command, int channel) const
{
    const auto& programs = channels[std::size_t(channel - 1)];
    Bytes out{0x47, command, static_cast<std::uint8_t>(channel)};
    out.push_back(static_cast<std::uint8_t>(programs.size()));
    for (std::size_t i = 0; i < programs.size(); ++i) {
        Bytes e = programs[i].entry;
        // The flag is set on a copy and comes from the route table, whatever the stored entry
        // holds in byte 35. Programs past the 32nd are sent as not routed.
        e[35] = i < 32 ? route[std::size_t(channel - 1) * 32 + i] : 0;
        out.insert(out.end(), e.begin(), e.end());
    }
    // After the entries come two marked sections, each with a length byte: 0xAB with the program
    // numbers and 0xCA with the CA data, which is empty except on channel 1. Six programs give a
    // number length of 12.
    out.push_back(0xAB);
    out.push_back(static_cast<std::uint8_t>(2 * programs.size()));
    for (const auto& p : programs)
        PushBe16(out, p.number);
    out.push_back(0xCA);
    if (channel != 1) {
        out.push_back(0);
        return out;
    }
    // Each CA system takes four bytes for its id and EMM PID plus three per program; two systems
    // with two programs give 2 * (3 * 2 + 4) = 20.
    out.push_back(static_cast<std::uint8_t>(caSystems.size() * (3 * programs.size() + 4)));
    for (std::size_t c = 0; c < caSystems.size(); ++c) {
        PushBe16(out, caSystems[c].first);
        PushBe16(out, caSystems[c].second);
        for (const auto& p : programs) {
            out.push_back(c < p.scrambled.size() ? p.scrambled[c] : 0);
            PushBe16(out, c < p.ecmPids.size() ? p.ecmPids[c] : 0);
        }
    }
    return out;
}

// The remote settings; the sets of rate and id are not answered.
static std::vector<FakeDevice::Reply> SingleOutputMuxSettings(SingleOutputMuxState& state, const Bytes& r)
{
    if (r[1] == 0x01) {
        const std::uint32_t k = state.outputKbps;
        Bytes reply{0x47, 0x01, std::uint8_t(k >> 16), std::uint8_t(k >> 8), std::uint8_t(k),
                    std::uint8_t(state.streamId >> 8), std::uint8_t(state.streamId)};
        // The status reply is as long as the request, but at least 7 and at most 100 bytes, with
        // zeros after the seven real ones. The default rate of 54000 goes out as 00 D2 F0.
        reply.resize(std::min<std::size_t>(r.size() < 7 ? 7 : r.size(), 100), 0);
        return SingleOutputMuxAnswer(reply);
    }
    if (r[1] == 0x02 && r.size() == 5)
        state.outputKbps = std::uint32_t(r[2]) << 16 | std::uint32_t(r[3]) << 8 | r[4];
    else if (r[1] == 0x05 && r.size() == 4)
        state.streamId = static_cast<std::uint16_t>(r[2] << 8 | r[3]);
    else if (r[1] == 0x43 && r.size() == 4 && r[2] == 0x10 && r[3] == 0x00)
        return SingleOutputMuxAnswer({0x47, 0x43, 0x10, 0x00, state.sdt});
    else if (r[1] == 0x43 && r.size() == 5 && r[2] == 0x10 && r[3] == 0x01) {
        state.sdt = r[4];
        return SingleOutputMuxAnswer(r);
    } else if (r[1] == 0x43 && r.size() == 4 && r[2] == 0x11 && r[3] == 0x00) {
        Bytes reply{0x47, 0x43, 0x11, 0x00};
        reply.insert(reply.end(), state.auxBlock.begin(), state.auxBlock.end());
        return SingleOutputMuxAnswer(reply);
    } else if (r[1] == 0x43 && r.size() >= 4 && r[2] == 0x11 && r[3] == 0x01) {
        // Takes everything after the four header bytes, so the block's length follows the write
        // and may become zero.
        state.auxBlock.assign(r.begin() + 4, r.end());
    }
    return std::vector<FakeDevice::Reply>{};
}

UnitProfile SingleOutputMuxUnit(std::shared_ptr<SingleOutputMuxState> state)
{
    UnitProfile profile = HeadEndUnit::FirstGeneration(2);
    // The state pointer must not be null, since nothing here creates a default and the responder
    // dereferences it.
    profile.responders.push_back([state](const Bytes& r) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (r.size() < 2 || r[0] != 0x47)
            return std::nullopt;
        // Held for the whole request, so a list never shows half of a write. Tests reading the
        // state while the unit runs need the same lock.
        std::lock_guard lock(state->mutex);
        const int channel = r.size() >= 3 ? r[2] : 0;
        const bool validChannel = channel >= 1 && channel <= 8;
        switch (r[1]) {
        case 0x03:
            if (!validChannel)
                return std::nullopt;
            return SingleOutputMuxAnswer(state->ListReply(0x03, channel));
        case 0x08:
            if (!validChannel || r.size() < 4)
                return std::nullopt;
            // With 0x01 in byte 3 the request is only acknowledged; other values ask for the list.
            if (r[3] == 0x01)
                return SingleOutputMuxAnswer({0x47, 0x08, r[2], 0x01});
            if (state->silentChannel[std::size_t(channel - 1)])
                return std::vector<FakeDevice::Reply>{};
            return SingleOutputMuxAnswer(state->ListReply(0x08, channel));
        case 0x06:
            // The table is replaced as a whole, so only a request carrying all 256 slots, 258
            // bytes long, is accepted.
            if (r.size() != 2 + state->route.size())
                return std::nullopt;
            std::copy(r.begin() + 2, r.end(), state->route.begin());
            return SingleOutputMuxAnswer({0x47, 0x06});
        case 0x07: {
            if (!validChannel || r.size() < 44)
                return std::nullopt;
            // Recorded before it is applied, so the test also sees writes that match no program.
            // These are acknowledged like the others.
            state->programWrites.push_back(r);
            auto& programs = state->channels[std::size_t(channel - 1)];
            // Program numbers in the request start at 1; 0 is taken as the first program too.
            const std::size_t index = r[3] == 0 ? 0 : r[3] - 1u;
            if (index < programs.size()) {
                auto& p = programs[index];
                std::copy(r.begin() + 4, r.begin() + 40, p.entry.begin());
                p.number = static_cast<std::uint16_t>(r[42] << 8 | r[43]);
                // CA records of seven bytes start at offset 46, with the scrambled flag at byte 4
                // and the ECM PID at 5 and 6. Only complete records count: two need a request of
                // at least 60 bytes.
                for (std::size_t s = 0; channel == 1 && 46 + 7 * s + 7 <= r.size(); ++s) {
                    if (s < p.scrambled.size())
                        p.scrambled[s] = r[46 + 7 * s + 4];
                    if (s < p.ecmPids.size())
                        p.ecmPids[s] = static_cast<std::uint16_t>(r[46 + 7 * s + 5] << 8 | r[46 + 7 * s + 6]);
                }
            }
            return SingleOutputMuxAnswer({0x47, 0x07});
        }
        case 0x0A:
            return SingleOutputMuxAnswer({0x47, 0x0A});
        case 0x01:
        case 0x02:
        case 0x05:
        case 0x43:
            // When silenced, settings requests are dropped before they are applied, so writes
            // leave the state unchanged as well.
            return state->settingsSilent ? std::vector<FakeDevice::Reply>{} : SingleOutputMuxSettings(*state, r);
        case 0x12:
            // The list as sent: the count, its pairs, nothing of the padding.
            if (validChannel && r.size() >= 4) {
                // Uses the smaller of the claimed count and the complete pairs present: 12 bytes
                // claiming five pairs hold two. The stored count is then corrected to match, since
                // the read sends it back.
                const std::size_t n = std::min<std::size_t>(r[3], (r.size() - 4) / 4);
                state->pidPass[std::size_t(channel - 1)].assign(r.begin() + 3, r.begin() + 4 + std::ptrdiff_t(4 * n));
                state->pidPass[std::size_t(channel - 1)][0] = static_cast<std::uint8_t>(n);
            }
            return std::vector<FakeDevice::Reply>{};
        case 0x13: {
            if (!validChannel || state->pidPassSilent)
                return std::vector<FakeDevice::Reply>{};
            Bytes reply{0x47, 0x13, r[2]};
            const Bytes& list = state->pidPass[std::size_t(channel - 1)];
            // A channel never written has no stored count byte, so a zero count is sent in its
            // place.
            if (list.empty())
                reply.push_back(0);
            reply.insert(reply.end(), list.begin(), list.end());
            return SingleOutputMuxAnswer(reply);
        }
        default:
            return std::nullopt;
        }
    });
    return profile;
}

}  // namespace vek::test
