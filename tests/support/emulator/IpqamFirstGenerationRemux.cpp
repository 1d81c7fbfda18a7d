/*
 * Answers the remux commands of unit types 0x90, 0x4C and 0x86 from state held in memory.
 * AddIpqamFirstGenerationRemux fills that state and adds one responder, which hands a request to
 * AnswerFirstGeneration; there the third byte picks the command. Input programs are generated on
 * request, while output lists, parameters, modes, slots and PID entries are kept, so a later read
 * shows an earlier write. Commands limited to some types yield nullopt on the others.
 */
#include "support/emulator/IpqamFirstGenerationRemux.h"

#include "core/ByteCursor.h"
#include "core/MuxProgramRecord.h"
#include "support/emulator/EmulatedPrograms.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace vek::test {
namespace {

using Key = std::pair<int, int>;  // card and channel, or card and output

constexpr int kFirstUnparsedD86Channel = 5;

struct FirstGenerationState {
    int type = 0;
    MuxRecordLayout layout = MuxRecordLayout::A;
    std::map<Key, std::vector<MuxProgramRecord>> outputs;
    std::map<Key, std::array<std::uint8_t, 16>> params;
    std::map<Key, std::uint8_t> muxMode;
    std::map<Key, std::uint8_t> pidMapping;
    std::map<Key, std::array<std::uint8_t, 3>> slots;
    std::set<Key> parsed;
    std::map<std::tuple<int, int, int>, std::vector<std::pair<int, int>>> transparent;

    // Commands 16 and 17 both ask here, so a program can be read just where the count admits it.
    // On 0x86 channel 5 gives 0 until {card, 5} is in parsed, while channel 4 gives the full count
    // at once; channel 15 gives 0 on all three types.
    int ProgramCount(int card, int ch) const
    {
        if (type == 0x86 && ch >= kFirstUnparsedD86Channel && !parsed.contains({card, ch}))
            return 0;
        return ch >= 1 && ch <= 14 ? kEmulatedProgramsPerChannel : 0;
    }
};

std::optional<Bytes> AnswerFirstGeneration(FirstGenerationState& s, const Bytes& q)
{
    if (q.size() < 3 || q[0] != 0x47)
        return std::nullopt;
    // Bytes past the end read as 0, so a short request does not run off the buffer. A missing
    // program number becomes index -1, which the range checks of 17 and 14 turn away.
    auto at = [&q](std::size_t i) { return i < q.size() ? static_cast<int>(q[i]) : 0; };
    // This has to come before the type check, because the second byte here is 04 and not the
    // unit's type.
    if (q[1] == 0x04 && q.size() >= 4)  // NIT upload
        return Bytes{0x47, 0x04, q[2], q[3]};
    if (q[1] != s.type)
        return std::nullopt;
    const int card = at(3);
    const int out = at(4);
    const bool d86 = s.type == 0x86;
    switch (q[2]) {
    case 0x16:  // input program count: 47 t 16 card ch
        return Echo(q, 5, {static_cast<std::uint8_t>(s.ProgramCount(card, at(4)))});
    case 0x17: {
        const int ch = at(4);
        const int idx = at(5) - 1;
        if (idx < 0 || idx >= s.ProgramCount(card, ch))
            return std::nullopt;
        return Echo(q, 6, RecordBytes(EmulatedInputProgram(card, ch, idx, "IN"), s.layout));
    }
    case 0x99: {
        if (d86)
            return std::nullopt;
        const MuxProgramRecord r = EmulatedInputProgram(card, at(4), at(5) - 1, "IN");
        ByteBuilder b;
        b.u32be(4);
        for (std::uint32_t pid : {r.pmtPid, r.pcrPid, r.streams[0].pid, r.streams[1].pid})
            b.u32be(pid);
        return Echo(q, 6, b.take());
    }
    case 0x15:
        s.parsed.insert({card, at(4)});
        return Echo(q, 5, {0});
    case 0x13:
        return Echo(q, 5, {static_cast<std::uint8_t>(s.outputs[{card, out}].size())});
    case 0x14: {
        const auto& list = s.outputs[{card, out}];
        const int idx = at(5) - 1;
        if (idx < 0 || idx >= static_cast<int>(list.size()))
            return std::nullopt;
        return Echo(q, 6, RecordBytes(list[static_cast<std::size_t>(idx)], s.layout));
    }
    case 0x0C: {  // select: 47 t 0C card out ch|slot idx+1
        int ch = at(5);
        if (d86) {
            // On 0x86 byte 5 is a slot, not a channel, and must be 1 to 3 before it may index the
            // array. A slot bound above 14 has no input: with the starting slots {1, 15, 15} of
            // output 1, slot 1 selects from channel 1 and slot 2 is refused with status 1.
            const auto& bound = s.slots[{card, out}];
            if (ch < 1 || ch > 3 || bound[static_cast<std::size_t>(ch - 1)] > 14)
                return Echo(q, 7, {1});
            ch = bound[static_cast<std::size_t>(ch - 1)];
        }
        MuxProgramRecord r = EmulatedInputProgram(card, ch, at(6) - 1, "IN");
        // The source is the channel counted from 0, so channel 3 is stored as 2. Command 1A
        // compares with the same ch - 1, so the two must change together. Nothing looks for
        // duplicates: selecting a program twice lists it twice.
        r.source = static_cast<std::uint32_t>(ch - 1);
        s.outputs[{card, out}].push_back(r);
        return Echo(q, 7, {0});
    }
    case 0x0D:
        return RemoveOutputProgram(s.outputs[{card, out}], q);
    case 0x0E:
        return ReplaceOutputProgram(s.outputs[{card, out}], q, s.layout);
    case 0x07:
        if (s.type == 0x4C)
            return std::nullopt;
        return Echo(q, 5, {s.muxMode[{card, out}]});
    case 0x08:
        s.muxMode[{card, out}] = static_cast<std::uint8_t>(at(5));
        return Echo(q, 6, {0});
    case 0x0B: {
        const auto& block = s.params[{card, out}];
        return Echo(q, 5, Bytes(block.begin(), block.end()));
    }
    case 0x0F:
        if (q.size() >= 5 + 16)
            std::copy_n(q.begin() + 5, 16, s.params[{card, out}].begin());
        return Echo(q, 5);
    case 0x23:
        if (s.type != 0x90)
            return std::nullopt;
        return Echo(q, 5, {s.pidMapping[{card, out}]});
    case 0x24:
        if (s.type != 0x90)
            return std::nullopt;
        s.pidMapping[{card, out}] = static_cast<std::uint8_t>(at(5));
        return Echo(q, 6, {0});
    case 0x09: {
        if (!d86)
            return std::nullopt;
        const auto& bound = s.slots[{card, out}];
        return Echo(q, 5, Bytes(bound.begin(), bound.end()));
    }
    case 0x0A:
        if (!d86)
            return std::nullopt;
        // The three slots are replaced together, so a request must repeat those it means to keep.
        s.slots[{card, out}] = {static_cast<std::uint8_t>(at(5)), static_cast<std::uint8_t>(at(6)),
                                static_cast<std::uint8_t>(at(7))};
        return Echo(q, 8, {0});
    case 0x1A: {  // 47 86 1A card out slot idx+1
        if (!d86)
            return std::nullopt;
        const int slot = at(5);
        if (slot < 1 || slot > 3)
            return Echo(q, 7, {0});
        const int ch = s.slots[{card, out}][static_cast<std::size_t>(slot - 1)];
        const MuxProgramRecord r = EmulatedInputProgram(card, ch, at(6) - 1, "IN");
        const auto& list = s.outputs[{card, out}];
        // Program number and source must both match, so the same number taken from another channel
        // does not count. The slot is resolved when asked: rebinding it can change the answer
        // while the output list stays the same.
        const bool in = std::any_of(list.begin(), list.end(), [&](const MuxProgramRecord& o) {
            return o.programNumber == r.programNumber && o.source == static_cast<std::uint32_t>(ch - 1);
        });
        return Echo(q, 7, {static_cast<std::uint8_t>(in ? 1 : 0)});
    }
    case 0x10: {
        const auto& entries = s.transparent[{card, out, at(5)}];
        ByteBuilder b;
        b.u8(static_cast<std::uint8_t>(entries.size()));
        for (const auto& [oldPid, newPid] : entries) {
            b.u16be(static_cast<std::uint16_t>(oldPid));
            b.u16be(static_cast<std::uint16_t>(newPid));
        }
        return Echo(q, 6, b.take());
    }
    case 0x11:
    case 0x12: {
        auto& entries = s.transparent[{card, out, at(5)}];
        // Each PID is two bytes, high byte first: 01 00 02 00 gives the pair {0x100, 0x200}.
        // Adding a pair already there or deleting one not there changes nothing and gets the same
        // echo.
        const std::pair<int, int> e{at(6) << 8 | at(7), at(8) << 8 | at(9)};
        const auto it = std::find(entries.begin(), entries.end(), e);
        if (q[2] == 0x11 && it == entries.end())
            entries.push_back(e);
        if (q[2] == 0x12 && it != entries.end())
            entries.erase(it);
        return Echo(q, 10);
    }
    default:
        return std::nullopt;
    }
}

}  // namespace

void AddIpqamFirstGenerationRemux(UnitProfile& profile)
{
    const int type = profile.identityType;
    if (type != 0x90 && type != 0x4C && type != 0x86)
        return;
    // The responder owns the state through this pointer, so its copies all work on one state.
    auto state = std::make_shared<FirstGenerationState>();
    state->type = type;
    state->layout = type == 0x90 ? MuxRecordLayout::A : MuxRecordLayout::B;
    // Output 1 of every card multiplexes the first program of input 1 with
    // SDT sent; on 0x86 its first slot is bound to CH01, the others to none.
    for (int card = 1; card <= 3; ++card) {
        MuxProgramRecord first = EmulatedInputProgram(card, 1, 0, "IN");
        state->outputs[{card, 1}].push_back(first);
        state->muxMode[{card, 1}] = 1;
        ByteBuilder b;
        b.u32be(static_cast<std::uint32_t>(0x100 + card));  // TS id
        b.u32be(1);                                          // original network id
        b.u32be(1);                                          // SDT
        b.u32be(0);                                          // NIT insertion
        const Bytes block = b.take();
        // Four 32-bit values fill the 16-byte block exactly; a fifth would be copied past the
        // array. For card 2 the block starts 00 00 01 02.
        std::copy(block.begin(), block.end(), state->params[{card, 1}].begin());
        for (int out = 1; out <= 12; ++out)
            state->slots[{card, out}] = {15, 15, 15};
        // Must follow the loop, which also sets output 1 to 15, a value that 0C takes as no
        // channel.
        state->slots[{card, 1}] = {1, 15, 15};
    }
    profile.responders.push_back([state](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (std::optional<Bytes> reply = AnswerFirstGeneration(*state, request))
            return std::vector<FakeDevice::Reply>{{std::move(*reply), {}, {}}};
        return std::nullopt;
    });
}

}  // namespace vek::test
