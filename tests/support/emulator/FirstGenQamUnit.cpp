/*
 * Emulates a QAM modulator by matching the leading bytes of a request and answering from one
 * shared state under its mutex. Writes to the parameter block, the filter, the NIT tree and the
 * program order change what the state holds, and the requests for block, filter and NIT are also
 * logged for a test to inspect. The NIT tree travels in parts, so its reads and writes depend on
 * the requests before them.
 */
#include "support/emulator/FirstGenQamUnit.h"
#include "support/emulator/EmulatedBytes.h"

#include "core/NitSection.h"

#include <algorithm>

namespace vek::test {

namespace {

constexpr std::uint8_t kFirstGenQamFamily = 0x44;

}  // namespace

std::shared_ptr<FirstGenQamState> FirstGenQamState::Plausible()
{
    auto s = std::make_shared<FirstGenQamState>();
    PutLe(s->block, 0, 47415);
    PutLe(s->block, 4, 6875);
    s->block[8] = 1;
    s->block[9] = 1;
    s->block[10] = 0;
    s->block[11] = 2;
    s->block[12] = 15;
    s->block[13] = 2;
    s->block[14] = 1;
    s->block[15] = 0x5A;
    s->block[16] = 1;
    s->block[17] = 0;
    s->block[18] = 1;
    s->inputPids = {0, 16, 256, 8191};
    // A section with nothing but a network id is enough here. The serialised result is
    // dereferenced unchecked, so the NIT must stay one that SerialiseNitSection accepts. The
    // tree's packets come from the same section, so both ways of reading the NIT agree at the
    // start.
    NitSection nit;
    nit.networkId = 1;
    s->nitSections = {*SerialiseNitSection(nit)};
    s->nitTreePackets = NitSectionsToTsPackets(s->nitSections);
    Bytes order{TProgramOrderTable::kGet, 3};
    // Six bytes per program after the command and the count: p = 2 adds 02 02 12 00 12 00, and
    // three programs make 20 bytes.
    for (std::uint8_t p = 0; p < 3; ++p)
        order.insert(order.end(), {p, p, std::uint8_t(0x10 + p), 0x00, std::uint8_t(0x10 + p), 0x00});
    s->order.Load(order);
    return s;
}

UnitProfile FirstGenQamUnit(std::shared_ptr<FirstGenQamState> state)
{
    UnitProfile profile = HeadEndUnit::FirstGeneration(3);
    profile.responders.push_back([state](const Bytes& r) -> std::optional<std::vector<FakeDevice::Reply>> {
        const auto answer = [](Bytes bytes) { return std::vector<FakeDevice::Reply>{{std::move(bytes), {}, {}}}; };
        std::lock_guard lock(state->mutex);
        if (r == Bytes{0x47, 0x96}) {
            // Low byte first: the default 1000 (0x03E8) goes out as E8 03.
            return answer({0x47, 0x96, std::uint8_t(state->statusValue & 0xFF), std::uint8_t(state->statusValue >> 8)});
        }
        if (r.size() >= 2 && r[0] == 0x47 && r[1] == 0x04) {
            state->nitWrites.push_back(r);
            return answer({0x47, 0x04});
        }
        // Comes after the two requests above because their second byte is not the family, and it
        // guarantees that r[2] exists for the switch.
        if (r.size() < 3 || r[0] != 0x47 || r[1] != kFirstGenQamFamily)
            return std::nullopt;
        switch (r[2]) {
        case 0x01: return answer(Bytes(100, 0x00));
        case 0x03: {
            Bytes out{0x47, kFirstGenQamFamily, 0x03};
            out.insert(out.end(), state->block.begin(), state->block.end());
            return answer(out);
        }
        case 0x04:
            // Logged before the length check, so a test also sees a block of the wrong size. Such
            // a block gets no reply and changes nothing; a good one has 3 + 19 = 22 bytes.
            state->blockWrites.push_back(r);
            if (r.size() != 3 + state->block.size())
                return std::vector<FakeDevice::Reply>{};
            std::copy(r.begin() + 3, r.end(), state->block.begin());
            return answer({0x47, kFirstGenQamFamily, 0x04});
        case 0x05: {
            Bytes out(3 + 8192, 0);
            out[0] = 0x47;
            out[1] = kFirstGenQamFamily;
            out[2] = 0x05;
            for (const std::uint16_t pid : state->inputPids)
                out[3 + (pid & 0x1FFF)] = 1;
            return answer(out);
        }
        case 0x06:
            state->filterWrites.push_back(r);
            if (r.size() != 3 + state->filterFlags.size())
                return answer({0x00, 0x00});
            std::copy(r.begin() + 3, r.end(), state->filterFlags.begin());
            return answer({0x47, 0x44});  // "GD"
        case 0x07:
            if (r.size() == 4 && r[3] < state->nitSections.size())
                return answer(state->nitSections[r[3]]);
            return answer(r);  // shorter than a section: there is no more
        case 0x08:
            // 47 44 08 00 part count + packets; the last part replaces the table.
            if (r.size() < 6)
                return std::vector<FakeDevice::Reply>{};
            // Written parts count from 0, unlike the read parts below, which count from 1. Part 0
            // drops what an unfinished write left, later parts are appended in order of arrival,
            // and of three parts number 2 completes the table.
            if (r[4] == 0)
                state->nitTreeIncoming.clear();
            state->nitTreeIncoming.insert(state->nitTreeIncoming.end(), r.begin() + 6, r.end());
            if (r[4] + 1 == r[5])
                state->nitTreePackets = state->nitTreeIncoming;
            return std::vector<FakeDevice::Reply>{};
        case 0x09: {
            constexpr std::size_t kPart = 1000;
            // Rounds up, so 2500 packet bytes make 3 parts, and an empty table still makes one
            // part with no packet bytes.
            const std::size_t parts = std::max<std::size_t>(1, (state->nitTreePackets.size() + kPart - 1) / kPart);
            // The part is not taken from the request: each read gets the one after the last, and
            // the counter restarts after the final part. The remainder keeps it in range if a
            // write has shortened the table in the middle of a read.
            const std::size_t part = state->nitTreeNextPart++ % parts;
            Bytes out{0x47, kFirstGenQamFamily, 0x09, 0x00, std::uint8_t(part + 1), std::uint8_t(parts)};
            const std::size_t at = std::min(state->nitTreePackets.size(), part * kPart);
            const std::size_t end = std::min(state->nitTreePackets.size(), at + kPart);
            out.insert(out.end(), state->nitTreePackets.begin() + long(at), state->nitTreePackets.begin() + long(end));
            if (part + 1 == parts)
                state->nitTreeNextPart = 0;
            return answer(out);
        }
        case 0x0A: {
            if (r.size() >= 4 && r[3] == TProgramOrderTable::kSet) {
                // The table is loaded from byte 3 on, because its own form begins with the set or
                // get byte.
                state->order.Load(ReplyBytes(r.data() + 3, r.size() - 3));
                state->order.SetSubCommand(TProgramOrderTable::kGet);  // the table kept, not the command
                return std::vector<FakeDevice::Reply>{};
            }
            Bytes out{0x47, kFirstGenQamFamily, 0x0A};
            const auto packed = state->order.Packed();
            out.insert(out.end(), packed.begin(), packed.end());
            return answer(out);
        }
        default: return std::nullopt;
        }
    });
    return profile;
}

}  // namespace vek::test
